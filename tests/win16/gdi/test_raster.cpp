// SPDX-License-Identifier: MIT
// The pixel rules of the rasterizer, each pinned on a small picture.
#include "gdi_canvas.h"

#include <cstdlib>

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0);

struct Tools {  // a pen and a brush selected into a DC, put back and deleted at the end
    HDC dc;
    HPEN pen;
    HBRUSH brush;
    HGDIOBJ old_pen, old_brush;
    Tools(HDC d, HPEN p, HBRUSH b) : dc(d), pen(p), brush(b) {
        old_pen = SelectObject(dc, pen);
        old_brush = SelectObject(dc, brush);
    }
    ~Tools() {
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

TEST(LineTo, LeavesOutItsEndPoint) {
    Canvas c(6, 3);
    MoveTo(c.dc, 0, 0);
    EXPECT_TRUE(LineTo(c.dc, 5, 2));
    EXPECT_EQ(c.picture(), rows({"##....",
                                 "..##..",
                                 "....#."}));
    EXPECT_EQ(MoveTo(c.dc, 0, 0), DWORD(MAKELONG(5, 2)));  // the position moved to the end
}

TEST(LineTo, EveryOctantDrawsOnePixelPerMajorStepWithoutItsEnd) {
    struct Case { int16_t x, y; } ends[] = {
        {18, 13}, {13, 18}, {7, 18}, {2, 13}, {2, 7}, {7, 2}, {13, 2}, {18, 7},  // octants
        {18, 10}, {10, 18}, {2, 10}, {10, 2}, {17, 17}, {3, 17}, {3, 3}, {17, 3},  // axes, diagonals
        {11, 11}, {10, 10},
    };
    for (const Case& e : ends) {
        SCOPED_TRACE(testing::Message() << "to " << e.x << "," << e.y);
        Canvas c(21, 21);
        MoveTo(c.dc, 10, 10);
        LineTo(c.dc, e.x, e.y);
        int dx = std::abs(e.x - 10), dy = std::abs(e.y - 10);
        int black = 0;
        for (int16_t y = 0; y < 21; ++y)
            for (int16_t x = 0; x < 21; ++x) {
                if (GetPixel(c.dc, x, y) != kBlack) continue;
                ++black;
                // Every pixel drawn lies within the line's box, the end point never.
                EXPECT_TRUE(std::min<int>(10, e.x) <= x && x <= std::max<int>(10, e.x));
                EXPECT_TRUE(std::min<int>(10, e.y) <= y && y <= std::max<int>(10, e.y));
            }
        EXPECT_EQ(black, std::max(dx, dy));
        if (dx || dy) {
            EXPECT_EQ(GetPixel(c.dc, 10, 10), kBlack);
        }
        EXPECT_NE(GetPixel(c.dc, e.x, e.y), kBlack);
        // One pixel in each column (x-major) or row (y-major): no gaps, no doubled steps.
        for (int i = 0; i < std::max(dx, dy); ++i) {
            int n = 0;
            for (int j = 0; j < 21; ++j) {
                int16_t x = dx >= dy ? int16_t(10 + (e.x > 10 ? i : -i)) : int16_t(j);
                int16_t y = dx >= dy ? int16_t(j) : int16_t(10 + (e.y > 10 ? i : -i));
                n += GetPixel(c.dc, x, y) == kBlack;
            }
            EXPECT_EQ(n, 1) << "step " << i;
        }
    }
}

// A surface of many colours, so that an XOR that lands twice or not at all shows.
void pattern(Canvas& c) {
    for (int16_t y = 0; y < c.h; ++y)
        for (int16_t x = 0; x < c.w; ++x)
            SetPixel(c.dc, x, y, RGB(BYTE(x * 37 + y * 11), BYTE(x * 5 + y * 71), BYTE(x * y * 3)));
}

TEST(LineTo, ClosedXorOutlineTouchesEachPixelOnceAndErasesExactly) {
    struct Figure { const char* name; std::vector<POINT> pts; } figures[] = {
        {"square", {{4, 4}, {4, 12}, {12, 12}, {12, 4}}},
        {"triangle", {{2, 2}, {15, 6}, {5, 14}}},
        {"diamond", {{8, 1}, {15, 8}, {8, 15}, {1, 8}}},
    };
    for (const Figure& f : figures) {
        SCOPED_TRACE(f.name);
        Canvas c(17, 17);
        pattern(c);
        std::vector<COLORREF> before;
        for (int16_t y = 0; y < 17; ++y)
            for (int16_t x = 0; x < 17; ++x) before.push_back(GetPixel(c.dc, x, y));
        HGDIOBJ old_pen = SelectObject(c.dc, GetStockObject(WHITE_PEN));
        EXPECT_EQ(SetROP2(c.dc, R2_XORPEN), R2_COPYPEN);
        auto outline = [&] {
            MoveTo(c.dc, f.pts[0].x, f.pts[0].y);
            for (size_t i = 1; i <= f.pts.size(); ++i)
                LineTo(c.dc, f.pts[i % f.pts.size()].x, f.pts[i % f.pts.size()].y);
        };
        outline();
        if (std::string(f.name) == "square") {
            // XOR with white inverts: each outline pixel inverted once, nothing else touched.
            for (int16_t y = 0; y < 17; ++y)
                for (int16_t x = 0; x < 17; ++x) {
                    bool ring = (x == 4 || x == 12 || y == 4 || y == 12) && x >= 4 && x <= 12 &&
                                y >= 4 && y <= 12;
                    COLORREF b = before[size_t(y * 17 + x)];
                    EXPECT_EQ(GetPixel(c.dc, x, y), ring ? (~b & 0xFFFFFF) : b) << x << "," << y;
                }
        }
        outline();
        for (int16_t y = 0; y < 17; ++y)
            for (int16_t x = 0; x < 17; ++x)
                EXPECT_EQ(GetPixel(c.dc, x, y), before[size_t(y * 17 + x)]) << x << "," << y;
        SelectObject(c.dc, old_pen);
    }
}

TEST(SetROP2, MixesThePenIntoTheSurface) {
    const COLORREF ground = RGB(0x12, 0x34, 0x56), pen = RGB(0xF0, 0x0F, 0xAA);
    struct Case { int16_t rop; COLORREF want; } cases[] = {
        {R2_COPYPEN, pen},
        {R2_XORPEN, RGB(0x12 ^ 0xF0, 0x34 ^ 0x0F, 0x56 ^ 0xAA)},
        {R2_NOT, RGB(0xED, 0xCB, 0xA9)},
        {R2_BLACK, RGB(0, 0, 0)},
        {R2_WHITE, RGB(255, 255, 255)},
        {R2_NOP, ground},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rop);
        Canvas c(4, 1, ground);
        Tools t(c.dc, CreatePen(PS_SOLID, 1, pen), CreateSolidBrush(pen));
        EXPECT_EQ(SetROP2(c.dc, k.rop), R2_COPYPEN);
        EXPECT_EQ(SetROP2(c.dc, k.rop), k.rop);  // kept
        MoveTo(c.dc, 0, 0);
        LineTo(c.dc, 3, 0);
        EXPECT_EQ(GetPixel(c.dc, 0, 0), k.want);
        EXPECT_EQ(GetPixel(c.dc, 2, 0), k.want);
        EXPECT_EQ(GetPixel(c.dc, 3, 0), ground);
    }
    Canvas c(1, 1);
    EXPECT_EQ(SetROP2(c.dc, 4), 0);  // a mix this layer does not draw is refused
    EXPECT_EQ(SetROP2(c.dc, R2_COPYPEN), R2_COPYPEN);
}

TEST(Polygon, TwoByTwoSquareFillsItsInsideAndOutlinesItsCorners) {
    const POINT sq[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    struct Case { const char* name; bool pen, brush; std::string want; } cases[] = {
        {"fill and outline", true, true, rows({".....", ".rrr.", ".r#r.", ".rrr.", "....."})},
        {"fill only", false, true, rows({".....", ".##..", ".##..", ".....", "....."})},
        {"outline only", true, false, rows({".....", ".rrr.", ".r.r.", ".rrr.", "....."})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(5, 5);
        HPEN pen = k.pen ? CreatePen(PS_SOLID, 1, kRed) : CreatePen(PS_NULL, 1, kRed);
        HBRUSH brush = CreateSolidBrush(kBlack);
        HGDIOBJ old_brush = 0;
        Tools t(c.dc, pen, brush);
        if (!k.brush) old_brush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
        EXPECT_TRUE(Polygon(c.dc, sq, 4));
        EXPECT_EQ(c.picture(), k.want);
        if (old_brush) SelectObject(c.dc, old_brush);
    }
}

TEST(Polygon, TriangleFillsPixelCentresInsideLeftAndTopEdgesIn) {
    const POINT tri[] = {{1, 1}, {7, 1}, {1, 7}};
    Canvas c(9, 9);
    {
        Tools t(c.dc, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(kBlack));
        Polygon(c.dc, tri, 3);
    }
    EXPECT_EQ(c.picture(), rows({".........",
                                 ".#####...",
                                 ".####....",
                                 ".###.....",
                                 ".##......",
                                 ".#.......",
                                 ".........",
                                 ".........",
                                 "........."}));
    c.clear(RGB(255, 255, 255));
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlack));
        Polygon(c.dc, tri, 3);
    }
    EXPECT_EQ(c.picture(), rows({".........",
                                 ".rrrrrrr.",
                                 ".r###.r..",
                                 ".r##.r...",
                                 ".r#.r....",
                                 ".r.r.....",
                                 ".rr......",
                                 ".r.......",
                                 "........."}));
}

