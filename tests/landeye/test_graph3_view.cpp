// SPDX-License-Identifier: MIT
// Point transformation and perspective: the graphics state at start, eye-space sums,
// projection with and without division, zoom and magnification, and the set-up routines.
#include "graph3.h"

#include <gtest/gtest.h>

namespace {

// Taken before any test runs: the state as the program starts.
struct Start {
    int16_t width, height, xc, yc, shift, clockwise, clip[4];
    bool cols_zero;
    HDC hdc;
};
const Start at_start = [] {
    Start s = {screen_width, screen_height, xcentre, ycentre, pshift, clockwise_test,
               {clip_region[0], clip_region[1], clip_region[2], clip_region[3]}, true, graph_hdc};
    for (int16_t c : cols)
        if (c) s.cols_zero = false;
    return s;
}();

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        matrix_depth = 0;
        reset_matrix();
        xcentre = 160;
        ycentre = 100;
        pshift = 8;
        magnification = kUnitMagnification;
    }
    void TearDown() override { magnification = kUnitMagnification; }
};

TEST(GraphicsState, InitialValues) {
    EXPECT_EQ(at_start.width, 320);
    EXPECT_EQ(at_start.height, 200);
    EXPECT_EQ(at_start.xc, 160);
    EXPECT_EQ(at_start.yc, 100);
    EXPECT_EQ(at_start.shift, 8);
    EXPECT_EQ(at_start.clockwise, 1);
    EXPECT_EQ(at_start.clip[0], 0);
    EXPECT_EQ(at_start.clip[1], 319);
    EXPECT_EQ(at_start.clip[2], 0);
    EXPECT_EQ(at_start.clip[3], 199);
    EXPECT_TRUE(at_start.cols_zero);
    EXPECT_EQ(at_start.hdc, 0);
    EXPECT_EQ(zero.x | zero.y | zero.z, 0);
    EXPECT_EQ(szero.x | szero.y | szero.z, 0);
}

TEST_F(ViewTest, TransPointAndTransSubApplyRotationAndTranslationWithoutShift) {
    rotz(0x4000);  // object x to eye y, object y to eye -x
    matrix->t[0] = 5;
    matrix->t[1] = -6;
    matrix->t[2] = 7;
    point3 e;
    trans_point({2, 3, 4}, e);
    EXPECT_EQ(e.x, -3 * 1024 + 5);
    EXPECT_EQ(e.y, 2 * 1024 - 6);
    EXPECT_EQ(e.z, 4 * 1024 + 7);
    trans_sub({2, 3, 4}, e);
    EXPECT_EQ(e.x, -3 * 1024 + 5);
    EXPECT_EQ(e.y, 2 * 1024 - 6);
    EXPECT_EQ(e.z, 4 * 1024 + 7);

    point3 p = {2, 3, 4};
    trans_point(p, p);  // reads its whole source first
    EXPECT_EQ(p.x, -3 * 1024 + 5);
    EXPECT_EQ(p.y, 2 * 1024 - 6);
    EXPECT_EQ(p.z, 4 * 1024 + 7);
}

TEST_F(ViewTest, TransPointWrapsIn32Bits) {
    matrix->t[0] = INT32_MAX;
    point3 e;
    trans_point({1, 0, 0}, e);
    EXPECT_EQ(e.x, INT32_MIN + 1023);
}

struct ProjectionCase { point3 p; int16_t shift; POINT screen; int32_t depth; const char* what; };

TEST_F(ViewTest, ProjectsThroughTheIdentity) {
    const ProjectionCase cases[] = {
        {{0, 0, 1}, 8, {160, 100}, 1, "on the axis"},
        {{100, 50, 1000}, 8, {185, 88}, 1000, "quotients truncate"},
        {{-100, -50, 1000}, 8, {135, 112}, 1000, "toward zero"},
        {{10, 20, -5}, 8, {10400, -20380}, -5, "behind: no division"},
        {{3, 4, 0}, 8, {160 + 3072, 100 - 4096}, 0, "on the eye plane"},
        {{100, 0, -1}, 8, {int16_t(160 - 28672), 100}, -1, "behind: low 16 bits of X"},
        {{200, -200, 1}, 8, {int16_t(160 - 14336), int16_t(100 - 14336)}, 1,
         "quotient keeps its low 16 bits"},
        {{100, 50, 1000}, 9, {211, 75}, 1000, "focal length 512"},
        {{100, 50, 1000}, 40, {185, 88}, 1000, "shift count modulo 32"},
    };
    for (const ProjectionCase& c : cases) {
        pshift = c.shift;
        POINT s = {-1, -1};
        EXPECT_EQ(perspect(c.p, s), c.depth) << c.what;
        EXPECT_EQ(s.x, c.screen.x) << c.what;
        EXPECT_EQ(s.y, c.screen.y) << c.what;
    }
}

TEST_F(ViewTest, NearPointsBelowOneDepthUnitAreNotDivided) {
    // Z = 255 is below 2^8: d = 0, so X and Y are placed as they are.
    matrix->t[2] = 255;
    POINT s;
    EXPECT_EQ(perspect({1, 2, 0}, s), 0);
    EXPECT_EQ(s.x, 160 + 1024);
    EXPECT_EQ(s.y, 100 - 2048);
}

