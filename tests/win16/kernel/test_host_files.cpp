// SPDX-License-Identifier: MIT
// The programs' outside files: only regular files are read, and nothing is opened so as to
// wait; a file left in a shared place is taken only when it is safely the user's; a rewrite
// replaces the file whole and gives it the mode asked for, never one a neighbour planted,
// never a file the user may not write, and leaves no temporary file behind.
#include "core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Another user's file is taken from a directory only the user may write to (a group of the
// user's own counts as the user), and passed over where others may have put it.
TEST(HostFiles, AnotherUsersFileIsTakenOnlyFromAPrivateDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    const struct { mode_t mode; gid_t group; const char* why; } cases[] = {
        {0700, 0, ""},
        {0770, 0, ""},  // root's group holds root alone
        {01777, 0, "is owned by nobody, and " },
        {0770, 65534, "is writable by the group nogroup"},  // the primary group of several accounts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.group));
        qt::TempDir dir;
        chmod(dir.path().c_str(), c.mode);
        ASSERT_EQ(chown(dir.path().c_str(), 0, c.group), 0);
        qt::write_file(dir.file("theirs"), "bytes");
        ASSERT_EQ(chown(dir.file("theirs").c_str(), 65534, 65534), 0);
        std::string bytes, why;
        const bool shared = *c.why;
        EXPECT_EQ(w16::read_placed_file(dir.file("theirs").c_str(), 64, bytes, &why), !shared);
        if (shared) EXPECT_NE(why.find(c.why), std::string::npos) << why;
        else EXPECT_EQ(why, "");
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

namespace {

size_t entries_in(const std::string& dir) {
    return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}));
}

// Runs `body` in a child process as the user nobody; its exit status.
int as_nobody(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What stands under the name before a rewrite decides the new file's mode: only a regular
// file lends its permission bits, never its set-id or sticky bits, and never through a link.
TEST(HostFiles, AReplacedFileTakesNoModeFromALinkOrSetIdBits) {
    const mode_t mask = umask(022);
    qt::TempDir dir;
    const std::string strangers = dir.file("strangers");
    qt::write_file(strangers, "a neighbour's program");
    ASSERT_EQ(chmod(strangers.c_str(), 06777), 0);
    const struct {
        const char* what;
        std::function<void(const std::string&)> plant;
        mode_t after;
    } cases[] = {
        {"a link to a set-id file", [&](const std::string& p) { ASSERT_EQ(symlink(strangers.c_str(), p.c_str()), 0); }, 0644},
        {"a set-id file", [](const std::string& p) { qt::write_file(p, "old"); chmod(p.c_str(), 06755); }, 0755},
        {"a sticky file", [](const std::string& p) { qt::write_file(p, "old"); chmod(p.c_str(), 01640); }, 0640},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0777), 0); }, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("item");
        std::filesystem::remove(path);
        c.plant(path);
        ASSERT_TRUE(w16::replace_host_file(path.c_str(), "new"));
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_EQ(qt::read_file(path), "new");
        ASSERT_EQ(stat(strangers.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 06777);
        EXPECT_EQ(qt::read_file(strangers), "a neighbour's program");
    }
    umask(mask);
}

// A file the user may not write (its own bits say so) is not replaced, although the
// directory would let a rename do it; a link there is no such file.
TEST(HostFiles, AFileTheUserMayNotWriteIsNotReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
    qt::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
        int err;
    } cases[] = {
        {"own read-only file", 0444, 65534, EACCES},
        {"another user's file", 0644, 0, EACCES},
        {"own writable file", 0644, 65534, 0},
        {"another user's file open to all", 0666, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("qor.qpj");
        qt::write_file(path, "old");
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
        EXPECT_EQ(as_nobody([&] { return w16::replace_file(path.c_str(), "new", 3, 0666, true); }), c.err);
        EXPECT_EQ(qt::read_file(path), c.err ? "old" : "new");
        EXPECT_EQ(entries_in(dir.path()), 1u);
        std::filesystem::remove(path);
    }
}