TEST(Polygon, SelfCrossingFigureUsesTheAlternateRule) {
    // Two overlapping squares traced as one figure; their common part is crossed twice.
    const POINT fig[] = {{1, 1}, {5, 1}, {5, 5}, {3, 5}, {3, 3}, {7, 3}, {7, 7}, {1, 7}};
    Canvas c(9, 9);
    Tools t(c.dc, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(kBlack));
    Polygon(c.dc, fig, 8);
    EXPECT_EQ(c.picture(), rows({".........",
                                 ".####....",
                                 ".####....",
                                 ".##..##..",
                                 ".##..##..",
                                 ".######..",
                                 ".######..",
                                 ".........",
                                 "........."}));
}

TEST(Polygon, AdjacentCellsShareEdgesWithoutGapsOrOverlap) {
    // Terrain cells side by side: each pixel centre of their union belongs to exactly one.
    const POINT a[] = {{0, 0}, {5, 1}, {4, 6}, {1, 5}};
    const POINT b[] = {{5, 1}, {9, 0}, {9, 7}, {4, 6}};
    const POINT both[] = {{0, 0}, {5, 1}, {9, 0}, {9, 7}, {4, 6}, {1, 5}};
    Canvas c(10, 8), u(10, 8);
    HGDIOBJ old_pen = SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(u.dc, GetStockObject(NULL_PEN));
    SetROP2(c.dc, R2_XORPEN);
    HBRUSH one = CreateSolidBrush(RGB(1, 0, 0)), two = CreateSolidBrush(RGB(2, 0, 0));
    HGDIOBJ old_brush = SelectObject(c.dc, one);
    Polygon(c.dc, a, 4);
    SelectObject(c.dc, two);
    Polygon(c.dc, b, 4);
    SelectObject(u.dc, GetStockObject(BLACK_BRUSH));
    Polygon(u.dc, both, 6);
    int covered = 0;
    for (int16_t y = 0; y < 8; ++y)
        for (int16_t x = 0; x < 10; ++x) {
            COLORREF p = GetPixel(c.dc, x, y);
            EXPECT_NE(p, RGB(252, 255, 255)) << "in both at " << x << "," << y;
            bool in_union = GetPixel(u.dc, x, y) == kBlack;
            EXPECT_EQ(p != RGB(255, 255, 255), in_union) << x << "," << y;
            covered += in_union;
        }
    EXPECT_GT(covered, 40);
    SelectObject(c.dc, old_brush);
    SelectObject(c.dc, old_pen);
    DeleteObject(one);
    DeleteObject(two);
}