TEST_F(ViewTest, ZoomSetsTheFocalLength) {
    const int16_t zooms[][2] = {{1, 8}, {2, 9}, {4, 10}, {3, 8}, {0, 8}, {-2, 8}, {8, 8}};
    for (auto [zoom, shift] : zooms) {
        pshift = 0;
        zoom_view(zoom);
        EXPECT_EQ(pshift, shift) << zoom;
    }
    zoom_view(2);
    POINT s;
    perspect({100, 50, 1000}, s);
    EXPECT_EQ(s.x, 211);
    EXPECT_EQ(s.y, 75);
    zoom_view(3);
    perspect({100, 50, 1000}, s);
    EXPECT_EQ(s.x, 185);
    EXPECT_EQ(s.y, 88);
}

// Magnified, a point is the unmagnified one scaled about the centre: its offset is multiplied
// before it is rounded toward zero, a point that wraps at 16 bits unmagnified is the wrapped
// one scaled, and the result is in 32 bits. perspect itself stays unmagnified.
TEST_F(ViewTest, MagnificationScalesTheUnmagnifiedPointAboutTheCentre) {
    struct Case { point3 p; int32_t magnification; int32_t x, y; const char* what; };
    const Case cases[] = {
        {{100, 50, 1000}, 4096, 185, 88, "unit: perspect's point"},
        {{100, 50, 1000}, 8192, 211, 75, "twice: 51.2 and 25.6 truncate"},
        {{-100, -50, 1000}, 8192, 109, 125, "toward zero on the other side"},
        {{100, 50, 1000}, 2048, 172, 94, "a half"},
        {{100, 50, 1000}, 5793, 196, 82, "the square root of two: 36.2 and 18.1"},
        {{10, 20, -5}, 4096, 160 + 10240, 100 - 20480, "behind, unit: no division"},
        {{10, 20, -5}, 8192, 160 + 20480, 100 - 40960, "behind, twice: scaled beyond 16 bits"},
        {{200, -200, 1}, 4096, 160 - 14336, 100 - 14336, "wrapped at 16 bits, unit"},
        {{200, -200, 1}, 8192, 160 - 28672, 100 - 28672, "wrapped, twice: the wrapped point scaled"},
        {{200, -200, 1}, 2048, 160 - 7168, 100 - 7168, "wrapped, a half"},
    };
    for (const Case& c : cases) {
        magnification = c.magnification;
        int32_t x = -1, y = -1;
        EXPECT_EQ(perspect_magnified(c.p, x, y), c.p.z) << c.what;  // the depth, as perspect gives
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        POINT s = {-1, -1};
        perspect(c.p, s);
        magnification = kUnitMagnification;
        POINT unit = {-1, -1};
        perspect(c.p, unit);
        EXPECT_EQ(s.x, unit.x) << c.what;
        EXPECT_EQ(s.y, unit.y) << c.what;
        if (c.magnification == kUnitMagnification) {
            EXPECT_EQ(x, unit.x) << c.what;
            EXPECT_EQ(y, unit.y) << c.what;
        }
    }
}

TEST_F(ViewTest, FastPerspectIgnoresTheTranslation) {
    translate(0, 0, 1000);
    POINT s;
    EXPECT_EQ(fast_perspect({1, 1, 100}, s), 100);
    EXPECT_EQ(s.x, 162);
    EXPECT_EQ(s.y, 98);
    EXPECT_EQ(perspect({1, 1, 100}, s), 1100);
    EXPECT_EQ(s.x, 160);
    EXPECT_EQ(s.y, 100);
}

TEST_F(ViewTest, FastPerspectDepthKeepsItsLow16Bits) {
    matrix->m[8] = 4096;
    POINT s;
    EXPECT_EQ(fast_perspect({0, 0, 10000}, s), int16_t(40000 - 65536));
    EXPECT_EQ(s.x, 160);
    matrix->m[8] = 1024;
    EXPECT_EQ(fast_perspect({10, 20, -5}, s), -5);
    EXPECT_EQ(s.x, 10400);
    EXPECT_EQ(s.y, -20380);
}

TEST(GraphicsSetup, Graphics2FillsTheIdentityColourTable) {
    setup_graphics2();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(cols[i], i);
}

TEST(GraphicsSetup, Graphics3ResetsTheStackAndCentresTheView) {
    matrix_depth = 0;
    matrix = &matrix_stack[0];
    matrix_stack[0].m[4] = 7;
    matrix_stack[0].t[2] = 9;
    const int16_t sizes[][4] = {{321, 201, 160, 100}, {320, 200, 160, 100}, {1, 0, 0, 0},
                                {-3, -5, -1, -2}};
    for (auto [w, h, xc, yc] : sizes) {
        screen_width = w;
        screen_height = h;
        setup_graphics3();
        EXPECT_EQ(xcentre, xc) << w;
        EXPECT_EQ(ycentre, yc) << h;
    }
    EXPECT_EQ(matrix, &matrix_stack[0]);
    EXPECT_EQ(matrix_stack[0].m[4], 1024);
    EXPECT_EQ(matrix_stack[0].t[2], 0);
    screen_width = 320;
    screen_height = 200;
}

}  // namespace
