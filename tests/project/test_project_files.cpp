// SPDX-License-Identifier: MIT
// The project state and its files: start-up reading, change of project, the description
// file's reading rules, rewriting (atomic, CR LF), path building and the template list.
#include "project.h"
#include "test_support.h"
#include "tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct World {
    std::string name, colours;
    int16_t width, height, latitude, longitude;
    bool operator==(const World&) const = default;
};

std::ostream& operator<<(std::ostream& out, const World& w) {
    return out << '{' << w.name << ' ' << w.colours << ' ' << w.width << 'x' << w.height << ' '
               << w.latitude << ' ' << w.longitude << '}';
}

World world() { return {world_name, colour_file, width, height, latitude, longitude}; }

void set_world(const World& w) {
    snprintf(world_name, sizeof world_name, "%s", w.name.c_str());
    snprintf(colour_file, sizeof colour_file, "%s", w.colours.c_str());
    width = w.width;
    height = w.height;
    latitude = w.latitude;
    longitude = w.longitude;
}

const World kDefaults = {"Noname", "cols.qcd", 1, 1, 0, 0};
const World kPrevious = {"Prev", "prev.qcd", 8, 9, 11, 12};

std::vector<std::string> template_list() {
    std::vector<std::string> names;
    for (int16_t i = 0; i < template_count; i++) names.push_back(template_names[i]);
    return names;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void use_project_dir(const std::string& dir) { snprintf(proj_dir, sizeof proj_dir, "%s/", dir.c_str()); }

// Every test starts from the state of a fresh program, also when all share one process.
class ProjectFiles : public testing::Test {
protected:
    void SetUp() override {
        start_dir[0] = tools_dir[0] = proj_dir[0] = proj_path[0] = new_dir[0] = '\0';
        set_world(kDefaults);
        for (char*& name : template_names) {
            free(name);
            name = nullptr;
        }
        template_count = 0;
        x_sel = z_sel = 0;
    }

    qt::TempDir start;
};

// Makes writes beyond `bytes` fail with EFBIG for the life of the object, the way a full
// disk fails a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_;
    void (*old_handler_)(int);
};

}  // namespace

TEST_F(ProjectFiles, NothingThereMeansTheCurrentDirectoryAndDefaults) {
    qt::ChangeDir cd(start.path());
    width = 7;
    EXPECT_EQ(setup_start(), 0);
    EXPECT_EQ(std::string(start_dir), fs::canonical(start.path()).string());
    EXPECT_STREQ(proj_dir, "");
    // This test runs in the build tree, beside the kit built there.
    EXPECT_EQ(std::string(tools_dir), fs::canonical(std::string(QOR_BUILD_DIR) + "/kit/tools").string());
    EXPECT_STREQ(proj_path, "qor.qpj");
    EXPECT_EQ(world(), kDefaults);
}

TEST_F(ProjectFiles, StartUpReadsProjectToolsAndDescription) {
    fs::create_directory(start.file("alps"));
    std::string project = fs::canonical(start.path()).string() + "/alps/";
    qt::write_file(start.file("project.dat"), project + "\r\n");
    qt::write_file(start.file("romtools.dat"), "/kit/tools\r\nignored\r\n");
    qt::write_file(start.file("alps/qor.qpj"), "Alps\r\n4 2\r\nalps.qcd\r\n2760 600\r\n");
    qt::ChangeDir cd(start.path());
    EXPECT_EQ(setup_start(), 1);
    EXPECT_EQ(std::string(proj_dir), project);
    EXPECT_STREQ(tools_dir, "/kit/tools");
    EXPECT_EQ(std::string(proj_path), project + "qor.qpj");
    EXPECT_EQ(world(), (World{"Alps", "alps.qcd", 4, 2, 2760, 600}));
    EXPECT_EQ(cell_size, 40);  // the map followed the new size
    EXPECT_STREQ(template_filename("index.dat"), "/kit/tools/TEMPLATE/index.dat");
}

TEST_F(ProjectFiles, OddStartFiles) {
    // A project directory written without its '/', and a tools file that names nothing.
    qt::write_file(start.file("project.dat"), start.path() + "\n");
    qt::write_file(start.file("romtools.dat"), " \r\n");
    qt::ChangeDir cd(start.path());
    setup_start();
    EXPECT_EQ(std::string(proj_dir), start.path() + "/");
    EXPECT_STREQ(tools_dir, "");
    EXPECT_STREQ(template_filename("index.dat"), "/TEMPLATE/index.dat");
}