TEST(Polygon, TinyFiguresByTheSurfacesAndTheClipsEdgeAreTheSameFigures) {
    // A figure of a pixel or two drawn where its 3 x 3 box would run past the surface's last
    // column and row, or past a clip region, has the pixels it has in the open, and nothing
    // beyond the clip changes.
    struct Case { POINT p[4]; int n; } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}}, 3},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4},
        {{{0, 1}, {1, 0}, {1, 1}}, 3},
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 4},
        {{{0, 0}, {2, 0}, {1, 1}}, 3},
        {{{0, 0}, {1, 0}, {0, 2}}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n * 100 + k.p[1].x * 10 + k.p[2].y);
        auto draw = [&](Canvas& c, int16_t at, HRGN clip) {
            POINT moved[4];
            for (int i = 0; i < k.n; ++i)
                moved[i] = POINT{int16_t(k.p[i].x + at), int16_t(k.p[i].y + at)};
            if (clip) SelectClipRgn(c.dc, clip);
            Tools t(c.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlack));
            Polygon(c.dc, moved, int16_t(k.n));
        };
        Canvas open(8, 8), corner(4, 4), clipped(8, 8);
        draw(open, 2, 0);
        // At the corner of a 4 x 4 surface the figure's box reaches up to column and row 4.
        draw(corner, 2, 0);
        HRGN clip = CreateRectRgn(0, 0, 4, 4);
        draw(clipped, 2, clip);
        SelectClipRgn(clipped.dc, 0);  // GetPixel reads only within the clip
        DeleteObject(clip);
        for (int16_t y = 0; y < 8; ++y)
            for (int16_t x = 0; x < 8; ++x) {
                const bool inside = x < 4 && y < 4;
                if (inside) {
                    EXPECT_EQ(GetPixel(corner.dc, x, y), GetPixel(open.dc, x, y)) << x << "," << y;
                }
                EXPECT_EQ(GetPixel(clipped.dc, x, y),
                          inside ? GetPixel(open.dc, x, y) : RGB(255, 255, 255))
                    << x << "," << y;
            }
    }
}

