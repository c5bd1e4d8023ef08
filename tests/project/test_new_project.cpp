// New projects from the kit's templates and copies of item files into the project.
#include "dialogs.h"
#include "project.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kKitTools = std::string(QOR_BUILD_DIR) + "/kit/tools";

// A start directory of its own whose tools are the kit's, with the state read from it.
class ProjectFiles : public ::testing::Test {
protected:
    qt::TempDir start;
    qt::ChangeDir here{start.path()};

    void SetUp() override {
        qt::start_headless(w16::program());
        qt::write_file(start.file("romtools.dat"), kKitTools + "\r\n");
        setup_start();
    }
    std::string in_project(const std::string& name) { return std::string(proj_dir) + name; }
};

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ProjectFiles, ANewProjectGetsTheTemplatesAndBecomesCurrent) {
    const std::string dir = start.file("Alps");
    std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
    ASSERT_EQ(create_new(), 1);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"cols.qcd", "qor.qpj", "readme.txt"}));
    // The compressed template arrives expanded, under the name index.dat gives it.
    EXPECT_EQ(qt::read_file(dir + "/readme.txt"), qt::read_file(std::string(QOR_BUILD_DIR) + "/kit/szdd/readme.txt"));
    EXPECT_EQ(qt::read_file(dir + "/cols.qcd"), qt::read_file(kKitTools + "/TEMPLATE/cols.qcd"));
    EXPECT_EQ(std::string(proj_dir), dir + "/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), dir + "/\r\n");
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_STREQ(world_name, "Demo");
}

