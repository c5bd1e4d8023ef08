// SPDX-License-Identifier: MIT
// The cells of the ground view as they reach the drawing back-ends: order, corners, the
// coast split, the height bands, and the view turned by clicks.
#include "recording.h"

#include "ground.h"
#include "landscape.h"
#include "test_support.h"
#include "win16_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Points = std::vector<POINT>;

// Where the corners of cell (0, 0) land in the 332 x 274 window, in the cell's corner order
// (0,0), (0,1), (1,1), (1,0), worked out apart from the program: an n x n grid centred
// under the eye, one grid side (n * 500) in front of it and half a side above its highest
// sample (at least 15), tilted 30 degrees down, with a focal length of 256 pixels about
// (166, 137). For the 2 x 2 grid of zeros the eye is 515 above the grid and 1000 behind its
// centre, so corner (0,0) (x -500, z -500) lies at (-500, -515, 500) from the eye; tilted,
// that is height -196 and depth 690.5, on the screen (166 - 500 * 256 / 690.5,
// 137 + 196 * 256 / 690.5) = (-19.4, 209.7). The program's fixed-point sines and its
// divisions that round toward zero put some points a pixel from the exact value.
const Points kFlatCell = {{-19, 209}, {53, 125}, {166, 125}, {166, 209}};
// A 2 x 2 grid with one sample at 40, the others 0, by the corner raised (0 to 3).
const Points kRaisedCornerCell[4] = {
    {{-21, 205}, {54, 130}, {166, 130}, {166, 215}},
    {{-16, 215}, {52, 122}, {166, 130}, {166, 215}},
    {{-16, 215}, {54, 130}, {166, 122}, {166, 215}},
    {{-16, 215}, {54, 130}, {166, 130}, {166, 205}},
};
const Points kTwoRaisedCornersCell = {{-16, 215}, {52, 122}, {166, 122}, {166, 215}};
// The 3 x 3 grid 10, 20, ..., 90 (row j = 0 first): its four cells (i, j).
const Points kRisingCells[2][2] = {
    {{{67, 180}, {91, 129}, {166, 127}, {166, 178}}, {{166, 178}, {166, 127}, {241, 126}, {266, 177}}},
    {{{91, 129}, {106, 97}, {166, 96}, {166, 127}}, {{166, 127}, {166, 96}, {226, 95}, {241, 126}}},
};

// A hand-over file of an n x n grid, loaded into the model.
void load_grid(int n, const std::vector<int16_t>& heights) {
    qt::TempDir dir;
    qt::write_file(dir.file("~LANDEYE.TMP"), qt::handover_file(n, heights));
    ASSERT_EQ(load_terrain(dir.file("~LANDEYE.TMP").c_str()), 1);
}

class GroundCells : public ::testing::Test {
protected:
    static HWND window;

    static void SetUpTestSuite() {
        HINSTANCE inst = qt::start_headless(w16::program());
        qt::register_class(inst, "ground cells", DefWindowProc, HBRUSH(GetStockObject(WHITE_BRUSH)));
        window = CreateWindow("ground cells", "cells", WS_POPUP, 0, 0, 332, 274, 0, 0, inst, nullptr);
        setup_ground();
        make_palette("");
        create_client(window);
    }

    void SetUp() override {
        view_angles = angles3{0, 0, 0};
        zoom_reset(window);
        resize_client(window, 332, 274);
    }

    // Draws the whole view and returns what reached the back-ends.
    std::vector<Drawn> draw() {
        drawn.clear();
        redraw_needed = 1;
        HDC dc = CreateCompatibleDC(0);
        RECT r{0, 0, 332, 274};
        redraw_client(dc, r);
        DeleteDC(dc);
        return drawn;
    }
};
HWND GroundCells::window;

TEST_F(GroundCells, FlatSeaIsOneWaterQuadrilateral) {
    load_grid(2, {0, 0, 0, 0});
    auto d = draw();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FALSE(d[0].line);
    EXPECT_EQ(d[0].colour, 0);
    EXPECT_EQ(d[0].points, kFlatCell);
}

TEST_F(GroundCells, RowsRunFromFarToNearAndLeftToRight) {
    load_grid(3, {10, 20, 30, 40, 50, 60, 70, 80, 90});
    auto d = draw();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].points, kRisingCells[1][0]);
    EXPECT_EQ(d[1].points, kRisingCells[1][1]);
    EXPECT_EQ(d[2].points, kRisingCells[0][0]);
    EXPECT_EQ(d[3].points, kRisingCells[0][1]);
}