TEST(Polygon, RefusesTooFewPointsAndNull) {
    Canvas c(4, 4);
    const POINT p[] = {{0, 0}, {3, 0}};
    EXPECT_FALSE(Polygon(c.dc, p, 1));
    EXPECT_FALSE(Polygon(c.dc, nullptr, 3));
    EXPECT_EQ(c.picture(), rows({"....", "....", "....", "...."}));
}

TEST(FillRect, CoversLeftAndTopEdgesOnly) {
    Canvas c(7, 8);
    HBRUSH b = CreateSolidBrush(kBlack);
    RECT r{2, 3, 5, 7};
    EXPECT_TRUE(FillRect(c.dc, &r, b));
    RECT inverted{5, 3, 2, 7};  // covers nothing
    FillRect(c.dc, &inverted, b);
    SetROP2(c.dc, R2_XORPEN);  // FillRect copies whatever the mix
    RECT again{2, 3, 3, 4};
    FillRect(c.dc, &again, b);
    EXPECT_EQ(c.picture(), rows({".......", ".......", ".......", "..###..", "..###..",
                                 "..###..", "..###..", "......."}));
    EXPECT_FALSE(FillRect(c.dc, nullptr, b));
    DeleteObject(b);
}

// The focus frame inverts every other pixel of the rectangle's edge (those where x + y is
// even), its right and bottom edges inside as FillRect's; a second one removes it, and the
// clip holds.
TEST(DrawFocusRect, InvertsEveryOtherEdgePixelAndASecondErases) {
    Canvas c(7, 6);
    HBRUSH black = CreateSolidBrush(kBlack);
    RECT dark{0, 4, 7, 6};
    FillRect(c.dc, &dark, black);
    RECT r{0, 0, 7, 6};
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.picture(), rows({"#.#.#.#", ".......", "#.....#", ".......", ".#####.", "#.#.#.#"}));
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.picture(), rows({".......", ".......", ".......", ".......", "#######", "#######"}));
    HRGN rgn = CreateRectRgn(0, 0, 3, 6);
    SelectClipRgn(c.dc, rgn);
    DeleteObject(rgn);
    DrawFocusRect(c.dc, &r);
    DrawFocusRect(c.dc, nullptr);
    SelectClipRgn(c.dc, 0);
    EXPECT_EQ(c.picture(), rows({"#.#....", ".......", "#......", ".......", ".######", "#.#####"}));
    DeleteObject(black);
}

