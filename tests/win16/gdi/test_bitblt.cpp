// SPDX-License-Identifier: MIT
// BitBlt: plain copies between memory and window DCs, clipping, and the monochrome bitmap.
#include "core.h"
#include "gdi_canvas.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);

void paint(Canvas& c, const char* const* lines) {
    for (int16_t y = 0; y < c.h; ++y)
        for (int16_t x = 0; x < c.w; ++x) {
            char ch = lines[y][x];
            SetPixel(c.dc, x, y, ch == '#' ? kBlack : ch == 'r' ? kRed : ch == 'b' ? kBlue
                                                                           : RGB(255, 255, 255));
        }
}

TEST(BitBlt, CopiesFromMemoryToWindowAndBack) {
    Canvas src(4, 3);
    const char* pic[] = {"r#b.", "#rb.", "bb##"};
    paint(src, pic);
    w16::Surface win;
    win.resize(10, 8, 0xFFFFFF);
    HDC wdc = w16::dc_for_surface(&win, POINT{2, 1}, RECT{0, 0, 10, 8}, "");
    EXPECT_TRUE(BitBlt(wdc, 1, 2, 4, 3, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(Canvas::picture_of(wdc, 7, 6), rows({".......", ".......", ".r#b...", ".#rb...",
                                                   ".bb##..", "......."}));
    EXPECT_EQ(win.px[size_t(3 * 10 + 3)], 0xFF0000u);  // client (1, 2) is surface (3, 3)

    Canvas back(3, 2);
    EXPECT_TRUE(BitBlt(back.dc, 0, 0, 3, 2, wdc, 1, 3, SRCCOPY));
    EXPECT_EQ(back.picture(), rows({"#rb", "bb#"}));
    w16::dc_free(wdc);
}

TEST(BitBlt, ClipsToTheDestinationAndTheSourceBitmap) {
    Canvas src(3, 3, kRed);
    Canvas dst(6, 5);
    HRGN rgn = CreateRectRgn(0, 0, 6, 4);
    SelectClipRgn(dst.dc, rgn);
    DeleteObject(rgn);
    // Asked for 5x5 from (1, 1): only 2x2 of source exists there; the rest stays as it was.
    EXPECT_TRUE(BitBlt(dst.dc, 3, 2, 5, 5, src.dc, 1, 1, SRCCOPY));
    SelectClipRgn(dst.dc, 0);
    EXPECT_EQ(dst.picture(), rows({"......", "......", "...rr.", "...rr.", "......"}));
    dst.clear(RGB(255, 255, 255));
    EXPECT_TRUE(BitBlt(dst.dc, -1, -1, 3, 3, src.dc, 0, 0, SRCCOPY));  // off the top-left
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, -1, -1, SRCCOPY));   // source off its edge
    EXPECT_EQ(dst.picture(), rows({"rr....", "rr....", "......", "......", "......"}));
    // A clip region on the source does not limit the copy.
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(src.dc, none);
    DeleteObject(none);
    dst.clear(RGB(255, 255, 255));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), kRed);
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00EE0086));  // only SRCCOPY
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, -1, 1, src.dc, 0, 0, SRCCOPY));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
    Canvas c(5, 5);
    const char* pic[] = {"r#b..", "#rb..", "bb#..", ".....", "....."};
    paint(c, pic);
    EXPECT_TRUE(BitBlt(c.dc, 1, 1, 3, 3, c.dc, 0, 0, SRCCOPY));  // down and right
    EXPECT_EQ(c.picture(), rows({"r#b..", "#r#b.", "b#rb.", ".bb#.", "....."}));
    paint(c, pic);
    EXPECT_TRUE(BitBlt(c.dc, 0, 0, 3, 3, c.dc, 1, 1, SRCCOPY));  // up and left
    EXPECT_EQ(c.picture(), rows({"rb...", "b#...", ".....", ".....", "....."}));
}

TEST(BitBlt, MonochromeBitmapMeetsColour) {
    // A memory DC holding only its 1x1 monochrome stock bitmap: its pixel is black, which a
    // copy to colour turns into the destination's text colour (white into its background).
    HDC mono = CreateCompatibleDC(0);
    Canvas dst(3, 1);
    SetTextColor(dst.dc, kBlue);
    SetBkColor(dst.dc, kRed);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 3, 1, mono, 0, 0, SRCCOPY));  // 1x1 of source exists
    EXPECT_EQ(dst.picture(), rows({"b.."}));
    SetPixel(mono, 0, 0, RGB(255, 255, 255));
    EXPECT_TRUE(BitBlt(dst.dc, 1, 0, 1, 1, mono, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.picture(), rows({"br."}));
    // Colour to monochrome: the source's background colour becomes white, all else black.
    SetBkColor(dst.dc, kBlue);
    EXPECT_TRUE(BitBlt(mono, 0, 0, 1, 1, dst.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(BitBlt(mono, 0, 0, 1, 1, dst.dc, 1, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mono, 0, 0), kBlack);
    EXPECT_TRUE(DeleteDC(mono));
}

}  // namespace