TEST_F(GroundCells, ACoastCornerSplitsTheCellIntoLandThenWater) {
    // Samples of the 2 x 2 grid by corner: 0 = (0,0), 1 = (0,1), 2 = (1,1), 3 = (1,0).
    const int sample_of_corner[4] = {0, 2, 3, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        std::vector<int16_t> h(4, 0);
        h[sample_of_corner[k]] = 40;
        load_grid(2, h);
        auto d = draw();
        const Points& c = kRaisedCornerCell[k];
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].points, (Points{c[(k + 3) % 4], c[k], c[(k + 1) % 4]}));
        EXPECT_EQ(d[0].colour, 5);  // mean 10 of the range 0 .. 40: a quarter up, band 1 + 4
        EXPECT_EQ(d[1].points, (Points{c[(k + 1) % 4], c[(k + 2) % 4], c[(k + 3) % 4]}));
        EXPECT_EQ(d[1].colour, 0);
    }
}

TEST_F(GroundCells, TwoRaisedCornersStayOneLandQuadrilateral) {
    load_grid(2, {0, 0, 40, 40});  // corners 0, 1, 2, 3 = 0, 40, 40, 0
    auto d = draw();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].points, kTwoRaisedCornersCell);
    EXPECT_EQ(d[0].colour, 9);  // mean 20, half of the range 0 .. 40: band 1 + 8
}

TEST_F(GroundCells, MeanHeightChoosesTheBand) {
    // Cell (0, 0) is flat at the mean; one far sample at 900 makes the range 0 to 900.
    const struct { int16_t mean; int16_t band; } cases[] = {
        {56, 1}, {57, 2}, {787, 14}, {788, 15}, {900, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mean);
        std::vector<int16_t> h(9, c.mean);
        h[8] = 900;
        load_grid(3, h);
        auto d = draw();
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(d[2].colour, c.band);
    }
}

TEST_F(GroundCells, APlateauAtTheTopIsCappedAtBandFifteen) {
    load_grid(2, {100, 100, 100, 100});
    auto d = draw();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].colour, 15);
}

TEST_F(GroundCells, MeanRoundsTowardMinusInfinity) {
    // Corners -1, -1, -1, -2 average -1.25: rounded down that is -2, band 8 of the range
    // -18 .. 15; truncated it would be -1, band 9.
    load_grid(3, {-1, -2, 0, -1, -1, 0, 0, 0, -18});
    auto d = draw();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[2].colour, 8);
}

TEST_F(GroundCells, NoTerrainBeyondOneSampleDrawsNothing) {
    load_grid(1, {500});
    EXPECT_TRUE(draw().empty());
}

TEST_F(GroundCells, ClicksBeyondTheQuarterLinesTurnTheView) {
    // 332 x 274: centre (166, 137), quarter lines at x 83 and 249, y 68 and 205.
    const struct { int16_t x, y; int pitch, yaw; } cases[] = {
        {10, 10, -1820, -1820}, {83, 68, 0, 0}, {250, 137, 0, 1820}, {249, 205, 0, 0},
        {166, 206, 1820, 0}, {82, 300, 1820, -1820},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        view_angles = angles3{0, 0, 0};
        redraw_needed = 0;
        mouse_down(window, c.x, c.y);
        EXPECT_EQ(view_angles.pitch, uint16_t(c.pitch));
        EXPECT_EQ(view_angles.yaw, uint16_t(c.yaw));
        EXPECT_EQ(view_angles.roll, 0);
    }
}

TEST_F(GroundCells, ThirtySixTurnsWrapToMinusSixteen) {
    for (int i = 0; i < 36; ++i) mouse_down(window, 300, 137);
    EXPECT_EQ(view_angles.yaw, 65520);
}

TEST_F(GroundCells, ResizingRecentresAndAsksForARedraw) {
    redraw_needed = 0;
    resize_client(window, 101, 80);
    EXPECT_EQ(xcentre, 50);
    EXPECT_EQ(ycentre, 40);
    EXPECT_EQ(screen_width, 101);
    EXPECT_EQ(redraw_needed, 1);
}

