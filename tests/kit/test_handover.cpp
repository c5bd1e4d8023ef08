// SPDX-License-Identifier: MIT
// The hand-over file: its path, its exact bytes, and its replacement in one step.
#include "test_support.h"
#include "world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string path_now() {
    char out[PATH_SIZE];
    if (!handover_path(out, sizeof out)) return "<too long>";
    return out;
}

TEST(HandoverPath, TmpThenProjectDirectoryThenWorkingDirectory) {
    qt::TempDir dir;
    qt::ChangeDir cd(dir.path());

    unsetenv("TMP");
    EXPECT_EQ(path_now(), "~LANDEYE.TMP");  // neither TMP nor project.dat

    qt::write_file(dir.file("project.dat"), "/home/u/QOR/ALPS/\r\n");
    EXPECT_EQ(path_now(), "/home/u/QOR/ALPS/~LANDEYE.TMP");
    qt::write_file(dir.file("project.dat"), "  \n/w/x/  trailing words\n");
    EXPECT_EQ(path_now(), "/w/x/~LANDEYE.TMP");
    qt::write_file(dir.file("project.dat"), " \r\n");
    EXPECT_EQ(path_now(), "~LANDEYE.TMP");  // no token: the working directory
    std::remove(dir.file("project.dat").c_str());
    ASSERT_EQ(mkfifo(dir.file("project.dat").c_str(), 0600), 0);
    EXPECT_EQ(path_now(), "~LANDEYE.TMP");  // a FIFO is no file: no wait for a writer
    std::remove(dir.file("project.dat").c_str());

    setenv("TMP", "/var/tmp", 1);
    EXPECT_EQ(path_now(), "/var/tmp/~LANDEYE.TMP");  // TMP wins over project.dat
    unsetenv("TMP");
}

// In a working directory others may write to, only the user's own project.dat names the
// project; another user's counts as missing and is named on standard error.
TEST(HandoverPath, AnotherUsersProjectFileInASharedDirectoryIsPassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    unsetenv("TMP");
    for (mode_t mode : {mode_t(01777), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        qt::TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), mode), 0);
        qt::ChangeDir cd(dir.path());
        qt::write_file(dir.file("project.dat"), "/home/stranger/QOR/ALPS/\r\n");
        ASSERT_EQ(chown(dir.file("project.dat").c_str(), 65534, 65534), 0);
        testing::internal::CaptureStderr();
        const std::string path = path_now();
        const std::string said = testing::internal::GetCapturedStderr();
        const bool shared = mode & S_IWOTH;
        EXPECT_EQ(path, shared ? "~LANDEYE.TMP" : "/home/stranger/QOR/ALPS/~LANDEYE.TMP");
        EXPECT_EQ(said.find("world: project.dat: it is owned by nobody, and the working directory is writable by everyone") == 0, shared) << said;
    }
}

TEST(HandoverPath, RefusesWhatDoesNotFit) {
    qt::TempDir dir;
    qt::ChangeDir cd(dir.path());
    unsetenv("TMP");
    qt::write_file(dir.file("project.dat"), "/" + std::string(PATH_SIZE + 50, 'a') + "/\n");
    char out[PATH_SIZE];
    EXPECT_FALSE(handover_path(out, sizeof out));
    qt::write_file(dir.file("project.dat"), "/" + std::string(PATH_SIZE - 10, 'a') + "/\n");
    EXPECT_FALSE(handover_path(out, sizeof out));  // the directory fits, with the name it does not

    setenv("TMP", std::string(PATH_SIZE, 't').c_str(), 1);
    EXPECT_FALSE(handover_path(out, sizeof out));
    unsetenv("TMP");
}

