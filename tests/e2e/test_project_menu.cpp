// SPDX-License-Identifier: MIT
// The Project menu run as a person would, through the layer's file dialog: new projects from
// the kit's templates, copies of item files into the project, opening another project, and
// the current directory given back after each dialog.
#include "manager_fixture.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using namespace manager;

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Steps that give the open file dialog a name and press Enter.
std::string choose(const std::string& name) { return "type \"" + name + "\"\nkey Return\n"; }

TEST_F(Manager, CreateProjectMakesANewProjectFromTheTemplates) {
    const std::string dir = ws.file("Alps");
    ASSERT_EQ(run(menu("Project", "Create Project") + choose(dir) + "shot \"QOR - " + dir + "/\" " +
                  ws.file("title.png") + "\n"),
              0);
    // index.dat names three files; the compressed one arrives expanded.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"cols.qcd", "qor.qpj", "readme.txt"}));
    EXPECT_EQ(qt::read_file(dir + "/readme.txt"), qt::read_file(std::string(QOR_BUILD_DIR) + "/kit/szdd/readme.txt"));
    EXPECT_EQ(qt::read_file(dir + "/qor.qpj"), qt::read_file(tools + "/TEMPLATE/qor.qpj"));
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), dir + "/\r\n");
    EXPECT_TRUE(qt::file_exists(ws.file("title.png")));  // the title names the new directory
    // The window is repainted from the template's description (origin 2820 600).
    EXPECT_TRUE(traced("TextOut\tQOR\t20\t235\t10 0 E, 47 0 N      ")) << trace();
}

// Names of any language are typed, edited and found by characters: Backspace takes the whole
// last character, and a name typed in capitals finds its directory beyond ASCII too.
TEST_F(Manager, ProjectsWithNamesBeyondAscii) {
    const std::string zurich = ws.file("Z\xC3\xBCrich");
    ASSERT_EQ(run(menu("Project", "Create Project") + "type \"" + ws.file("Z\xC3\xBC\xC3\xA9") +
                  "\"\nkey Backspace\ntype \"rich\"\nkey Return\n"),
              0);
    EXPECT_EQ(names_in(zurich), (std::vector<std::string>{"cols.qcd", "qor.qpj", "readme.txt"}));
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), zurich + "/\r\n");

    const std::string krakow = ws.file("Krak\xC3\xB3w");
    fs::create_directory(krakow);
    qt::write_file(krakow + "/qor.qpj", "Tatry\r\n3 2\r\ng\xC3\xB3ry.qcd\r\n-60 30\r\n");
    ASSERT_EQ(run(menu("Project", "Open Project") + choose(ws.file("KRAK\xC3\x93W/QOR.QPJ"))), 0);
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), krakow + "/\r\n");
}

// The dialog changes into a directory whose name is typed, as the platform's does, so an
// existing directory is never given to Create Project: a new name typed there makes the
// project inside it.
TEST_F(Manager, CreateProjectEntersAnExistingDirectoryItIsGiven) {
    fs::create_directory(ws.file("Taken"));
    ASSERT_EQ(run(menu("Project", "Create Project") + choose("Taken") + choose("inner")), 0);
    EXPECT_EQ(names_in(ws.file("Taken")), std::vector<std::string>{"inner"});
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), ws.file("Taken/inner") + "/\r\n");
}

// What the dialog does hand over but cannot be made: an existing file's name, a directory
// inside one that does not exist.
TEST_F(Manager, CreateProjectThatCannotBeMadeIsReportedAndChangesNothing) {
    qt::write_file(ws.file("taken.txt"), "a file");
    for (const std::string& name : {std::string("taken.txt"), std::string("nowhere/Alps")}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run(menu("Project", "Create Project") + choose(name) + "key Return\n" + shoot("after.png")), 0);
        EXPECT_TRUE(traced("MessageBox\tFailed to Create New Project\t" + ws.file(name) + "\t0030")) << trace();
        EXPECT_EQ(qt::read_file(ws.file("project.dat")), project + "\r\n");
        EXPECT_EQ(qt::read_file(ws.file("taken.txt")), "a file");
        EXPECT_FALSE(fs::exists(ws.file("nowhere")));
        EXPECT_EQ(qpj(), "Test\n4 4\ncols.qcd\n3090 -7\n");
    }
}