TEST_F(ProjectFiles, UnusableProjectDirectoryIsRefused) {
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"too long for the buffer", std::string(3000, 'd') + "\r\n"},
        {"a token that starts with a NUL byte", std::string("\0world1\r\n", 9)},
    };
    qt::ChangeDir cd(start.path());
    for (const auto& c : cases) {
        qt::write_file(start.file("project.dat"), c.line);
        proj_dir[0] = '\0';
        setup_start();
        EXPECT_STREQ(proj_dir, "") << c.what;
    }
}

TEST_F(ProjectFiles, DescriptionReading) {
    struct Case {
        const char* what;
        std::string text;
        World want;
    };
    const std::string long_name(40, 'n'), cut_name(31, 'n');
    std::string accents, cut_accents;  // 20 and 15 times the two bytes of "ó"
    for (int i = 0; i < 20; ++i) (i < 15 ? cut_accents : accents) += "\xC3\xB3";
    accents = cut_accents + accents;
    const Case cases[] = {
        {"CR LF", "Alps\r\n4 6\r\nalps.qcd\r\n3090 -7\r\n", {"Alps", "alps.qcd", 4, 6, 3090, -7}},
        {"LF", "Alps\n4 6\nalps.qcd\n3090 -7\n", {"Alps", "alps.qcd", 4, 6, 3090, -7}},
        {"one line", "Alps 4 6 alps.qcd 3090 -7", {"Alps", "alps.qcd", 4, 6, 3090, -7}},
        {"trailing words", "Alps\n4 6\nalps.qcd\n3090 -7 and more\n", {"Alps", "alps.qcd", 4, 6, 3090, -7}},
        {"two-word name", "My World\r\n3 4\r\ncols.qcd\r\n10 20\r\n", {"My", "World", 8, 9, 3, 4}},
        {"ends after the width", "Alps\n5", {"Alps", "prev.qcd", 5, 9, 11, 12}},
        {"number run into a word", "Alps\n12abc 5\n", {"Alps", "abc", 12, 9, 5, 12}},
        {"sign without digits", "Alps\n4 -\nc.qcd\n", {"Alps", "-", 4, 9, 11, 12}},
        {"empty file", "", kPrevious},
        {"sizes out of range", "Alps\n0 150\nc.qcd\n1 2\n", {"Alps", "c.qcd", 1, 99, 1, 2}},
        // A number stored into 16 bits keeps its low 16 bits; sizes are then held to 1 .. 99.
        {"numbers beyond 16 bits", "Alps\n65539 100000\nc.qcd\n40000 -40000\n",
         {"Alps", "c.qcd", 3, 1, -25536, 25536}},
        {"more numbers beyond 16 bits", "Alps\n-65534 65636\nc.qcd\n-99999 99999\n",
         {"Alps", "c.qcd", 2, 99, 31073, -31073}},
        {"numbers beyond 32 bits", "Alps\n4294967301 1\nc.qcd\n-4294967296 99999999999999999999\n",
         {"Alps", "c.qcd", 5, 1, 0, -1}},
        {"names cut at their buffers", long_name + "\n3 4\n" + long_name + "\n1 2\n",
         {cut_name, cut_name, 3, 4, 1, 2}},
        {"names cut where a character ends", accents + "\n3 4\n" + accents + "\n1 2\n",
         {cut_accents, cut_accents, 3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        qt::TempDir dir;
        qt::write_file(dir.file("qor.qpj"), c.text);
        use_project_dir(dir.path());
        set_world(kPrevious);
        EXPECT_EQ(read_qor_qpj(), 1) << c.what;
        EXPECT_EQ(world(), c.want) << c.what;
        EXPECT_EQ(std::string(proj_path), dir.file("qor.qpj")) << c.what;
    }
}

TEST_F(ProjectFiles, MissingDescriptionChangesNothing) {
    use_project_dir(start.path());
    set_world(kPrevious);
    EXPECT_EQ(read_qor_qpj(), 0);
    EXPECT_EQ(world(), kPrevious);
    EXPECT_EQ(std::string(proj_path), start.file("qor.qpj"));
}

TEST_F(ProjectFiles, WriteThenReadGivesTheSameState) {
    use_project_dir(start.path());
    const World alps = {"Alps", "alps.qcd", 99, 1, -3090, 7};
    set_world(alps);
    write_qor_qpj();
    EXPECT_EQ(qt::read_file(start.file("qor.qpj")), "Alps\r\n99 1\r\nalps.qcd\r\n-3090 7\r\n");
    EXPECT_EQ(entries(start.path()), std::vector<std::string>{"qor.qpj"});
    set_world(kPrevious);
    EXPECT_EQ(read_qor_qpj(), 1);
    EXPECT_EQ(world(), alps);
}

TEST_F(ProjectFiles, AnOriginBeyond16BitsIsSavedWithItsLow16Bits) {
    use_project_dir(start.path());
    qt::write_file(start.file("qor.qpj"), "Alps\r\n4 4\r\ncols.qcd\r\n40000 -40000\r\n");
    ASSERT_EQ(read_qor_qpj(), 1);
    write_qor_qpj();
    EXPECT_EQ(qt::read_file(start.file("qor.qpj")), "Alps\r\n4 4\r\ncols.qcd\r\n-25536 25536\r\n");
}

// A name longer than the Project Manager keeps is cut in memory only: while the user leaves
// it alone, a rewrite gives it back as the file held it; one the user changed is written.
TEST_F(ProjectFiles, ANameLongerThanKeptIsWrittenBackAsItWasRead) {
    use_project_dir(start.path());
    const std::string name = "Северо-Кавказский-край";  // 22 characters, 42 bytes
    const std::string colours = std::string(40, 'c') + ".qcd";
    const std::string description = name + "\r\n3 4\r\n" + colours + "\r\n10 20\r\n";
    qt::write_file(start.file("qor.qpj"), description);
    ASSERT_EQ(read_qor_qpj(), 1);
    EXPECT_LT(strlen(world_name), name.size());
    width = 5;  // a World Size that leaves the names alone
    write_qor_qpj();
    EXPECT_EQ(qt::read_file(start.file("qor.qpj")), name + "\r\n5 4\r\n" + colours + "\r\n10 20\r\n");
    snprintf(world_name, sizeof world_name, "%s", "Kavkaz");
    write_qor_qpj();
    EXPECT_EQ(qt::read_file(start.file("qor.qpj")), "Kavkaz\r\n5 4\r\n" + colours + "\r\n10 20\r\n");
}

// A start directory others may write to (a shared, sticky one): their romtools.dat and
// project.dat count as missing, each named with its owner on standard error, and the tools
// are the kit's that came with the program (this test runs beside the kit built here).
TEST_F(ProjectFiles, AnotherUsersStartFilesInASharedStartDirectoryCountAsMissing) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
    ASSERT_EQ(chmod(start.path().c_str(), 01777), 0);
    fs::create_directory(start.file("theirs"));
    qt::write_file(start.file("project.dat"), start.file("theirs") + "/\r\n");
    qt::write_file(start.file("romtools.dat"), start.file("theirs") + "\r\n");
    for (const char* name : {"project.dat", "romtools.dat"}) ASSERT_EQ(chown(start.file(name).c_str(), 65534, 65534), 0);
    qt::ChangeDir cd(start.path());
    testing::internal::CaptureStderr();
    setup_start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(proj_dir, "");
    EXPECT_EQ(std::string(tools_dir), fs::canonical(std::string(QOR_BUILD_DIR) + "/kit/tools").string());
    for (const char* name : {"project.dat", "romtools.dat"})
        EXPECT_NE(said.find("project: " + std::string(start_dir) + "/" + name + ": it is owned by nobody, and "),
                  std::string::npos) << said;
    EXPECT_NE(said.find("project: no romtools.dat, tools directory " + std::string(tools_dir) +
                        ": the kit beside the program; the start directory holds no editor and no TEMPLATE\n"),
              std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
}

// Without romtools.dat the start directory is the tools directory when it holds any of the
// five editors or a TEMPLATE folder; only a start directory that holds none of them (or one
// others may write, where a stranger may have put them) leaves the tools to the kit beside
// the program (this test runs beside the kit built here). One line says which and why.
TEST_F(ProjectFiles, WithoutRomtoolsAStartDirectoryHoldingToolsIsTheToolsDirectory) {
    const std::string kit = fs::canonical(std::string(QOR_BUILD_DIR) + "/kit/tools").string();
    const struct {
        const char* what;
        std::vector<std::string> files, dirs;
        mode_t mode;
        bool start_is_tools;
        const char* why;
    } cases[] = {
        {"nothing of a kit", {"notes.txt"}, {"tools"}, 0700, false,
         "the kit beside the program; the start directory holds no editor and no TEMPLATE"},
        {"one editor", {"shape"}, {}, 0700, true, "the start directory, which holds shape"},
        {"editors and templates", {"world", "shape", "TEMPLATE/index.dat"}, {"TEMPLATE"}, 0755, true,
         "the start directory, which holds world shape TEMPLATE"},
        {"an editor named in other case", {"Colours"}, {}, 0700, true, "the start directory, which holds colours"},
        {"templates alone", {}, {"TEMPLATE"}, 0700, true, "the start directory, which holds TEMPLATE"},
        {"folders and files of the wrong kind", {"TEMPLATE"}, {"world", "model"}, 0700, false,
         "the kit beside the program; the start directory holds no editor and no TEMPLATE"},
        {"editors where others may write", {"world", "cockpit"}, {}, 01777, false,
         "the kit beside the program; the start directory holds world cockpit, but it is not yours alone: "
         "DIR is writable by everyone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir dir;
        for (const auto& d : c.dirs) fs::create_directory(dir.file(d));
        for (const auto& f : c.files) qt::write_file(dir.file(f), "#!/bin/sh\n");
        ASSERT_EQ(chmod(dir.path().c_str(), c.mode), 0);
        qt::ChangeDir cd(dir.path());
        tools_dir[0] = '\0';
        testing::internal::CaptureStderr();
        setup_start();
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string want = c.start_is_tools ? std::string(start_dir) : kit;
        EXPECT_EQ(std::string(tools_dir), want);
        std::string why = c.why;
        if (why.find("DIR") != std::string::npos) why.replace(why.find("DIR"), 3, start_dir);
        EXPECT_EQ(said, "project: no romtools.dat, tools directory " + want + ": " + why + "\n");
    }
}

TEST_F(ProjectFiles, NamesDifferingOnlyInCase) {
    qt::write_file(start.file("QOR.QPJ"), "Upper\n2 3\nup.qcd\n4 5\n");
    use_project_dir(start.path());
    EXPECT_EQ(read_qor_qpj(), 1);
    EXPECT_EQ(world(), (World{"Upper", "up.qcd", 2, 3, 4, 5}));
    width = 6;
    write_qor_qpj();  // rewrites the file that is there, under its own name
    EXPECT_EQ(entries(start.path()), std::vector<std::string>{"QOR.QPJ"});
    EXPECT_EQ(qt::read_file(start.file("QOR.QPJ")), "Upper\r\n6 3\r\nup.qcd\r\n4 5\r\n");
}

TEST_F(ProjectFiles, FailedWritesKeepTheOldFiles) {
    const std::string old_description = "Old\r\n2 2\r\nold.qcd\r\n0 0\r\n";
    const std::string old_start = "/old/project/\r\n";
    fs::create_directory(start.file("new"));
    qt::write_file(start.file("project.dat"), old_start);
    qt::write_file(start.file("new/qor.qpj"), old_description);
    qt::ChangeDir cd(start.path());
    setup_start();
    {
        FileSizeLimit limit(8);
        set_world({"A longer world name", "colours.qcd", 50, 60, 1000, 2000});
        use_project_dir(start.file("new"));
        write_qor_qpj();
        snprintf(proj_path, sizeof proj_path, "%s", start.file("new/qor.qpj").c_str());
        set_start();
    }
    EXPECT_EQ(qt::read_file(start.file("new/qor.qpj")), old_description);
    EXPECT_EQ(qt::read_file(start.file("project.dat")), old_start);
    EXPECT_EQ(entries(start.path()), (std::vector<std::string>{"new", "project.dat"}));
    EXPECT_EQ(entries(start.file("new")), std::vector<std::string>{"qor.qpj"});
    // The change of project went on without its record.
    EXPECT_EQ(std::string(proj_dir), start.file("new") + "/");
    EXPECT_EQ(world(), (World{"Old", "old.qcd", 2, 2, 0, 0}));
}

TEST_F(ProjectFiles, ChangeOfProject) {
    struct Case {
        const char* what;
        std::string chosen;  // file name chosen inside the project directory
        std::string description_name;
    };
    const Case cases[] = {
        {"the description itself", "qor.qpj", "qor.qpj"},
        {"another file of the directory", "terrain.qtd", "qor.qpj"},
        {"a new project's path", "QOR.QPJ", "qor.qpj"},
        {"a description in capitals", "qor.qpj", "QOR.QPJ"},
    };
    for (const Case& c : cases) {
        SetUp();
        qt::TempDir root;
        qt::ChangeDir cd(root.path());
        setup_start();
        std::string project = fs::canonical(root.path()).string() + "/world one";
        fs::create_directory(project);
        qt::write_file(project + "/" + c.description_name, "One\n3 3\none.qcd\n");
        set_world(kPrevious);
        snprintf(proj_path, sizeof proj_path, "%s/%s", project.c_str(), c.chosen.c_str());
        set_start();
        EXPECT_EQ(std::string(proj_dir), project + "/") << c.what;
        EXPECT_EQ(qt::read_file(root.file("project.dat")), project + "/\r\n") << c.what;
        EXPECT_EQ(std::string(proj_path), project + "/qor.qpj") << c.what;
        // Values the new description does not give stay those of the previous project.
        EXPECT_EQ(world(), (World{"One", "one.qcd", 3, 3, 11, 12})) << c.what;
    }
}

TEST_F(ProjectFiles, Paths) {
    snprintf(new_dir, sizeof new_dir, "/work/new");
    snprintf(tools_dir, sizeof tools_dir, "/kit/tools");
    EXPECT_STREQ(proj_filename("cols.qcd"), "cols.qcd");
    use_project_dir("/worlds/alps");
    EXPECT_STREQ(proj_filename("cols.qcd"), "/worlds/alps/cols.qcd");
    EXPECT_STREQ(template_filename("index.dat"), "/kit/tools/TEMPLATE/index.dat");
    EXPECT_STREQ(new_filename("qor.qpj"), "/work/new/qor.qpj");

    // Paths that do not fit are refused, never cut or overrun.
    std::string deep(PATH_SIZE - 7, 'd');  // 1017 bytes, the first a '/'
    deep[0] = '/';
    use_project_dir(deep);
    snprintf(new_dir, sizeof new_dir, "%s", deep.c_str());
    snprintf(tools_dir, sizeof tools_dir, "%s", deep.c_str());
    EXPECT_EQ(std::string(proj_filename("x")), deep + "/x");
    EXPECT_STREQ(proj_filename("qor.qpj"), "");
    EXPECT_STREQ(new_filename("qor.qpj"), "");
    EXPECT_STREQ(template_filename("index.dat"), "");
    set_world(kPrevious);
    EXPECT_EQ(read_qor_qpj(), 0);
    EXPECT_STREQ(proj_path, "");
    EXPECT_EQ(world(), kPrevious);
}

TEST_F(ProjectFiles, TemplateList) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    std::string many = "200\n";
    std::vector<std::string> first_128;
    for (int i = 0; i < 200; i++) {
        many += "file" + std::to_string(i) + ".dat\n";
        if (i < 128) first_128.push_back("file" + std::to_string(i) + ".dat");
    }
    const Case cases[] = {
        {"one a line", "3\r\nqor.qpj\r\ncols.qcd\r\nworld.qtd\r\n", {"qor.qpj", "cols.qcd", "world.qtd"}},
        {"more names than the count", "2 a b c", {"a", "b"}},
        {"fewer names than the count", "5\na\nb\n", {"a", "b"}},
        {"count 0", "0\na\n", {}},
        {"negative count", "-3\na\n", {}},
        {"no count", "a\nb\n", {}},
        {"long name", "1\n" + std::string(40, 'x') + "\n", {std::string(31, 'x')}},
        {"more than 128", many, first_128},
    };
    for (const Case& c : cases) {
        SetUp();
        qt::TempDir tools;
        fs::create_directory(tools.file("TEMPLATE"));
        qt::write_file(tools.file("TEMPLATE/index.dat"), c.text);
        snprintf(tools_dir, sizeof tools_dir, "%s", tools.path().c_str());
        read_index();
        EXPECT_EQ(template_list(), c.names) << c.what;
    }
}

TEST_F(ProjectFiles, TemplateListIsReadOnce) {
    snprintf(tools_dir, sizeof tools_dir, "%s", start.path().c_str());
    read_index();  // no TEMPLATE directory yet
    EXPECT_EQ(template_count, 0);
    fs::create_directory(start.file("TEMPLATE"));
    qt::write_file(start.file("TEMPLATE/INDEX.DAT"), "1\nfirst.qsd\n");
    read_index();
    EXPECT_EQ(template_list(), std::vector<std::string>{"first.qsd"});
    qt::write_file(start.file("TEMPLATE/INDEX.DAT"), "2\nsecond.qsd\nthird.qsd\n");
    read_index();
    EXPECT_EQ(template_list(), std::vector<std::string>{"first.qsd"});
}

TEST_F(ProjectFiles, RestoreDirGoesBackToTheStart) {
    qt::TempDir elsewhere;
    qt::ChangeDir cd(start.path());
    setup_start();
    qt::ChangeDir away(elsewhere.path());
    restore_dir();
    EXPECT_EQ(fs::current_path(), fs::canonical(start.path()));
}