TEST(HandoverFile, HeaderThenLittleEndianRows) {
    qt::TempDir dir;
    const int n = 101;
    std::vector<int16_t> h(size_t(n) * n);
    for (size_t k = 0; k < h.size(); ++k) h[k] = int16_t(k * 37 - 9000);  // negatives too
    ASSERT_EQ(write_handover(dir.file("~LANDEYE.TMP").c_str(), h.data(), n), 0);

    std::string bytes = qt::read_file(dir.file("~LANDEYE.TMP"));
    ASSERT_EQ(bytes.size(), size_t(128 + 2 * 101 * 101));
    // The header is text with "SIZE=" and n, ended by a zero byte within its 128 bytes.
    size_t end = bytes.find('\0');
    ASSERT_LT(end, size_t(128));
    std::string text = bytes.substr(0, end);
    size_t at = text.find("SIZE=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::atoi(text.c_str() + at + 5), n);
    for (size_t k = end; k < 128; ++k) EXPECT_EQ(bytes[k], '\0') << k;

    auto sample = [&](int i, int j) {
        size_t o = 128 + 2 * (size_t(j) * n + i);
        return int16_t(uint8_t(bytes[o]) | uint8_t(bytes[o + 1]) << 8);
    };
    EXPECT_EQ(sample(0, 0), h[0]);
    EXPECT_EQ(sample(1, 0), h[1]);  // column i runs along a row
    EXPECT_EQ(sample(0, 1), h[n]);  // the next row follows
    EXPECT_EQ(sample(100, 100), h[size_t(n) * n - 1]);
    EXPECT_EQ(sample(3, 0), -8889);
}

TEST(HandoverFile, ReplacesAPlantedSymlinkWithoutFollowingIt) {
    qt::TempDir dir;
    std::string victim = dir.file("victim");
    qt::write_file(victim, "keep me");
    std::string target = dir.file("~LANDEYE.TMP");
    ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);

    int16_t h[4] = {1, 2, 3, 4};
    ASSERT_EQ(write_handover(target.c_str(), h, 2), 0);

    EXPECT_EQ(qt::read_file(victim), "keep me");
    struct stat st;
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(qt::read_file(target).size(), size_t(128 + 8));
}

TEST(HandoverFile, ReplacesTheOldFileWholeAndLeavesNothingElse) {
    qt::TempDir dir;
    std::string target = dir.file("~LANDEYE.TMP");
    qt::write_file(target, std::string(50000, 'x'));  // longer than the new file
    int16_t h[9] = {0, 0, 0, 0, 50, 0, 0, 0, 0};
    ASSERT_EQ(write_handover(target.c_str(), h, 3), 0);
    std::string bytes = qt::read_file(target);
    ASSERT_EQ(bytes.size(), size_t(128 + 18));
    EXPECT_EQ(bytes[128 + 8], 50);

    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() || e.is_symlink();
    EXPECT_EQ(files, 1);
}

TEST(HandoverFile, FailureLeavesNoTemporaryFile) {
    qt::TempDir dir;
    // A directory with something in it cannot be renamed over: the write fails as a whole.
    std::string target = dir.file("~LANDEYE.TMP");
    fs::create_directory(target);
    qt::write_file(target + "/inside", "x");
    int16_t h[1] = {7};
    EXPECT_NE(write_handover(target.c_str(), h, 1), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

    EXPECT_EQ(write_handover(dir.file("missing/~LANDEYE.TMP").c_str(), h, 1), ENOENT);
    EXPECT_EQ(write_handover(dir.file("big").c_str(), h, 182), EINVAL);
    EXPECT_FALSE(qt::file_exists(dir.file("big")));
}

TEST(HandoverFile, WritesBesideARelativeName) {
    qt::TempDir dir;
    qt::ChangeDir cd(dir.path());
    int16_t h[1] = {-1};
    ASSERT_EQ(write_handover("~LANDEYE.TMP", h, 1), 0);
    std::string bytes = qt::read_file(dir.file("~LANDEYE.TMP"));
    ASSERT_EQ(bytes.size(), size_t(130));
    EXPECT_EQ(bytes.substr(128), std::string("\xFF\xFF", 2));
}

}  // namespace
