// SPDX-License-Identifier: MIT
// World arithmetic: the extent for a size, the start-tile clamp, latitude and longitude of a
// position, and the two texts of the status line.
#include "project.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class World : public testing::Test {
protected:
    void SetUp() override {
        width = height = 1;
        latitude = longitude = 0;
        x_sel = z_sel = 0;
    }
};

std::string geographic() {
    char text[kStatusSize];
    int16_t n = geographic_text(text);
    EXPECT_EQ(size_t(n), strlen(text));
    return text;
}

std::string position(bool padded) {
    char text[kStatusSize];
    int16_t n = position_text(text, padded);
    EXPECT_EQ(size_t(n), strlen(text));
    return text;
}

}  // namespace

TEST_F(World, ExtentInKilometres) {
    struct Case {
        int16_t tiles, west, east;
    };
    const Case cases[] = {{1, 0, 50}, {2, -50, 50}, {4, -100, 100}, {5, -100, 150}, {99, -2450, 2500}};
    for (const Case& c : cases) {
        EXPECT_EQ(lower_edge(c.tiles) * 50, c.west) << c.tiles;
        EXPECT_EQ(upper_edge(c.tiles) * 50, c.east) << c.tiles;
    }
}

TEST_F(World, ClampKeepsTheStartTileInsideOnWholeKilometres) {
    struct Case {
        int16_t width, height;
        int32_t x, z, want_x, want_z;
    };
    const Case cases[] = {
        {5, 5, -37500, 37500, -37000, 37000},
        {5, 5, 130000, -130000, 100000, -100000},
        {5, 5, -100999, 100999, -100000, 100000},
        {1, 1, 49999, -1, 0, 0},
        {1, 1, -50000, 50000, 0, 0},
        {2, 1, -999, 999, 0, 0},   // truncation toward zero, both sides
        {2, 1, -1999, 1999, -1000, 0},
        {1, 5, 70000, 130000, 0, 100000},  // z follows height, x width
        {99, 99, -9999999, 9999999, -2450000, 2450000},
    };
    for (const Case& c : cases) {
        width = c.width;
        height = c.height;
        x_sel = c.x;
        z_sel = c.z;
        clamp_selection();
        EXPECT_EQ(x_sel, c.want_x) << c.width << "x" << c.height << " " << c.x << "," << c.z;
        EXPECT_EQ(z_sel, c.want_z) << c.width << "x" << c.height << " " << c.x << "," << c.z;
    }
}

TEST_F(World, ShrinkingTheWorldPullsTheStartTileIn) {
    width = height = 10;
    x_sel = 200000;
    z_sel = -150000;
    clamp_selection();
    EXPECT_EQ(x_sel, 200000);
    EXPECT_EQ(z_sel, -150000);
    width = height = 2;
    clamp_selection();
    EXPECT_EQ(x_sel, 0);
    EXPECT_EQ(z_sel, -50000);
}

TEST_F(World, LatitudeAndLongitude) {
    struct Case {
        const char* what;
        int16_t lat0, lon0;
        int32_t x, z;
        int16_t lat, lon;
    };
    const Case cases[] = {
        {"origin", 3090, -7, 0, 0, 3090, -7},
        {"north-east", 3090, -7, 50000, 100000, 3143, 37},
        {"south-west", 3090, -7, -150000, -50000, 3064, -135},
        {"just short of a minute south", 0, 0, 0, -1854, 0, 0},
        {"a minute south", 0, 0, 0, -1855, -1, 0},
        {"equator, a minute east", 0, 0, 1855, 0, 0, 1},
        {"north pole", 5400, 100, 1000000, 0, 5400, 100},
        {"beyond the pole", 5000, 100, 1000000, 1000000, 5539, 100},
        {"near the pole, far east", 5399, 0, 20000000, 0, 5399, 32767},
        {"near the pole, far west", -5399, 0, -20000000, 0, -5399, -32768},
        {"latitude wraps in 16 bits", 32767, 5, 1000, 1855, -32768, 5},
    };
    for (const Case& c : cases) {
        latitude = c.lat0;
        longitude = c.lon0;
        int16_t lat = 1, lon = 1;
        calc_latlong(c.x, c.z, lat, lon);
        EXPECT_EQ(lat, c.lat) << c.what;
        EXPECT_EQ(lon, c.lon) << c.what;
    }
}

TEST_F(World, StatusTexts) {
    struct Case {
        int16_t lat0, lon0;
        int32_t x, z;
        const char* geographic;
        const char* position;
    };
    const Case cases[] = {
        {3090, -7, 0, 0, "0 7 W, 51 30 N      ", "x = 0 Km, z = 0 Km"},
        {3090, -7, 50000, 100000, "0 37 E, 52 23 N      ", "x = 50 Km, z = 100 Km"},
        {3090, -7, -150000, -50000, "2 15 W, 51 4 N      ", "x = -150 Km, z = -50 Km"},
        {0, 0, 0, 0, "0 0 W, 0 0 S      ", "x = 0 Km, z = 0 Km"},
        {-3090, 7, -1000, 2450000, "0 7 E, 29 30 S      ", "x = -1 Km, z = 2450 Km"},
    };
    for (const Case& c : cases) {
        width = height = 99;
        latitude = c.lat0;
        longitude = c.lon0;
        x_sel = c.x;
        z_sel = c.z;
        EXPECT_EQ(geographic(), c.geographic);
        EXPECT_EQ(position(false), c.position);
        EXPECT_EQ(position(true), std::string(c.position) + std::string(13, ' '));
    }
}
