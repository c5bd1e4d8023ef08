// SPDX-License-Identifier: MIT
// The hand-over file rewritten in place while it is loaded: a writer that truncates the file
// and writes it again, in pieces, over and over. Every load must show one state the file
// held: the old terrain, the new one, or the new one cut short with its missing samples at
// sea level, never the start of one terrain spliced to the end of the other.
#include "ground.h"
#include "landscape.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Terrain {
    int n;
    int16_t height;  // every sample
};
constexpr Terrain kOld = {181, 300}, kNew = {150, 700};

std::string terrain_file(const Terrain& t) {
    return qt::handover_file(t.n, std::vector<int16_t>(size_t(t.n) * size_t(t.n), t.height));
}

// Rewrites `path` in place until killed: truncate, the header, then the samples in one write, the old and
// the new terrain by turns.
[[noreturn]] void rewrite_in_place(const std::string& path) {
    const std::string files[2] = {terrain_file(kOld), terrain_file(kNew)};
    int fd = open(path.c_str(), O_WRONLY);
    for (unsigned turn = 0;; turn++) {
        const std::string& f = files[turn % 2];
        if (ftruncate(fd, 0) != 0 || pwrite(fd, f.data(), 128, 0) != 128 ||
            pwrite(fd, f.data() + 128, f.size() - 128, 128) != ssize_t(f.size() - 128))
            _exit(1);
    }
}

// Whether the loaded grid is terrain t, whole or cut short: its size, then its height up to
// some sample and 0 from there on.
bool shows(const Terrain& t) {
    if (grid_width != t.n || grid_depth != t.n) return false;
    bool cut = false;
    for (int16_t j = 0; j < t.n; j++)
        for (int16_t i = 0; i < t.n; i++) {
            int16_t h = terrain_height(i, j);
            if (h == 0) cut = true;
            else if (h != t.height || cut) return false;
        }
    return true;
}

TEST(HandOverRewrite, EveryLoadShowsOneStateOfTheFile) {
    qt::TempDir dir;
    const std::string path = dir.file("~LANDEYE.TMP");
    qt::write_file(path, terrain_file(kOld));
    ASSERT_EQ(load_terrain(path.c_str()), 1);
    ASSERT_TRUE(shows(kOld));

    pid_t writer = fork();
    if (writer == 0) rewrite_in_place(path);
    int loaded = 0, whole = 0;
    for (int k = 0; k < 10000; k++) {
        loaded += load_terrain(path.c_str());
        const bool old_one = shows(kOld), new_one = shows(kNew);
        if (!old_one && !new_one) {
            ADD_FAILURE() << "load " << k << ": a " << grid_width << " x " << grid_depth
                          << " grid that is neither terrain";
            break;
        }
        whole += (old_one && terrain_height(int16_t(kOld.n - 1), int16_t(kOld.n - 1)) == kOld.height) ||
                 (new_one && terrain_height(int16_t(kNew.n - 1), int16_t(kNew.n - 1)) == kNew.height);
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(whole, 0);

    // Once the writer has stopped, the file as it was left is loaded.
    qt::write_file(path, terrain_file(kNew));
    ASSERT_EQ(load_terrain(path.c_str()), 1);
    EXPECT_TRUE(shows(kNew));
    EXPECT_EQ(terrain_height(int16_t(kNew.n - 1), int16_t(kNew.n - 1)), kNew.height);
}

}  // namespace
