// SPDX-License-Identifier: MIT
// The terrain model and its hand-over file: header, sample layout, height range, placement
// in front of the eye, reloads and refused files.
#include "ground.h"
#include "landscape.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<int16_t> grid_samples() {  // every sample of the loaded grid, row-major
    std::vector<int16_t> all;
    for (int16_t j = 0; j < grid_depth; j++)
        for (int16_t i = 0; i < grid_width; i++) all.push_back(terrain_height(i, j));
    return all;
}

int16_t load(const qt::TempDir& dir, const std::string& bytes) {
    qt::write_file(dir.file("~LANDEYE.TMP"), bytes);
    return load_terrain(dir.file("~LANDEYE.TMP").c_str());
}

}  // namespace

// Runs first, so it also holds when all tests share one process.
TEST(Terrain, EmptyUntilLoaded) {
    EXPECT_EQ(grid_width, 0);
    EXPECT_EQ(grid_depth, 0);
    EXPECT_EQ(terrain_height(0, 0), 0);
    EXPECT_EQ(min_height, 0);
    EXPECT_EQ(max_height, 15);
    EXPECT_EQ(view_offset.x, 0);
    EXPECT_EQ(view_offset.y, -5000);
    EXPECT_EQ(view_offset.z, 10000);
    EXPECT_EQ(redraw_needed, 1);
    qt::TempDir dir;
    EXPECT_EQ(load_terrain(dir.file("missing.tmp").c_str()), 0);
    EXPECT_EQ(grid_width, 0);
}

TEST(Terrain, SamplesAreColumnsOfRowsAndOutsideIsZero) {
    qt::TempDir dir;
    std::vector<int16_t> samples;
    for (int k = 0; k < 12; k++) samples.push_back(int16_t(k * 10 - 30));
    samples.resize(16, 0);
    ASSERT_EQ(load(dir, qt::handover_file("SIZE=4", samples)), 1);
    EXPECT_EQ(grid_width, 4);
    EXPECT_EQ(grid_depth, 4);
    EXPECT_EQ(grid_samples(), samples);
    EXPECT_EQ(terrain_height(1, 2), 60);  // sample 2 * 4 + 1
    const std::pair<int16_t, int16_t> outside[] = {{-1, 0}, {4, 0}, {0, 4}, {0, -1}, {4, 4}};
    for (auto [i, j] : outside) EXPECT_EQ(terrain_height(i, j), 0) << i << "," << j;
}

TEST(Terrain, RangeAndPlacement) {
    struct Case {
        const char* what;
        int16_t n;
        std::vector<int16_t> samples;
        int16_t min, max;
        int32_t y, z;
    };
    std::vector<int16_t> ramp(64 * 64);
    for (size_t k = 0; k < ramp.size(); k++) ramp[k] = int16_t(-20 + int(k % 921));
    std::vector<int16_t> negative(100);
    for (int k = 0; k < 100; k++) negative[size_t(k)] = int16_t(-100 + k);
    const Case cases[] = {
        {"peak above 15", 3, {0, 0, 0, 0, 50, 0, 0, 0, 0}, 0, 50, -(50 + 750), 1500},
        {"peak below 15", 3, {0, 0, 0, 0, 10, 0, 0, 0, 0}, 0, 15, -(15 + 750), 1500},
        {"from -20 to 900", 64, ramp, -20, 900, -16900, 32000},
        {"all below sea level", 10, negative, -100, 15, -(15 + 2500), 5000},
        {"one sample", 1, {-7}, -7, 15, -(15 + 250), 500},
    };
    for (const Case& c : cases) {
        qt::TempDir dir;
        ASSERT_EQ(load(dir, qt::handover_file(c.n, c.samples)), 1) << c.what;
        EXPECT_EQ(grid_width, c.n) << c.what;
        EXPECT_EQ(grid_samples(), c.samples) << c.what;
        EXPECT_EQ(min_height, c.min) << c.what;
        EXPECT_EQ(max_height, c.max) << c.what;
        EXPECT_EQ(view_offset.x, 0) << c.what;
        EXPECT_EQ(view_offset.y, c.y) << c.what;
        EXPECT_EQ(view_offset.z, c.z) << c.what;
    }
}

TEST(Terrain, ShortFileLeavesTheRestAtSeaLevel) {
    qt::TempDir dir;
    std::vector<int16_t> hundred(100, 7);
    std::string bytes = qt::handover_file("SIZE=64", hundred);
    bytes += '\x05';  // half a sample is no sample
    ASSERT_EQ(load(dir, bytes), 1);
    ASSERT_EQ(grid_width, 64);
    std::vector<int16_t> expected(64 * 64, 0);
    std::fill(expected.begin(), expected.begin() + 100, int16_t(7));
    EXPECT_EQ(grid_samples(), expected);
    EXPECT_EQ(terrain_height(63, 0), 7);  // row 0 complete
    EXPECT_EQ(terrain_height(35, 1), 7);  // row 1 up to column 35
    EXPECT_EQ(terrain_height(36, 1), 0);
}

TEST(Terrain, HeaderTextAroundTheSize) {
    struct Case {
        std::string header;
        int16_t n;
    };
    const Case cases[] = {
        {"SIZE=2", 2},
        {"TERRAIN SIZE=  3 UNITS=500", 3},
        {"SIZE=+2", 2},
        {"SIZE=2 SIZE=3", 2},
        {"SIZE=5x", 5},
        {"SIZE=181", 181},
        {"SIZE=2" + std::string(122, 'x'), 2},  // no zero byte: all 128 bytes are text
    };
    for (const Case& c : cases) {
        qt::TempDir dir;
        std::vector<int16_t> samples(size_t(c.n) * size_t(c.n), 1);
        samples.back() = 99;
        ASSERT_EQ(load(dir, qt::handover_file(c.header, samples) + "trailing bytes"), 1) << c.header;
        EXPECT_EQ(grid_width, c.n) << c.header;
        EXPECT_EQ(grid_depth, c.n) << c.header;
        EXPECT_EQ(terrain_height(int16_t(c.n - 1), int16_t(c.n - 1)), 99) << c.header;
        EXPECT_EQ(terrain_height(int16_t(c.n - 1), 0), c.n == 1 ? 99 : 1) << c.header;
    }
}