TEST_F(ProjectFiles, AnExistingDirectoryIsNotMadeAgain) {
    const std::string dir = start.file("Taken");
    fs::create_directory(dir);
    qt::write_file(start.file("project.dat"), "/somewhere/else/\r\n");
    setup_start();
    std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
    EXPECT_EQ(create_new(), 0);
    EXPECT_TRUE(names_in(dir).empty());
    EXPECT_STREQ(proj_dir, "/somewhere/else/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), "/somewhere/else/\r\n");
}

TEST_F(ProjectFiles, OpeningAnyFileOfADirectoryMakesTheDirectoryTheProject) {
    const std::string dir = start.file("Other");
    fs::create_directory(dir);
    qt::write_file(dir + "/notes.txt", "not a project description");
    qt::write_file(dir + "/qor.qpj", "Coast\r\n3 2\r\nsea.qcd\r\n-60 30\r\n");
    std::snprintf(proj_path, sizeof proj_path, "%s/notes.txt", dir.c_str());
    set_start();
    EXPECT_EQ(std::string(proj_dir), dir + "/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), dir + "/\r\n");
    EXPECT_STREQ(world_name, "Coast");
    EXPECT_EQ(width, 3);
    EXPECT_EQ(latitude, -60);
}

class CopyItem : public ProjectFiles {
protected:
    qt::TempDir elsewhere;
    void SetUp() override {
        ProjectFiles::SetUp();
        fs::create_directory(start.file("proj"));
        std::snprintf(proj_path, sizeof proj_path, "%s/qor.qpj", start.file("proj").c_str());
        set_start();
    }
};

TEST_F(CopyItem, AFileIsCopiedIntoTheProjectUnderItsName) {
    qt::write_file(elsewhere.file("ship.qsd"), "shape data");
    EXPECT_EQ(copy_file(elsewhere.file("ship.qsd").c_str(), "ship.qsd"), 1);
    EXPECT_EQ(qt::read_file(in_project("ship.qsd")), "shape data");
}

TEST_F(CopyItem, ACompressedFileIsExpanded) {
    EXPECT_EQ(copy_file((kKitTools + "/TEMPLATE/readme.txt").c_str(), "readme.txt"), 1);
    EXPECT_EQ(qt::read_file(in_project("readme.txt")),
              qt::read_file(std::string(QOR_BUILD_DIR) + "/kit/szdd/readme.txt"));
}

TEST_F(CopyItem, AnEmptyFileIsAFailureThatLeavesAnEmptyCopy) {
    qt::write_file(elsewhere.file("empty.wav"), "");
    EXPECT_EQ(copy_file(elsewhere.file("empty.wav").c_str(), "empty.wav"), 0);
    EXPECT_TRUE(qt::file_exists(in_project("empty.wav")));
    EXPECT_EQ(qt::read_file(in_project("empty.wav")), "");
}

TEST_F(CopyItem, AMissingSourceIsAFailure) {
    EXPECT_EQ(copy_file(elsewhere.file("none.qcd").c_str(), "none.qcd"), 0);
    EXPECT_FALSE(qt::file_exists(in_project("none.qcd")));
}

// A copy that fails part way leaves the project's file of that name byte for byte as it was,
// and no temporary file beside it; a source that is no regular file is not even opened so
// as to wait.
TEST_F(CopyItem, AFailedCopyLeavesTheOldFileWhole) {
    const std::string whole = qt::read_file(kKitTools + "/TEMPLATE/readme.txt");
    qt::write_file(elsewhere.file("cut.txt"), whole.substr(0, whole.size() / 2));
    qt::write_file(elsewhere.file("big.txt"), std::string(100000, 'b'));
    ASSERT_EQ(mkfifo(elsewhere.file("fifo.txt").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string source;
        rlim_t file_limit;  // a full disk, as far as the writer can tell
    } cases[] = {
        {"compressed file cut short", elsewhere.file("cut.txt"), RLIM_INFINITY},
        {"device", "/dev/zero", RLIM_INFINITY},
        {"FIFO", elsewhere.file("fifo.txt"), RLIM_INFINITY},
        {"full disk", elsewhere.file("big.txt"), 4096},
    };
    signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::write_file(in_project("item.txt"), "the project's own item");
        const auto before = names_in(proj_dir);
        rlimit old, limit;
        getrlimit(RLIMIT_FSIZE, &old);
        limit = {c.file_limit, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int16_t copied = copy_file(c.source.c_str(), "item.txt");
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(copied, 0);
        EXPECT_EQ(qt::read_file(in_project("item.txt")), "the project's own item");
        EXPECT_EQ(names_in(proj_dir), before);
    }
    signal(SIGXFSZ, SIG_DFL);
}

// A template that cannot be copied fails the new project: nothing of it stays, and the
// current project and project.dat are as they were.
TEST_F(ProjectFiles, ANewProjectWhoseTemplateCannotBeCopiedIsNotMade) {
    qt::write_file(start.file("project.dat"), "/somewhere/else/\r\n");
    setup_start();
    signal(SIGXFSZ, SIG_IGN);
    rlimit old, limit;
    getrlimit(RLIMIT_FSIZE, &old);
    limit = {64, old.rlim_max};  // the expanded readme does not fit
    const std::string dir = start.file("Alps");
    std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
    setrlimit(RLIMIT_FSIZE, &limit);
    const int16_t made = create_new();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_STREQ(proj_dir, "/somewhere/else/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), "/somewhere/else/\r\n");
    EXPECT_NE(std::string(create_failure).find("Cannot copy "), std::string::npos) << create_failure;
}

TEST_F(CopyItem, CopyingAFileOntoItselfLeavesItWhole) {
    qt::write_file(in_project("cols.qcd"), "colours");
    // The file itself, a symbolic link to it elsewhere, and a hard link to it elsewhere.
    fs::create_symlink(in_project("cols.qcd"), elsewhere.file("link.qcd"));
    fs::create_hard_link(in_project("cols.qcd"), elsewhere.file("hard.qcd"));
    for (const std::string& source : {in_project("cols.qcd"), elsewhere.file("link.qcd"), elsewhere.file("hard.qcd")}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(copy_file(source.c_str(), "cols.qcd"), 0);
        EXPECT_EQ(qt::read_file(in_project("cols.qcd")), "colours");
    }
}

}  // namespace
