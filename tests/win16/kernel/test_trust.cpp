// SPDX-License-Identifier: MIT
// The trust rule and the opening of paths by it: what is the user's, what is refused and
// with what reason, and that a path swapped while it is used never brings in another's file.
#include "core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;  // the primary group of several accounts (nobody, sync, _apt)

// A group counts as the user's only when no other account is in it, listed or by its
// primary group.
TEST(Trust, AGroupIsTheUsersOnlyWhenItHoldsNoOtherAccount) {
    const uid_t me = 1000;
    const struct { std::vector<uid_t> members, primary; bool alone; } cases[] = {
        {{}, {me}, true},             // a private group: the user's primary group, no members
        {{}, {}, true},               // a group no account is in
        {{me}, {me}, true},           // the user listed in their own group
        {{me, 1001}, {me}, false},    // another member listed
        {{}, {me, 1002}, false},      // another account's primary group as well
        {{uid_t(-1)}, {me}, false},   // a listed name with no account: someone else
        {{1001}, {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(w16::group_is_users_alone(c.members, c.primary, me), c.alone);
}

// The rule, on real files, and each refusal's reason.
TEST(Trust, EachRefusalNamesItsRealReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
    qt::TempDir dir;
    const struct { const char* what; mode_t mode; uid_t owner; gid_t group; const char* why; } cases[] = {
        {"the user's", 0755, 0, 0, ""},
        {"the user's, writable by the user's own group", 0775, 0, 0, ""},
        {"writable by a shared group", 0775, 0, kNogroup, "is writable by the group nogroup"},
        {"writable by everyone", 0757, 0, 0, "is writable by everyone"},
        {"another account's, closed to all", 0755, kNobody, kNogroup, "is owned by nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(std::to_string(&c - cases));
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(w16::not_users(st), c.why);
        std::string why;
        int fd = w16::open_users(path, O_PATH | O_DIRECTORY, &why);
        EXPECT_EQ(fd >= 0, !*c.why);
        if (fd >= 0) close(fd);
        else EXPECT_EQ(why, path + " " + c.why);
    }
}

// Walking a path: links are read and their targets judged; a missing component is refused
// (never taken as a pass); a sticky shared directory passes only what is the user's or root's.
TEST(Trust, APathIsTakenOnlyWhenEveryStepIsTheUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
    qt::TempDir dir;
    const std::string mine = dir.file("mine"), theirs = dir.file("theirs"), sticky = dir.file("sticky");
    ASSERT_EQ(mkdir(mine.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((mine + "/kit").c_str(), 0755), 0);
    qt::write_file(mine + "/kit/world", "kit");
    ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
    qt::write_file(theirs + "/world", "theirs");
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(mkdir(sticky.c_str(), 01777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(mkdir((sticky + "/own").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((sticky + "/planted").c_str(), 0755), 0);
    ASSERT_EQ(chown((sticky + "/planted").c_str(), kNobody, kNogroup), 0);
    qt::write_file(sticky + "/own/world", "own");
    ASSERT_EQ(symlink((mine + "/kit").c_str(), (mine + "/link").c_str()), 0);
    ASSERT_EQ(symlink("kit/../kit", (mine + "/relative").c_str()), 0);
    ASSERT_EQ(symlink((mine + "/kit").c_str(), (theirs + "/link").c_str()), 0);
    ASSERT_EQ(symlink(theirs.c_str(), (mine + "/to-theirs").c_str()), 0);
    ASSERT_EQ(symlink((mine + "/loop").c_str(), (mine + "/loop").c_str()), 0);
    // Her FIFO where a file is looked for: judged without waiting for a writer.
    ASSERT_EQ(mkfifo((sticky + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(chown((sticky + "/fifo").c_str(), kNobody, kNogroup), 0);
    const struct { std::string path; const char* bytes; std::string why; } cases[] = {
        {mine + "/kit/world", "kit", ""},
        {mine + "/link/world", "kit", ""},                   // a link of the user's is followed
        {mine + "/relative/world", "kit", ""},
        {mine + "/kit/../kit/world", "kit", ""},
        {theirs + "/world", nullptr, theirs + " is owned by nobody"},
        {theirs + "/link/world", nullptr, theirs + " is owned by nobody"},  // her link, her directory
        {mine + "/to-theirs/world", nullptr, theirs + " is owned by nobody"},
        {mine + "/gone/world", nullptr, mine + "/gone does not exist"},
        {mine + "/kit/world/x", nullptr, mine + "/kit/world is not a directory"},
        {sticky + "/own/world", "own", ""},
        {sticky + "/planted/world", nullptr, sticky + "/planted is owned by nobody"},
        {sticky + "/world", nullptr, sticky + "/world does not exist"},
        {mine + "/loop/world", nullptr, mine + "/loop is a symbolic link that cannot be followed"},
        {sticky + "/fifo", nullptr, sticky + "/fifo is owned by nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why, bytes;
        int fd = w16::open_users(c.path, O_RDONLY, &why);
        EXPECT_EQ(fd >= 0, c.bytes != nullptr) << why;
        if (fd >= 0) {
            EXPECT_TRUE(w16::read_open_host_file(fd, 64, bytes));
            EXPECT_EQ(bytes, c.bytes);
        } else {
            EXPECT_EQ(why, c.why);
        }
    }
    // A final link is refused when asked for.
    std::string why;
    EXPECT_EQ(w16::open_users(mine + "/link", O_PATH | O_NOFOLLOW, &why), -1);
    EXPECT_EQ(why, mine + "/link is a symbolic link");
}

// The neighbour swaps a link in a directory of hers (RENAME_EXCHANGE, hundreds of times)
// between the root-owned kit and a folder of her own while the user starts the editor
// through it: her program never runs.
TEST(Trust, ASwappedLinkNeverRunsTheNeighboursEditor) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as the neighbour";
    qt::TempDir dir;
    const std::string kit = dir.file("kit"), hers = dir.file("hers"), mark = dir.file("mark");
    ASSERT_EQ(mkdir(kit.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(hers.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((hers + "/folder").c_str(), 0755), 0);
    qt::write_file(kit + "/world", "#!/bin/sh\nexit 0\n");
    qt::write_file(hers + "/folder/world", "#!/bin/sh\necho ran >> " + mark + "\n");
    ASSERT_EQ(chmod((kit + "/world").c_str(), 0755), 0);
    ASSERT_EQ(chmod((hers + "/folder/world").c_str(), 0755), 0);
    ASSERT_EQ(symlink(kit.c_str(), (hers + "/tools").c_str()), 0);
    ASSERT_EQ(symlink((hers + "/folder").c_str(), (hers + "/other").c_str()), 0);
    for (const char* name : {"", "/folder", "/folder/world", "/tools", "/other"})
        ASSERT_EQ(lchown((hers + name).c_str(), kNobody, kNogroup), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread neighbour([&] {
        while (!stop) {
            if (renameat2(AT_FDCWD, (hers + "/tools").c_str(), AT_FDCWD, (hers + "/other").c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    int refused = 0;
    for (int i = 0; i < 300 || swaps < 300; ++i) {
        UINT r = WinExec((hers + "/tools/world").c_str(), SW_SHOW);
        if (r == 5) ++refused;
        if (i > 100000) break;
    }
    stop = true;
    neighbour.join();
    while (waitpid(-1, nullptr, 0) > 0) {}
    w16::reap_children();
    EXPECT_GE(swaps, 300);
    EXPECT_FALSE(qt::file_exists(mark)) << qt::read_file(mark);
    EXPECT_GE(refused, 300);
    EXPECT_NE(std::string(w16::exec_refusal()).find(hers + " is owned by nobody"), std::string::npos) << w16::exec_refusal();
}

}  // namespace