// project.dat and qor.qpj keep names without blanks: a directory with one is refused where
// the user gives it, with a box that says why, and nothing changes.
TEST_F(Manager, ProjectDirectoriesWithBlanksAreRefused) {
    const std::string spaced = ws.file("My World");
    fs::create_directory(spaced);
    qt::write_file(spaced + "/qor.qpj", "Spaced\r\n3 2\r\ncols.qcd\r\n0 0\r\n");
    const struct {
        const char* what;
        std::string steps;
        const char* caption;
        std::string refused;
    } cases[] = {
        {"Create Project", menu("Project", "Create Project") + choose(ws.file("New World")) + "key Return\n",
         "Create Project", ws.file("New World")},
        {"Open Project", menu("Project", "Open Project") + choose(spaced + "/qor.qpj") + "key Return\n",
         "Open Project", spaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(c.steps), 0);
        EXPECT_NE(trace().find(std::string("MessageBox\t") + c.caption + "\t" + c.refused + "  A project directory cannot have blanks"),
                  std::string::npos)
            << trace();
        EXPECT_EQ(qt::read_file(ws.file("project.dat")), project + "\r\n");
        EXPECT_FALSE(fs::exists(ws.file("New World")));
        EXPECT_EQ(qpj(), "Test\n4 4\ncols.qcd\n3090 -7\n");
    }
}

// A template that cannot be copied (here a compressed one cut short) fails the new project:
// the box names the template, and the half-made directory is neither kept nor made current.
TEST_F(Manager, CreateProjectWithATemplateThatCannotBeCopiedChangesNothing) {
    const std::string kit = ws.file("kit");
    fs::create_directories(kit + "/TEMPLATE");
    const std::string whole = qt::read_file(tools + "/TEMPLATE/readme.txt");
    qt::write_file(kit + "/TEMPLATE/readme.txt", whole.substr(0, whole.size() / 2));
    qt::write_file(kit + "/TEMPLATE/qor.qpj", qt::read_file(tools + "/TEMPLATE/qor.qpj"));
    qt::write_file(kit + "/TEMPLATE/index.dat", "2\r\nqor.qpj\r\nreadme.txt\r\n");
    qt::write_file(ws.file("romtools.dat"), kit + "\r\n");
    const std::string dir = ws.file("Alps");
    ASSERT_EQ(run(menu("Project", "Create Project") + choose(dir) + "key Return\n"), 0);
    EXPECT_NE(trace().find("MessageBox\tFailed to Create New Project\t" + dir + "  Cannot copy " + kit +
                           "/TEMPLATE/readme.txt\t0030"),
              std::string::npos)
        << trace();
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), project + "\r\n");
    EXPECT_FALSE(traced("TextOut\tQOR\t20\t235\t10 0 E, 47 0 N      ")) << trace();
}

TEST_F(Manager, OpenProjectOnAnyFileOpensItsDirectory) {
    const std::string other = ws.file("other");
    fs::create_directory(other);
    qt::write_file(other + "/notes.txt", "not a project description");
    qt::write_file(other + "/qor.qpj", "Coast\r\n3 2\r\nsea.qcd\r\n-60 30\r\n");
    ASSERT_EQ(run(menu("Project", "Open Project") + choose(other + "/notes.txt") + "shot \"QOR - " + other + "/\" " +
                  ws.file("title.png") + "\n"),
              0);
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), other + "/\r\n");
    EXPECT_TRUE(qt::file_exists(ws.file("title.png")));
    EXPECT_TRUE(traced("TextOut\tQOR\t20\t235\t0 30 E, 1 0 S      ")) << trace();
}

class Copy : public Manager {
protected:
    std::string other = ws.file("other");
    void SetUp() override {
        Manager::SetUp();
        fs::create_directory(other);
        qt::write_file(other + "/ship.qsd", "shape data");
        qt::write_file(other + "/tank.qsd", "more shape data");
        qt::write_file(other + "/empty.wav", "");
        qt::write_file(project + "cols.qcd", "colours");
    }
    // Copy Item of a name as the dialog takes it; the box that answers is closed.
    static std::string copy(const std::string& name) {
        return menu("Project", "Copy Item") + choose(name) + "key Return\n";
    }
};

