// SPDX-License-Identifier: MIT
// Normals and the sun: the length estimate of s_normalise with its 16-bit steps, plane
// normals, and the sun direction from elevation and azimuth.
#include "graph3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const spoint3 sun_at_start = sun_position;
const int16_t sun_size_at_start = sun_size;

struct VecCase { spoint3 in, out; const char* what; };

void expect_vec(const spoint3& v, const spoint3& w, const char* what) {
    EXPECT_EQ(v.x, w.x) << what;
    EXPECT_EQ(v.y, w.y) << what;
    EXPECT_EQ(v.z, w.z) << what;
}

TEST(Normalise, ScalesByTheLengthEstimate) {
    const VecCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, "zero"},
        {{3, 0, 0}, {1024, 0, 0}, "x"},
        {{-5, 0, 0}, {-1024, 0, 0}, "negative x"},
        {{0, -7, 0}, {0, -1024, 0}, "negative y"},
        {{0, 0, 2}, {0, 0, 1024}, "z"},
        {{100, 100, 100}, {682, 682, 682}, "L = 150"},
        {{1, 1, 1}, {1024, 1024, 1024}, "quarters vanish: L = 1"},
        {{30000, 10000, 0}, {945, 315, 0}, "L = 32500"},
        {{-10, 40, 8}, {-232, 930, 186}, "largest in y: L = 44"},
        {{30000, 30000, 0}, {30000, 30000, 0}, "L wraps negative"},
        {{-32768, 0, 0}, {-32768, 0, 0}, "magnitude of -32768 stays negative"},
        {{-32768, 100, 0}, {-32768, 100, 0}, "L = 100 - 8192"},
        // The largest by signed comparison is 30000; -32768 adds -8192: L = 29308, and the
        // result leaves -1024..1024.
        {{-32768, 30000, 30000}, {-1144, 1048, 1048}, "beyond 1024"},
    };
    for (const VecCase& c : cases) {
        spoint3 v = c.in;
        s_normalise(v);
        expect_vec(v, c.out, c.what);
    }
}

TEST(Normalise, LengthLandsNearTheUnit) {
    for (int x = -300; x <= 300; x += 37)
        for (int y = -300; y <= 300; y += 41)
            for (int z = -300; z <= 300; z += 43) {
                spoint3 v = {int16_t(x), int16_t(y), int16_t(z)};
                s_normalise(v);
                double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
                // 966..1182 for the exact estimate; the shifts and truncation widen it a little.
                ASSERT_GE(len, 950.0) << x << " " << y << " " << z;
                ASSERT_LE(len, 1195.0) << x << " " << y << " " << z;
            }
}

struct NormalCase { spoint3 p0, p1, p2, out; const char* what; };

TEST(PolyNormal, NormalisedCrossOfTheTwoEdges) {
    const NormalCase cases[] = {
        {{0, 0, 0}, {1024, 0, 0}, {0, 1024, 0}, {0, 0, -1024}, "x-y plane"},
        {{0, 0, 0}, {0, 0, 100}, {100, 0, 0}, {0, -1024, 0}, "x-z plane"},
        {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {0, 0, 0}, "coincident"},
        {{0, 0, 0}, {10, 10, 10}, {20, 20, 20}, {0, 0, 0}, "collinear"},
        {{7, -3, 2}, {7, -3, 902}, {307, -3, 2}, {0, -1024, 0}, "offset from the origin"},
        // Differences wrap in 16 bits: 32767 - (-32768) = -1.
        {{-32768, 0, 0}, {-32768, 50, 0}, {32767, 0, 0}, {0, 0, -1024}, "16-bit edges"},
    };
    for (const NormalCase& c : cases) {
        spoint3 out = {9, 9, 9};
        poly_normal(c.p0, c.p1, c.p2, out);
        expect_vec(out, c.out, c.what);
    }
}

TEST(Sun, StartsStraightUp) {
    expect_vec(sun_at_start, {0, 1024, 0}, "start");
    EXPECT_EQ(sun_size_at_start, 35);
}

TEST(Sun, ElevationAndAzimuth) {
    struct { uint16_t pitch, yaw; spoint3 sun; } cases[] = {
        {0, 0, {0, 0, 1024}},
        {0, 0x4000, {-1024, 0, 0}},
        {0, 0x8000, {0, 0, -1024}},
        {0, 0xC000, {1024, 0, 0}},
        {0x2000, 0, {0, 724, 724}},
        {0xC000, 0, {0, -1024, 0}},
        {0x2000, 0x2000, {-512, 724, 511}},  // shifts round down,
    };
    for (auto& c : cases) {
        set_sun_angle(c.pitch, c.yaw);
        EXPECT_EQ(sun_position.x, c.sun.x) << c.pitch << " " << c.yaw;
        EXPECT_EQ(sun_position.y, c.sun.y) << c.pitch << " " << c.yaw;
        EXPECT_EQ(sun_position.z, c.sun.z) << c.pitch << " " << c.yaw;
    }
    for (uint32_t yaw = 0; yaw < 65536; yaw += 0x0FF1) {
        set_sun_angle(0x4000, uint16_t(yaw));
        expect_vec(sun_position, {0, 1024, 0}, "zenith");
    }
}

}  // namespace
