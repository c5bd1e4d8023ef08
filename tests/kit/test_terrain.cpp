// SPDX-License-Identifier: MIT
// The generated landscape: the same everywhere, seamless between tiles, sea at exactly 0.
#include "world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSpacing = 500;  // the kit's first tiles: 101 x 101, heights in metres
constexpr int N = tile_samples(kSpacing);
constexpr int32_t kTile = 50000;
const uint32_t kDemoSeed = terrain_seed(2820, 600);  // the kit's demo world

std::vector<int16_t> tile(int32_t x0, int32_t z0, uint32_t seed = kDemoSeed) {
    std::vector<int16_t> h(size_t(N) * N);
    generate_tile(x0, z0, seed, kSpacing, h.data());
    return h;
}

uint32_t fnv1a(const std::vector<int16_t>& h) {
    uint32_t sum = 2166136261u;
    for (int16_t v : h) {
        sum = (sum ^ (uint16_t(v) & 0xFF)) * 16777619u;
        sum = (sum ^ (uint16_t(v) >> 8)) * 16777619u;
    }
    return sum;
}

TEST(Terrain, SameHeightsOnEveryRunAndHost) {
    // Integer arithmetic only: this tile must come out bit for bit the same on every host,
    // compiler and build type. A change here changes every world made with the kit.
    EXPECT_EQ(tile(0, 0), tile(0, 0));
    EXPECT_EQ(fnv1a(tile(0, 0)), 3425925395u);
    EXPECT_EQ(fnv1a(tile(-2450000, 2400000, terrain_seed(-3090, 7))), 1916163591u);
}

TEST(Terrain, TileSamplesAreHeightsAtTheirWorldPositions) {
    std::vector<int16_t> h = tile(-150000, 37000);
    for (int j : {0, 1, 50, 100})
        for (int i : {0, 7, 99, 100})
            EXPECT_EQ(h[size_t(j) * N + i],
                      land_height(-150000 + kSpacing * i, 37000 + kSpacing * j, kDemoSeed))
                << i << "," << j;
}

TEST(Terrain, NeighbouringTilesShareTheirEdges) {
    const int32_t starts[][2] = {{0, 0}, {-kTile, -kTile}, {-37000, 12000}, {2450000, -2450000}};
    for (const auto& s : starts) {
        std::vector<int16_t> here = tile(s[0], s[1]);
        std::vector<int16_t> east = tile(s[0] + kTile, s[1]);
        std::vector<int16_t> north = tile(s[0], s[1] + kTile);
        for (int k = 0; k < N; ++k) {
            ASSERT_EQ(here[size_t(k) * N + N - 1], east[size_t(k) * N]) << s[0] << "," << s[1] << " row " << k;
            ASSERT_EQ(here[size_t(N - 1) * N + k], north[k]) << s[0] << "," << s[1] << " column " << k;
        }
    }
}

TEST(Terrain, SeaIsExactlyZeroLandRisesToMountains) {
    // The demo's start tile has sea, coast and mountains.
    std::vector<int16_t> h = tile(0, 0);
    long sea = std::count(h.begin(), h.end(), int16_t(0));
    EXPECT_GT(sea, N * N / 20);
    EXPECT_LT(sea, N * N * 19 / 20);
    EXPECT_GE(*std::min_element(h.begin(), h.end()), 0);
    EXPECT_GT(*std::max_element(h.begin(), h.end()), 2000);

    // Over a large area: never below 0 or above 3500, and peaks of about 3000 exist.
    int highest = 0;
    for (int64_t z = -1000000; z <= 1000000; z += 3700)
        for (int64_t x = -1000000; x <= 1000000; x += 3700) {
            int16_t v = land_height(x, z, kDemoSeed);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 3500);
            highest = std::max<int>(highest, v);
        }
    EXPECT_GT(highest, 2700);
}

TEST(Terrain, SlopesStayGentleEnoughToFly) {
    // No cliffs: an overflow or a broken blend shows up as a jump between neighbours.
    for (int32_t x0 : {-kTile, 0, kTile})
        for (int32_t z0 : {-kTile, 0, kTile}) {
            std::vector<int16_t> h = tile(x0, z0);
            for (int j = 0; j < N; ++j)
                for (int i = 0; i + 1 < N; ++i) {
                    ASSERT_LT(std::abs(h[size_t(j) * N + i + 1] - h[size_t(j) * N + i]), 500);
                    ASSERT_LT(std::abs(h[size_t(i + 1) * N + j] - h[size_t(i) * N + j]), 500);
                }
        }
}

TEST(Terrain, AnotherPlaceOrAnotherOriginGivesAnotherLandscape) {
    std::vector<int16_t> here = tile(0, 0);
    EXPECT_NE(here, tile(kTile, 0));
    EXPECT_NE(here, tile(0, -kTile));
    EXPECT_NE(here, tile(0, 0, terrain_seed(2820, 601)));
    EXPECT_NE(here, tile(0, 0, terrain_seed(-2820, 600)));
    EXPECT_NE(terrain_seed(1, 0), terrain_seed(0, 1));
}

}  // namespace
