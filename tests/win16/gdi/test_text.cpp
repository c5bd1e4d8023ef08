// SPDX-License-Identifier: MIT
// TextOut's cell, colours and trace, GetTextExtent and GetTextMetrics. The font's own glyphs
// are not pinned here; what GDI adds to them is.
#include "core.h"
#include "gdi/font.h"
#include "gdi_canvas.h"
#include "test_support.h"

#include <cstdlib>

namespace {

const std::string& trace_path = qt::own_trace();

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

TEST(TextOut, OpaqueModePaintsTheWholeCellInTheBackgroundColour) {
    // With text and background of one colour, the cell shows alone, whatever the glyphs.
    Canvas c(80, 30);
    SetBkColor(c.dc, kRed);
    SetTextColor(c.dc, kRed);
    ASSERT_TRUE(TextOut(c.dc, 3, 4, "Hi there", 8));
    int w = w16::text_width("Hi there", 8), h = w16::font_height();
    ASSERT_GT(w, 0);
    ASSERT_LT(3 + w, 80);
    ASSERT_LT(4 + h, 30);
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "Hi there", 8)), w);
    EXPECT_EQ(HIWORD(GetTextExtent(c.dc, "Hi there", 8)), h);
    for (int16_t y = 0; y < 30; ++y)
        for (int16_t x = 0; x < 80; ++x) {
            bool in = x >= 3 && x < 3 + w && y >= 4 && y < 4 + h;
            EXPECT_EQ(GetPixel(c.dc, x, y), in ? kRed : kWhite) << x << "," << y;
        }
}

TEST(TextOut, GlyphsTakeTheTextColourAndTransparentModeKeepsTheGround) {
    Canvas c(60, 24);
    SetTextColor(c.dc, kBlue);
    SetBkColor(c.dc, kRed);
    EXPECT_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);
    TextOut(c.dc, 2, 2, "Ab", 2);
    int blue = 0;
    for (int16_t y = 0; y < 24; ++y)
        for (int16_t x = 0; x < 60; ++x) {
            COLORREF p = GetPixel(c.dc, x, y);
            EXPECT_TRUE(p == kWhite || p == kBlue) << x << "," << y;
            blue += p == kBlue;
        }
    EXPECT_GT(blue, 0);
    // Opaque again, the same text is blue on a red cell.
    SetBkMode(c.dc, OPAQUE);
    TextOut(c.dc, 2, 2, "Ab", 2);
    EXPECT_EQ(GetPixel(c.dc, 2, 2 + w16::font_height() - 1), kRed);
    EXPECT_EQ(SetBkMode(c.dc, 7), 0);  // neither mode
}

TEST(TextOut, ClipsTheCellAndTakesEmptyText) {
    Canvas c(10, 10);
    SetBkColor(c.dc, kRed);
    SetTextColor(c.dc, kRed);
    HRGN rgn = CreateRectRgn(0, 0, 4, 3);
    SelectClipRgn(c.dc, rgn);
    DeleteObject(rgn);
    TextOut(c.dc, 2, 1, "MMMM", 4);
    SelectClipRgn(c.dc, 0);
    EXPECT_EQ(c.picture(), rows({"..........", "..rr......", "..rr......", "..........",
                                 "..........", "..........", "..........", "..........",
                                 "..........", ".........."}));
    EXPECT_TRUE(TextOut(c.dc, 0, 0, "", 0));
    EXPECT_FALSE(TextOut(c.dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOut(c.dc, 0, 0, "abc", -1));
    EXPECT_EQ(GetTextExtent(c.dc, "abc", -1), DWORD(0));
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "", 0)), 0);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), kWhite);
}

TEST(TextOut, TracesTheCallWithItsDcsKind) {
    Canvas c(20, 20);
    TextOut(c.dc, 3, -4, "x = 12 Km  ", 11);
    std::string trace = qt::read_file(trace_path);
    EXPECT_NE(trace.find("TextOut\tmemory\t3\t-4\tx = 12 Km  \n"), std::string::npos) << trace;
}

TEST(GetTextMetrics, ReportsTheFontsMetrics) {
    Canvas c(2, 2);
    TEXTMETRIC tm{}, want{};
    w16::font_metrics(&want);
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, want.tmHeight);
    EXPECT_EQ(tm.tmAveCharWidth, want.tmAveCharWidth);
    EXPECT_EQ(tm.tmHeight, w16::font_height());
    EXPECT_FALSE(GetTextMetrics(c.dc, nullptr));
}

}  // namespace