TEST_F(Copy, AFileIsCopiedAndTheNextCopyStartsWhereItCameFrom) {
    // The second name is taken from the directory of the first source.
    ASSERT_EQ(run(copy(other + "/ship.qsd") + copy("tank.qsd")), 0);
    EXPECT_TRUE(traced("MessageBox\tCopied\t" + other + "/ship.qsd\t0040")) << trace();
    EXPECT_TRUE(traced("MessageBox\tCopied\t" + other + "/tank.qsd\t0040")) << trace();
    EXPECT_EQ(qt::read_file(project + "ship.qsd"), "shape data");
    EXPECT_EQ(qt::read_file(project + "tank.qsd"), "more shape data");
}

TEST_F(Copy, AnEmptyFileFailsAndLeavesAnEmptyCopy) {
    ASSERT_EQ(run(copy(other + "/empty.wav")), 0);
    EXPECT_TRUE(traced("MessageBox\tFailed to copy\t" + other + "/empty.wav\t0030")) << trace();
    EXPECT_TRUE(qt::file_exists(project + "empty.wav"));
    EXPECT_EQ(qt::read_file(project + "empty.wav"), "");
}

TEST_F(Copy, AFileOfTheProjectIsNotCopiedOntoItself) {
    // The dialog opens in the project directory, so the bare name is the project's own file.
    ASSERT_EQ(run(copy("cols.qcd")), 0);
    EXPECT_TRUE(traced("MessageBox\tFailed to copy\t" + project + "cols.qcd\t0030")) << trace();
    EXPECT_EQ(qt::read_file(project + "cols.qcd"), "colours");
}

// Without project.dat the project is the current directory. Copy Item browses into another
// one; the start directory is current again before the copy runs, so the item lands in the
// project, and World Size rewrites the description there.
TEST_F(Copy, TheCurrentDirectoryIsGivenBackAfterTheDialog) {
    std::remove(ws.file("project.dat").c_str());
    qt::write_file(ws.file("qor.qpj"), "Here\n3 2\ncols.qcd\n0 0\n");
    ASSERT_EQ(run(menu("Project", "Copy Item") + choose("other") + choose("ship.qsd") + "key Return\n" +
                  menu("World", "Size") + "key Return\n"),
              0);
    EXPECT_TRUE(traced("MessageBox\tCopied\t" + other + "/ship.qsd\t0040")) << trace();
    EXPECT_EQ(qt::read_file(ws.file("ship.qsd")), "shape data");
    EXPECT_EQ(qt::read_file(other + "/ship.qsd"), "shape data");
    EXPECT_EQ(qt::read_file(ws.file("qor.qpj")), "Here\r\n3 2\r\ncols.qcd\r\n0 0\r\n");
    EXPECT_FALSE(qt::file_exists(other + "/qor.qpj"));
}

// A cancelled dialog gives the start directory back too: with a relative tools directory,
// and no project.dat (the project is the current directory), Create Project after a
// cancelled browse still finds the templates, and World Size still writes the project's
// own description.
TEST_F(Copy, ACancelledDialogGivesTheStartDirectoryBackToo) {
    std::remove(ws.file("project.dat").c_str());
    const std::string relative = fs::relative(tools, ws.path()).string();
    qt::write_file(ws.file("romtools.dat"), relative + "\r\n");
    qt::write_file(ws.file("qor.qpj"), "Here\n3 2\ncols.qcd\n0 0\n");
    const std::string dir = ws.file("Alps");
    ASSERT_EQ(run(menu("Project", "Copy Item") + choose("other") + "key Escape\n" + menu("World", "Size") +
                  "key Return\n" + menu("Project", "Open Project") + choose(other) + "key Escape\n" +
                  menu("Project", "Create Project") + choose(dir)),
              0);
    EXPECT_EQ(qt::read_file(ws.file("qor.qpj")), "Here\r\n3 2\r\ncols.qcd\r\n0 0\r\n");
    EXPECT_FALSE(qt::file_exists(other + "/qor.qpj"));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"cols.qcd", "qor.qpj", "readme.txt"}));
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), dir + "/\r\n");
}

}  // namespace