// The size is read as a 32-bit number whose low 16 bits are n; an n still outside 1 .. 181
// is refused.
TEST(Terrain, ASizeKeepsItsLow16Bits) {
    const struct {
        const char* header;
        int16_t n;  // 0: refused
    } cases[] = {
        {"SIZE=65553", 17},       {"SIZE=65539", 3},   {"SIZE=-65519", 17}, {"SIZE=4294967298", 2},
        {"SIZE=18446744073709551617", 1},              {"SIZE=65536", 0},   {"SIZE=65717", 181},
        {"SIZE=65718", 0},        {"SIZE=-65536", 0},  {"SIZE=131071", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        qt::TempDir dir;
        ASSERT_EQ(load(dir, qt::handover_file("SIZE=1", {5})), 1);
        const int16_t side = c.n ? c.n : 1;
        std::vector<int16_t> samples(size_t(side) * size_t(side), 1);
        samples.back() = 99;
        EXPECT_EQ(load(dir, qt::handover_file(c.header, samples)), c.n ? 1 : 0);
        EXPECT_EQ(grid_width, side);
        EXPECT_EQ(grid_depth, side);
        EXPECT_EQ(terrain_height(int16_t(side - 1), int16_t(side - 1)), c.n ? 99 : 5);
    }
    // The fixture of a size that wraps: 65539 is a 3 x 3 grid.
    const std::string path = std::string(QOR_TEST_DATA) + "/terrain/size_wraps_16_bits.tmp";
    EXPECT_EQ(load_terrain(path.c_str()), 1);
    EXPECT_EQ(grid_width, 3);
}

// A refused file leaves everything as the last good load made it.
TEST(Terrain, RefusedFilesChangeNothing) {
    const char* fixtures[] = {
        "short_header.tmp",   "no_size.tmp",            "size_zero.tmp",
        "size_182.tmp",       "size_negative.tmp",      "size_not_number.tmp",
        "size_after_nul.tmp", "size_split_by_end.tmp",
    };
    qt::TempDir dir;
    const std::vector<int16_t> good = {3, -4, 500, 6};
    ASSERT_EQ(load(dir, qt::handover_file("SIZE=2", good)), 1);
    for (const char* name : fixtures) {
        redraw_needed = 0;
        std::string path = std::string(QOR_TEST_DATA) + "/terrain/" + name;
        ASSERT_TRUE(qt::file_exists(path)) << path;
        EXPECT_EQ(load_terrain(path.c_str()), 0) << name;
        EXPECT_EQ(grid_width, 2) << name;
        EXPECT_EQ(grid_depth, 2) << name;
        EXPECT_EQ(grid_samples(), good) << name;
        EXPECT_EQ(min_height, -4) << name;
        EXPECT_EQ(max_height, 500) << name;
        EXPECT_EQ(view_offset.y, -(500 + 500)) << name;
        EXPECT_EQ(view_offset.z, 1000) << name;
        EXPECT_EQ(redraw_needed, 0) << name;
    }
}

TEST(Terrain, ReloadKeepsNothingOfTheLastFile) {
    qt::TempDir dir;
    ASSERT_EQ(load(dir, qt::handover_file("SIZE=3", {900, -50, 1, 2, 3, 4, 5, 6, 7})), 1);
    redraw_needed = 0;
    // Same size, fewer samples: the missing ones are 0, not those of the first file.
    ASSERT_EQ(load(dir, qt::handover_file("SIZE=3", {20, 30})), 1);
    EXPECT_EQ(grid_samples(), (std::vector<int16_t>{20, 30, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(min_height, 0);
    EXPECT_EQ(max_height, 30);
    EXPECT_EQ(redraw_needed, 1);
    // Another size.
    ASSERT_EQ(load(dir, qt::handover_file("SIZE=2", {-1, -2, -3, -4})), 1);
    EXPECT_EQ(grid_width, 2);
    EXPECT_EQ(grid_depth, 2);
    EXPECT_EQ(grid_samples(), (std::vector<int16_t>{-1, -2, -3, -4}));
    EXPECT_EQ(terrain_height(2, 0), 0);
    EXPECT_EQ(min_height, -4);
    EXPECT_EQ(max_height, 15);
    EXPECT_EQ(view_offset.z, 1000);
    EXPECT_EQ(view_offset.y, -(15 + 500));
}

TEST(Terrain, ReloadLeavesTheViewTurned) {
    qt::TempDir dir;
    view_angles = {1820, 65000, 0};
    ASSERT_EQ(load(dir, qt::handover_file("SIZE=2", {1, 2, 3, 4})), 1);
    EXPECT_EQ(view_angles.pitch, 1820);
    EXPECT_EQ(view_angles.yaw, 65000);
    EXPECT_EQ(view_angles.roll, 0);
    view_angles = {0, 0, 0};
}

TEST(Terrain, NameIsMatchedRegardlessOfCase) {
    qt::TempDir dir;
    qt::write_file(dir.file("~landeye.tmp"), qt::handover_file("SIZE=1", {42}));
    ASSERT_EQ(load_terrain(dir.file("~LANDEYE.TMP").c_str()), 1);
    EXPECT_EQ(terrain_height(0, 0), 42);
}