// A rewrite in a child that tells the parent when its temporary file is made, then waits.
pid_t writer_in(const std::string& path, int* ready) {
    int p[2];
    if (pipe(p) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        std::string temp;
        int fd = w16::begin_replace(path.c_str(), 0666, &temp);
        if (fd < 0 || write(fd, "partial", 7) != 7 || write(p[1], "x", 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(p[1]);
    *ready = p[0];
    return child;
}

bool wait_ready(int ready) {
    char c;
    bool ok = read(ready, &c, 1) == 1;
    close(ready);
    return ok;
}

// Told to end during a rewrite, a program removes its temporary file first and then ends as
// the signal says; past the file-size limit the rewrite fails instead. The old file stays.
TEST(HostFiles, ASignalDuringARewriteLeavesNoTemporaryFile) {
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        qt::TempDir dir;
        qt::write_file(dir.file("big.qsd"), "old");
        int ready = -1;
        pid_t child = writer_in(dir.file("big.qsd"), &ready);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(wait_ready(ready));
        EXPECT_EQ(entries_in(dir.path()), 2u);
        kill(child, sig);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(entries_in(dir.path()), 1u);
        EXPECT_EQ(qt::read_file(dir.file("big.qsd")), "old");
    }
    qt::TempDir dir;
    qt::write_file(dir.file("big.qsd"), "old");
    pid_t child = fork();
    if (child == 0) {
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string bytes(65536, 'b');
        _exit(w16::replace_file(dir.file("big.qsd").c_str(), bytes.data(), bytes.size(), 0666, true) == EFBIG ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "past the file-size limit: " << status;
    EXPECT_EQ(entries_in(dir.path()), 1u);
    EXPECT_EQ(qt::read_file(dir.file("big.qsd")), "old");
}

// The temporary file of a writer killed outright goes with the next rewrite in its
// directory; that of a writer that still runs stays.
TEST(HostFiles, AKilledWritersTemporaryFileGoesWithTheNextRewrite) {
    qt::TempDir dir;
    int ready_dead = -1, ready_live = -1;
    pid_t dead = writer_in(dir.file("a"), &ready_dead);
    pid_t live = writer_in(dir.file("b"), &ready_live);
    ASSERT_TRUE(dead > 0 && live > 0);
    ASSERT_TRUE(wait_ready(ready_dead));
    ASSERT_TRUE(wait_ready(ready_live));
    kill(dead, SIGKILL);
    waitpid(dead, nullptr, 0);
    EXPECT_EQ(entries_in(dir.path()), 2u);
    ASSERT_EQ(w16::replace_file(dir.file("c").c_str(), "c", 1, 0666, false), 0);
    EXPECT_EQ(entries_in(dir.path()), 2u) << "c, and the live writer's temporary file";
    EXPECT_TRUE(qt::file_exists(dir.file("c")));
    kill(live, SIGTERM);
    waitpid(live, nullptr, 0);
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// The temporary files are named by the program's layout (".~w16" before one is given): the
// prefix and 16 hex digits. Only a left-over file of that naming is the layer's to remove.
TEST(HostFiles, TemporaryFilesAreNamedAsTheProgramsLayoutSays) {
    const auto made = [](const std::string& path) {
        std::string temp;
        int fd = w16::begin_replace(path.c_str(), 0666, &temp);
        EXPECT_EQ(w16::end_replace(fd, temp, path.c_str(), false, 0), 0);
        return temp.substr(temp.rfind('/') + 1);
    };
    const auto named = [](const std::string& name, const std::string& prefix) {
        return name.size() == prefix.size() + 16 && name.compare(0, prefix.size(), prefix) == 0 &&
               name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
    };
    qt::TempDir dir;
    EXPECT_PRED2(named, made(dir.file("a")), ".~w16");
    w16::set_temp_prefix(".~kit");
    EXPECT_PRED2(named, made(dir.file("a")), ".~kit");
    qt::write_file(dir.file(".~kit0123456789abcdef"), "left by a writer killed outright");
    qt::write_file(dir.file(".~w160123456789abcdef"), "another program's");
    made(dir.file("a"));
    EXPECT_FALSE(qt::file_exists(dir.file(".~kit0123456789abcdef")));
    EXPECT_TRUE(qt::file_exists(dir.file(".~w160123456789abcdef")));
    w16::set_temp_prefix(".~w16");
}

// Start files in a directory others may write to are taken only when they are the user's;
// one passed over is named with its reason on standard error.
TEST(HostFiles, AStartFileIsTakenOnlyWhenItIsSafelyTheUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    const struct {
        const char* what;
        mode_t dir_mode;
        gid_t dir_group;
        uid_t owner;
        bool link, taken;
        const char* why;
    } cases[] = {
        {"own file in a shared sticky directory", 01777, 0, 0, false, true, ""},
        {"another's file in a shared sticky directory", 01777, 0, 65534, false, false,
         "it is owned by nobody, and DIR is writable by everyone"},
        {"another's file in a group-writable directory", 0770, 65534, 65534, false, false,
         "it is owned by nobody, and DIR is writable by the group nogroup"},
        {"another's file in a directory of the user's own group", 0770, 0, 65534, false, true, ""},
        {"another's file in a private directory", 0755, 0, 65534, false, true, ""},
        {"link in a private directory", 0755, 0, 0, true, true, ""},
        {"link in a shared directory", 01777, 0, 0, true, false, "it is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir dir, other;
        ASSERT_EQ(chmod(dir.path().c_str(), c.dir_mode), 0);
        ASSERT_EQ(chown(dir.path().c_str(), 0, c.dir_group), 0);
        const std::string file = c.link ? other.file("romtools.dat") : dir.file("romtools.dat");
        qt::write_file(file, "/their/tools\r\n");
        ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0);
        if (c.link) {
            ASSERT_EQ(symlink(file.c_str(), dir.file("romtools.dat").c_str()), 0);
        }
        std::string bytes;
        testing::internal::CaptureStderr();
        const bool taken = w16::read_start_file(dir.file("romtools.dat").c_str(), 64, bytes, "project");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(bytes, c.taken ? "/their/tools\r\n" : "");
        if (c.taken) {
            EXPECT_EQ(said, "");
        } else {
            std::string why = c.why;
            if (why.find("DIR") != std::string::npos) why.replace(why.find("DIR"), 3, dir.path());
            EXPECT_EQ(said, "project: " + dir.file("romtools.dat") + ": " + why + ": taken as missing\n");
        }
    }
}

}  // namespace
