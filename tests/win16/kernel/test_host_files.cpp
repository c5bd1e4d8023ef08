// The programs' outside files: only regular files are read, and nothing is opened so as to
// wait; a file left in a shared place is taken only when it is safely the user's; a rewrite
// replaces the file whole and gives it the mode asked for.
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(HostFiles, OnlyRegularFilesAreRead) {
    qt::TempDir dir;
    qt::write_file(dir.file("plain"), "bytes");
    ASSERT_EQ(symlink(dir.file("plain").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    mkdir(dir.file("folder").c_str(), 0700);
    const struct {
        std::string path;
        bool host, placed;  // taken by read_host_file, by read_placed_file
        const char* why;    // what read_placed_file says
    } cases[] = {
        {dir.file("plain"), true, true, ""},
        {dir.file("PLAIN"), true, true, ""},  // found without regard to case
        {dir.file("link"), true, false, "symbolic link"},
        {dir.file("fifo"), false, false, "not a regular file"},
        {"/dev/zero", false, false, "not a regular file"},
        {dir.file("folder"), false, false, "not a regular file"},
        {dir.file("missing"), false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes = "untouched", why = "unset";
        EXPECT_EQ(w16::read_host_file(c.path.c_str(), 64, bytes), c.host);
        EXPECT_EQ(bytes, c.host ? "bytes" : "untouched");
        bytes = "untouched";
        EXPECT_EQ(w16::read_placed_file(c.path.c_str(), 64, bytes, &why), c.placed);
        EXPECT_EQ(bytes, c.placed ? "bytes" : "untouched");
        if (*c.why) EXPECT_NE(why.find(c.why), std::string::npos) << why;
        else EXPECT_EQ(why, "");
    }
}

// Another user's file is taken from a directory only its owner may write to, and passed over
// where others may have put it.
TEST(HostFiles, AnotherUsersFileIsTakenOnlyFromAPrivateDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    for (mode_t mode : {mode_t(0700), mode_t(01777), mode_t(0770)}) {
        SCOPED_TRACE(mode);
        qt::TempDir dir;
        chmod(dir.path().c_str(), mode);
        qt::write_file(dir.file("theirs"), "bytes");
        ASSERT_EQ(chown(dir.file("theirs").c_str(), 65534, 65534), 0);
        std::string bytes, why;
        const bool shared = (mode & 022) != 0;
        EXPECT_EQ(w16::read_placed_file(dir.file("theirs").c_str(), 64, bytes, &why), !shared);
        EXPECT_EQ(why.find("another user") != std::string::npos, shared) << why;
        EXPECT_TRUE(w16::read_host_file(dir.file("theirs").c_str(), 64, bytes));
    }
}

TEST(HostFiles, ReplacingGivesTheModeAskedForAndLeavesOneFile) {
    const mode_t mask = umask(022);
    struct Case {
        const char* what;
        mode_t before;  // 0: no file there yet
        bool host;      // replace_host_file, else replace_file(0644, no keep)
        mode_t after;
    };
    const Case cases[] = {
        {"a new host file gets the usual mode", 0, true, 0644},
        {"a replaced host file keeps its own", 0600, true, 0600},
        {"a new file gets the mode less the umask", 0, false, 0644},
        {"a replaced file without keep gets it too", 0600, false, 0644},
    };
    for (const Case& c : cases) {
        qt::TempDir dir;
        const std::string path = dir.file("f");
        if (c.before) {
            qt::write_file(path, "old bytes, longer than the new");
            ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        }
        if (c.host) ASSERT_TRUE(w16::replace_host_file(path.c_str(), "new")) << c.what;
        else ASSERT_EQ(w16::replace_file(path.c_str(), "new", 3, 0644, false), 0) << c.what;
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << c.what;
        EXPECT_EQ(qt::read_file(path), "new") << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator{}), 1) << c.what;
    }
    umask(mask);
}

}  // namespace
