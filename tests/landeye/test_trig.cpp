// SPDX-License-Identifier: MIT
// Trigonometry: the three tables against their defining formulas, fast_atan by quadrant and
// magnitude path, fast_tan by branch.
#include "trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The table angle i * pi / 2048, formed in single precision.
double table_angle(int i) {
    float pi = 3.14159265358979323846f;
    return double(float(i) * pi / 2048.0f);
}

TEST(TrigTables, SineTableFollowsItsRuleAndRepeatsTheFirstQuarter) {
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(sctab[i], int16_t(std::lround(1024.0 * std::sin(table_angle(i))))) << i;
    for (int i = 4096; i < 5120; ++i) ASSERT_EQ(sctab[i], sctab[i - 4096]) << i;
    const int samples[][2] = {{0, 0},      {1, 2},     {256, 392}, {512, 724},
                              {1024, 1024}, {2048, 0}, {3072, -1024}};
    for (auto [i, v] : samples) EXPECT_EQ(sctab[i], v) << i;
}

TEST(TrigTables, TangentTableFollowsItsRuleWithTheSinglePrecisionAngle) {
    for (int i = 0; i <= 1013; ++i)
        ASSERT_EQ(tantab[i], uint16_t(std::lround(1024.0 * std::tan(table_angle(i))))) << i;
    // The exact angle would give one less at these two entries.
    const int samples[][2] = {{1, 2},        {512, 1024},   {568, 1217},   {1000, 27802},
                              {1001, 29012}, {1002, 30331}, {1007, 39259}, {1010, 47675},
                              {1013, 60680}};
    for (auto [i, v] : samples) EXPECT_EQ(tantab[i], v) << i;
}

TEST(TrigTables, ArctangentTableFollowsItsRule) {
    for (int i = 0; i < 256; ++i) {
        double angle = std::atan(i / 256.0) * 32768.0 / std::numbers::pi;
        ASSERT_EQ(atantab[i], uint16_t(std::lround(angle))) << i;
    }
    const int samples[][2] = {{0, 0}, {1, 41}, {25, 1015}, {128, 4836}, {255, 8172}};
    for (auto [i, v] : samples) EXPECT_EQ(atantab[i], v) << i;
}

struct AtanCase { int32_t y, x; uint16_t angle; };

TEST(FastAtan, QuadrantsAxesAndBothMagnitudePaths) {
    const AtanCase cases[] = {
        {0, 0, 0},          {0, -5, 0x8000},      {5, 0, 0x4000},        {-5, 0, 0xC000},
        {3, 3, 0x2000},     {-3, -3, 0xA000},     {0, 7, 0},             {100, 1000, 1015},
        {1000, 100, 15369}, {-100, 1000, 64521},  {100, -1000, 31753},   {-100, -1000, 33783},
        {65790, 65791, 0x2000},  // large path, q = 256
        {65791, 65790, 0x2000},  // the same with the roles exchanged
        {200000, 100000, 11548}, {100000, 200000, 4836},
        {2147483647, 1, 0x4000}, {-2147483647, -2147483647, 0xA000},
    };
    for (const AtanCase& c : cases) EXPECT_EQ(fast_atan(c.y, c.x), c.angle) << c.y << ", " << c.x;
}

TEST(FastAtan, FollowsTheDirectionAllRoundTheTurn) {
    // Within a table step of the true direction, on the small and the large magnitude path.
    for (double r : {1000.0, 1.0e6}) {
        for (int a = 0; a < 65536; a += 97) {
            double rad = a * std::numbers::pi / 32768.0;
            int32_t y = int32_t(std::lround(r * std::sin(rad)));
            int32_t x = int32_t(std::lround(r * std::cos(rad)));
            int diff = int16_t(uint16_t(fast_atan(y, x) - a));
            ASSERT_LE(std::abs(diff), 48) << "angle " << a << " radius " << r;
        }
    }
}

TEST(FastAtan, MostNegativeValueIsHandled) {
    EXPECT_EQ(fast_atan(INT32_MIN, 0), 0xC000);
    EXPECT_EQ(fast_atan(0, INT32_MIN), 0x8000);
    EXPECT_EQ(fast_atan(INT32_MIN, INT32_MIN), 0xA000);
}

struct TanCase { int16_t a, tan; };

TEST(FastTan, TableInterpolatedAndFloatingPointBranches) {
    const TanCase cases[] = {
        {0, 0},          {15, 0},         {16, 2},           {0x2000, 1024}, {-0x2000, -1024},
        {9100, 1217},    {9101, 1220},    // last table read; first interpolated (f = 13)
        {16008, 28407},  {-16008, -28407}, {16016, 29012},  // f = 0 takes the entry
        {16017, 29090},  {20000, -2834},  {-32768, 0},     // floating point
        // Near a quarter turn the product leaves 16 (and 32) bits and keeps its low 16; these
        // pin the radians-per-unit constant to its last digit.
        {16100, -27937}, {16383, 17668},  {16384, 2110},   {-16384, -2110}, {16709, 32684},
    };
    for (const TanCase& c : cases) EXPECT_EQ(fast_tan(c.a), c.tan) << c.a;
}

TEST(FastTan, IsOddAndNearTheTangentBelowAQuarterTurn) {
    for (int a = 0; a <= 16000; a += 7) {
        EXPECT_EQ(fast_tan(int16_t(-a)), -fast_tan(int16_t(a))) << a;
        double t = 1024.0 * std::tan(a * std::numbers::pi / 32768.0);
        ASSERT_NEAR(fast_tan(int16_t(a)), t, 2.0 + t * 0.02) << a;
    }
}

}  // namespace