// The reach of everything drawn: the least and greatest x and y of the figures' points.
struct Reach { int left, right, top, bottom; };
Reach reach(const std::vector<Drawn>& d) {
    Reach r{INT16_MAX, INT16_MIN, INT16_MAX, INT16_MIN};
    for (const Drawn& f : d)
        for (const POINT& p : f.points) {
            r.left = std::min<int>(r.left, p.x);
            r.right = std::max<int>(r.right, p.x);
            r.top = std::min<int>(r.top, p.y);
            r.bottom = std::max<int>(r.bottom, p.y);
        }
    return r;
}

std::vector<int16_t> hill(int n) {
    std::vector<int16_t> h;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h.push_back(int16_t(i < n / 2 ? 0 : 60 * (i - n / 2) + 30 * (j % 5)));
    return h;
}

// Fitted, the whole picture lies inside the client area but for a margin of a twentieth of
// its smaller side (at least 4 pixels), and comes to that margin on its nearest side: at any
// size of the window and however the view is turned, each redraw fitting afresh, within the
// zoom's range.
TEST_F(GroundCells, AFittedPictureFillsTheWindowAtAnySizeAndTurn) {
    load_grid(16, hill(16));
    zoom_fit(window);
    const struct { int16_t w, h; } sizes[] = {{332, 274}, {1600, 981}, {200, 500}, {900, 300}};
    const angles3 turns[] = {{0, 0, 0}, {0, 3 * 1820, 0}, {uint16_t(-2 * 1820), uint16_t(-1820), 0}, {1820, 0, 0}};
    for (const auto& size : sizes)
        for (const angles3& turn : turns) {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " pitch " << turn.pitch << " yaw " << turn.yaw);
            resize_client(window, size.w, size.h);
            view_angles = turn;
            const Reach r = reach(draw());
            const int m = std::max(4, std::min<int>(size.w, size.h) / 20);
            const int nearest = std::min({r.left - m, size.w - 1 - m - r.right, r.top - m, size.h - 1 - m - r.bottom});
            if (magnification == kUnitMagnification / 2) {
                EXPECT_LT(nearest, 0);  // too big even at the least zoom, which it is held to
                continue;
            }
            EXPECT_GE(r.left, m - 1);
            EXPECT_LE(r.right, size.w - m);
            EXPECT_GE(r.top, m - 1);
            EXPECT_LE(r.bottom, size.h - m);
            EXPECT_LE(nearest, 2) << r.left << " " << r.right << " " << r.top << " " << r.bottom;
        }
}

// A reload keeps the picture fitted; a step goes on from the fitted zoom to the next step
// beyond it and ends the fit, and so does the reset, which gives the unzoomed picture.
TEST_F(GroundCells, AZoomStepOrTheResetEndsTheFit) {
    load_grid(16, hill(16));
    const std::vector<Drawn> unzoomed = draw();
    zoom_fit(window);
    draw();
    const int32_t fitted = magnification;
    EXPECT_NE(fitted, kUnitMagnification);
    load_grid(8, hill(8));
    draw();
    EXPECT_NE(magnification, fitted);  // fitted to the new terrain
    load_grid(16, hill(16));
    draw();
    EXPECT_EQ(magnification, fitted);

    const double at = 4 * std::log2(double(fitted) / kUnitMagnification);
    for (int steps : {1, -1, 2}) {
        SCOPED_TRACE(steps);
        zoom_fit(window);
        draw();
        zoom_by(window, int16_t(steps));
        const int expected = steps > 0 ? int(std::floor(at)) + steps : int(std::ceil(at)) + steps;
        EXPECT_EQ(magnification, int32_t(std::lround(std::exp2(expected / 4.0) * kUnitMagnification)));
        const int32_t stepped = magnification;
        resize_client(window, 800, 600);
        draw();
        EXPECT_EQ(magnification, stepped);  // no longer fitted
        resize_client(window, 332, 274);
    }
    zoom_fit(window);
    draw();
    zoom_reset(window);
    EXPECT_EQ(magnification, kUnitMagnification);
    resize_client(window, 800, 600);
    draw();
    EXPECT_EQ(magnification, kUnitMagnification);
    resize_client(window, 332, 274);
    const std::vector<Drawn> reset = draw();
    ASSERT_EQ(reset.size(), unzoomed.size());
    for (size_t k = 0; k < reset.size(); ++k) EXPECT_EQ(reset[k].points, unzoomed[k].points) << k;
}

}  // namespace
