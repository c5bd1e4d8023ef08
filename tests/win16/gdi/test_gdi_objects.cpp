// SPDX-License-Identifier: MIT
// Device contexts and drawing objects: defaults, selection, lifetimes, checked handles.
#include "core.h"
#include "gdi_canvas.h"

#include <vector>

namespace {

TEST(DeviceContext, NewMemoryDcHasTheDefaultState) {
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0);
    // The first object selected over each default returns that default.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    HPALETTE pal = SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    EXPECT_EQ(pal, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SetBkColor(dc, 0), RGB(255, 255, 255));
    EXPECT_EQ(SetTextColor(dc, 0), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetROP2(dc, R2_COPYPEN), R2_COPYPEN);
    EXPECT_EQ(MoveTo(dc, 4, 5), DWORD(0));
    // The stock bitmap held first is 1x1 and monochrome: black, and colours become black or
    // white in it.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(250, 240, 200)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(200, 20, 20)), RGB(0, 0, 0));
    HBITMAP bm = CreateCompatibleBitmap(dc, 3, 2);
    HBITMAP stock_bm = SelectObject(dc, bm);
    EXPECT_NE(stock_bm, 0);
    EXPECT_FALSE(DeleteObject(stock_bm));  // the stock bitmap is never deleted
    // A compatible bitmap is 32-bit even when made from a DC holding the monochrome one.
    EXPECT_EQ(SetPixel(dc, 2, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(dc, stock_bm), bm);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(DeviceContext, SelectObjectReturnsThePreviousObjectOfEachKind) {
    Canvas c(4, 4);
    HPEN p1 = CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), p2 = CreatePen(PS_NULL, 1, 0);
    HBRUSH b1 = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ p0 = SelectObject(c.dc, p1);
    EXPECT_EQ(SelectObject(c.dc, p2), p1);
    EXPECT_EQ(SelectObject(c.dc, p1), p2);
    HGDIOBJ b0 = SelectObject(c.dc, b1);
    EXPECT_EQ(SelectObject(c.dc, b0), b1);
    EXPECT_EQ(SelectObject(c.dc, p0), p1);
    HPALETTE pal = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectObject(c.dc, pal), 0);  // palettes go through SelectPalette
    for (HGDIOBJ h : {p1, p2, b1}) EXPECT_TRUE(DeleteObject(h));
}

TEST(Lifetime, StockObjectsAreNeverDeleted) {
    const int16_t stock[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH,
                             NULL_BRUSH,  WHITE_PEN,    BLACK_PEN,  NULL_PEN,     SYSTEM_FONT,
                             DEFAULT_PALETTE};
    for (int16_t which : stock) {
        SCOPED_TRACE(which);
        HGDIOBJ h = GetStockObject(which);
        ASSERT_NE(h, 0);
        EXPECT_EQ(GetStockObject(which), h);  // the same object every time
        EXPECT_FALSE(DeleteObject(h));
        EXPECT_EQ(GetStockObject(which), h);
    }
    EXPECT_EQ(GetStockObject(9), 0);
    EXPECT_EQ(GetStockObject(-1), 0);
    EXPECT_EQ(GetStockObject(200), 0);
    // Still usable after the refused deletions.
    Canvas c(2, 1);
    RECT r{0, 0, 2, 1};
    FillRect(c.dc, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(128, 128, 128));
    FillRect(c.dc, &r, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(192, 192, 192));
    FillRect(c.dc, &r, HBRUSH(GetStockObject(DKGRAY_BRUSH)));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(64, 64, 64));
    FillRect(c.dc, &r, HBRUSH(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(64, 64, 64));
}

TEST(Lifetime, SelectedObjectsAreNotDeletedUntilLetGo) {
    Canvas c(3, 3), d(3, 3);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old_pen = SelectObject(c.dc, pen);
    SelectObject(d.dc, pen);  // held by two DCs
    HGDIOBJ old_brush = SelectObject(c.dc, brush);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(c.dc, old_pen);
    EXPECT_FALSE(DeleteObject(pen));  // d still holds it
    MoveTo(d.dc, 0, 1);
    LineTo(d.dc, 3, 1);
    EXPECT_EQ(d.picture(), rows({"...", "rrr", "..."}));
    SelectObject(d.dc, old_pen);
    EXPECT_TRUE(DeleteObject(pen));
    SelectObject(c.dc, old_brush);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));  // stale now
}

TEST(Lifetime, DeletingADcLetsGoOfWhatItHeld) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateCompatibleBitmap(dc, 2, 2);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HPALETTE pal = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE mine = CreatePalette(&lp);
    SelectObject(dc, bm);
    SelectObject(dc, pen);
    SelectPalette(dc, mine, FALSE);
    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_FALSE(DeleteObject(mine));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));  // stale
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(mine));
    EXPECT_FALSE(DeleteObject(pal));
}