TEST(Clip, RegionLimitsEveryCallAndIsCopied) {
    Canvas c(10, 8);
    HRGN rgn = CreateRectRgn(2, 2, 7, 5);
    EXPECT_EQ(SelectClipRgn(c.dc, rgn), SIMPLEREGION);
    EXPECT_TRUE(DeleteObject(rgn));  // the DC keeps its own copy
    HBRUSH black = CreateSolidBrush(kBlack);
    RECT all{-100, -100, 100, 100};
    FillRect(c.dc, &all, black);
    EXPECT_EQ(GetPixel(c.dc, 1, 1), 0xFFFFFFFFu);  // outside the clip
    EXPECT_EQ(SetPixel(c.dc, 1, 1, kRed), 0xFFFFFFFFu);
    EXPECT_EQ(SelectClipRgn(c.dc, 0), SIMPLEREGION);
    EXPECT_EQ(c.picture(), rows({"..........", "..........", "..#####...", "..#####...",
                                 "..#####...", "..........", "..........", ".........."}));

    c.clear(RGB(255, 255, 255));
    HRGN r2 = CreateRectRgn(3, 1, 6, 7);
    SelectObject(c.dc, r2);  // selecting a region sets the clip too
    DeleteObject(r2);
    Tools t(c.dc, CreatePen(PS_SOLID, 1, kRed), black);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 10, 1);
    const POINT tri[] = {{-50, 3}, {60, 3}, {5, 40}};
    Polygon(c.dc, tri, 3);
    SelectClipRgn(c.dc, 0);
    EXPECT_EQ(c.picture(), rows({"..........", "...rrr....", "..........", "...rrr....",
                                 "...###....", "...###....", "...###....", ".........."}));
}

TEST(Clip, BitmapBoundsLimitFarCoordinates) {
    Canvas c(6, 4);
    Tools t(c.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlack));
    const POINT big[] = {{-32000, -32000}, {32000, -32000}, {32000, 2}, {-32000, 2}};
    Polygon(c.dc, big, 4);
    MoveTo(c.dc, -32768, 3);
    LineTo(c.dc, 32767, 3);
    EXPECT_EQ(c.picture(), rows({"######", "######", "rrrrrr", "rrrrrr"}));
    EXPECT_EQ(GetPixel(c.dc, 6, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(c.dc, -1, 0), 0xFFFFFFFFu);
}

TEST(Clip, EmptyRegionDrawsNothing) {
    Canvas c(4, 4);
    HRGN rgn = CreateRectRgn(2, 2, 2, 4);
    EXPECT_EQ(SelectClipRgn(c.dc, rgn), NULLREGION);
    DeleteObject(rgn);
    c.clear(kBlack);
    EXPECT_EQ(GetPixel(c.dc, 2, 2), 0xFFFFFFFFu);  // nothing can be read either
    SelectClipRgn(c.dc, 0);
    EXPECT_EQ(c.picture(), rows({"....", "....", "....", "...."}));
}

}  // namespace