TEST(Bitmap, SizesAreCheckedBeforeAllocating) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);  // a minimised client area asks this
    ASSERT_NE(empty, 0);
    HGDIOBJ old = SelectObject(dc, empty);
    RECT r{0, 0, 5, 5};
    EXPECT_TRUE(FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFFFu);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(empty));
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 4), 0);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 32767, 32767), 0);
    HBITMAP fresh = CreateCompatibleBitmap(dc, 2, 2);
    SelectObject(dc, fresh);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));  // starts black
    SelectObject(dc, old);
    DeleteObject(fresh);
    DeleteDC(dc);
}

TEST(Lifetime, ABitmapIsHeldByOneDcAtATime) {
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HBITMAP bm = CreateCompatibleBitmap(a, 2, 2);
    HGDIOBJ old = SelectObject(a, bm);
    EXPECT_NE(old, 0);
    EXPECT_EQ(SelectObject(a, bm), bm);  // again into the same DC: no change
    EXPECT_EQ(SelectObject(b, bm), 0);
    SelectObject(a, old);
    EXPECT_NE(SelectObject(b, bm), 0);
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteObject(bm));
}

TEST(Handles, StaleForeignAndNullHandlesFailWithoutHarm) {
    HPEN stale_pen = CreatePen(PS_SOLID, 1, 0);
    DeleteObject(stale_pen);
    HDC stale_dc = CreateCompatibleDC(0);
    DeleteDC(stale_dc);
    HBRUSH brush = CreateSolidBrush(0);
    HRGN rgn = CreateRectRgn(0, 0, 1, 1);
    POINT pts[] = {{0, 0}, {1, 0}, {0, 1}};
    RECT r{0, 0, 1, 1};
    TEXTMETRIC tm;
    PALETTEENTRY pe;
    for (HDC dc : {HDC(0), stale_dc, HDC(brush), HDC(0xFFFF), HDC(0xFFFE)}) {
        SCOPED_TRACE(dc);
        EXPECT_EQ(SelectObject(dc, brush), 0);
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(CreateCompatibleDC(dc == 0 ? stale_dc : dc), 0);
        EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), 0);
        EXPECT_EQ(SelectClipRgn(dc, rgn), ERROR_REGION);
        EXPECT_EQ(SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE), 0);
        EXPECT_EQ(RealizePalette(dc), 0);
        EXPECT_EQ(MoveTo(dc, 1, 1), DWORD(0));
        EXPECT_FALSE(LineTo(dc, 2, 2));
        EXPECT_FALSE(Polygon(dc, pts, 3));
        EXPECT_FALSE(FillRect(dc, &r, brush));
        EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
        EXPECT_EQ(GetTextExtent(dc, "x", 1), DWORD(0));
        EXPECT_FALSE(GetTextMetrics(dc, &tm));
        EXPECT_EQ(SetBkColor(dc, 0), 0xFFFFFFFFu);
        EXPECT_EQ(SetTextColor(dc, 0), 0xFFFFFFFFu);
        EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
        EXPECT_EQ(SetROP2(dc, R2_XORPEN), 0);
        EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(SetPixel(dc, 0, 0, 0), 0xFFFFFFFFu);
    }
    Canvas c(2, 2);
    for (HGDIOBJ obj : {HGDIOBJ(0), HGDIOBJ(stale_pen), HGDIOBJ(c.dc), HGDIOBJ(0xFFFF)}) {
        SCOPED_TRACE(obj);
        EXPECT_EQ(SelectObject(c.dc, obj), 0);
        EXPECT_FALSE(DeleteObject(obj));
        EXPECT_FALSE(FillRect(c.dc, &r, HBRUSH(obj)));
        EXPECT_EQ(SelectClipRgn(c.dc, HRGN(obj == 0 ? stale_pen : obj)), ERROR_REGION);
        EXPECT_EQ(SelectPalette(c.dc, HPALETTE(obj), FALSE), 0);
        EXPECT_EQ(GetPaletteEntries(HPALETTE(obj), 0, 1, &pe), 0);
    }
    EXPECT_FALSE(BitBlt(c.dc, 0, 0, 1, 1, stale_dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(stale_dc, 0, 0, 1, 1, c.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(c.picture(), rows({"..", ".."}));
    EXPECT_EQ(CreatePen(3, 1, 0), 0);  // dashed pens do not exist here
    EXPECT_EQ(CreatePen(PS_SOLID, 2, 0), 0);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(rgn));
}

TEST(WindowDc, DrawsAtTheClientOriginInsideUsersClip) {
    w16::Surface s;
    s.resize(12, 10, 0xFFFFFF);
    HDC dc = w16::dc_for_surface(&s, POINT{3, 2}, RECT{1, 1, 10, 8}, "");
    ASSERT_NE(dc, 0);
    RECT all{-5, -5, 50, 50};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Canvas::picture_of(dc, 7, 6), rows({"#######", "#######", "#######", "#######",
                                                  "#######", "#######"}));
    EXPECT_EQ(GetPixel(dc, 7, 0), 0xFFFFFFFFu);  // surface x 10: outside USER's clip
    EXPECT_EQ(GetPixel(dc, -3, 0), 0xFFFFFFFFu);  // surface x 0
    EXPECT_EQ(GetPixel(dc, -2, -1), RGB(0, 0, 0));  // surface (1, 1), the clip's corner
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            bool in = x >= 1 && x < 10 && y >= 1 && y < 8;
            EXPECT_EQ(s.px[size_t(y * 12 + x)], in ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    // A clip region is in client coordinates and narrows USER's clip.
    HRGN rgn = CreateRectRgn(5, 0, 20, 20);
    SelectClipRgn(dc, rgn);
    DeleteObject(rgn);
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(s.px[size_t(3 * 12 + 7)], 0u);
    EXPECT_EQ(s.px[size_t(3 * 12 + 8)], 0xFFFFFFu);
    EXPECT_EQ(s.px[size_t(3 * 12 + 10)], 0xFFFFFFu);
    // Bitmaps are for memory DCs, and window DCs are USER's to free.
    HBITMAP bm = CreateCompatibleBitmap(dc, 2, 2);
    EXPECT_EQ(SelectObject(dc, bm), 0);
    EXPECT_FALSE(DeleteDC(dc));

    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    SelectObject(dc, pen);
    w16::dc_free(dc);
    EXPECT_FALSE(LineTo(dc, 1, 1));
    EXPECT_TRUE(DeleteObject(pen));  // freeing the DC let go of it
    EXPECT_TRUE(DeleteObject(bm));
}

// A DC keeps where it draws and its pen's colour from one figure to the next; each change of
// what it holds must show in the next figure.
TEST(DeviceContext, EachFigureFollowsWhatTheDcHoldsNow) {
    Canvas c(6, 1);
    auto dot = [&](int16_t x) {
        MoveTo(c.dc, x, 0);
        LineTo(c.dc, int16_t(x + 1), 0);
    };
    HPEN red = CreatePen(PS_SOLID, 1, PALETTEINDEX(13));  // red in the default palette
    HGDIOBJ old_pen = SelectObject(c.dc, red);
    dot(0);
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + 14 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 14;
    for (int i = 0; i < 14; ++i) lp->palPalEntry[i] = PALETTEENTRY{0, 0, BYTE(i == 13 ? 255 : 0), 0};
    HPALETTE pal = CreatePalette(lp);
    HPALETTE old_pal = SelectPalette(c.dc, pal, FALSE);
    dot(1);  // the same pen through the new palette
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    SelectObject(c.dc, green);
    dot(2);
    HRGN rgn = CreateRectRgn(4, 0, 6, 1);
    SelectClipRgn(c.dc, rgn);
    dot(3);  // outside the region
    dot(4);
    SelectClipRgn(c.dc, 0);
    dot(5);
    EXPECT_EQ(c.picture(), rows({"rbg.gg"}));

    // A light grey pen on a monochrome bitmap is matched to white, whatever it drew before.
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
    SelectObject(c.dc, grey);
    dot(0);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(200, 200, 200));
    SelectObject(c.dc, c.old);  // the stock 1x1 monochrome bitmap, black
    dot(0);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(255, 255, 255));
    SetPixel(c.dc, 0, 0, 0);  // black again for the other DCs that start with it
    SelectObject(c.dc, c.bitmap);

    SelectObject(c.dc, old_pen);
    SelectPalette(c.dc, old_pal, FALSE);
    for (HGDIOBJ o : {HGDIOBJ(red), HGDIOBJ(green), HGDIOBJ(grey), HGDIOBJ(pal), HGDIOBJ(rgn)})
        EXPECT_TRUE(DeleteObject(o));
}

// USER may resize a window's surface under an open DC: drawing keeps within the new size.
TEST(WindowDc, DrawsWithinASurfaceResizedUnderIt) {
    w16::Surface s;
    s.resize(8, 8, 0xFFFFFF);
    HDC dc = w16::dc_for_surface(&s, POINT{0, 0}, RECT{0, 0, 8, 8}, "");
    ASSERT_NE(dc, 0);
    EXPECT_EQ(SetPixel(dc, 6, 6, 0), RGB(0, 0, 0));
    s.resize(4, 4, 0xFFFFFF);
    EXPECT_EQ(SetPixel(dc, 6, 6, 0), 0xFFFFFFFFu);
    POINT tri[3] = {{0, 0}, {7, 0}, {0, 7}};
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Polygon(dc, tri, 3));
    EXPECT_EQ(s.px[0], 0u);
    w16::dc_free(dc);
}

TEST(WindowDc, MemoryDcsAreNotFreedByTheHook) {
    HDC dc = CreateCompatibleDC(0);
    w16::dc_free(dc);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
