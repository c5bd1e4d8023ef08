// SPDX-License-Identifier: MIT
// Logical palettes and PALETTEINDEX colours.
#include "gdi_canvas.h"

#include <cstdlib>
#include <vector>

namespace {

// A logical palette block as the programs build it: the header, then the entries.
HPALETTE make_palette(const std::vector<PALETTEENTRY>& entries) {
    size_t bytes = sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY);
    std::vector<unsigned char> block(bytes);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) lp->palPalEntry[i] = entries[i];
    return CreatePalette(lp);
}

COLORREF fill_with(Canvas& c, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    RECT r{0, 0, 1, 1};
    FillRect(c.dc, &r, b);
    DeleteObject(b);
    return GetPixel(c.dc, 0, 0);
}

TEST(Palette, DefaultPaletteHoldsTheTwentyStaticColours) {
    HPALETTE def = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetPaletteEntries(def, 0, 0, nullptr), 20);
    PALETTEENTRY e[20];
    ASSERT_EQ(GetPaletteEntries(def, 0, 20, e), 20);
    auto rgb = [](const PALETTEENTRY& p) { return RGB(p.peRed, p.peGreen, p.peBlue); };
    EXPECT_EQ(rgb(e[0]), RGB(0, 0, 0));
    EXPECT_EQ(rgb(e[1]), RGB(128, 0, 0));
    EXPECT_EQ(rgb(e[2]), RGB(0, 128, 0));
    EXPECT_EQ(rgb(e[4]), RGB(0, 0, 128));
    EXPECT_EQ(rgb(e[7]), RGB(192, 192, 192));
    EXPECT_EQ(rgb(e[12]), RGB(128, 128, 128));
    EXPECT_EQ(rgb(e[13]), RGB(255, 0, 0));
    EXPECT_EQ(rgb(e[16]), RGB(0, 0, 255));
    EXPECT_EQ(rgb(e[19]), RGB(255, 255, 255));
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < i; ++j) EXPECT_NE(rgb(e[i]), rgb(e[j])) << i << " " << j;
    // Through the default palette, PALETTEINDEX gives these colours.
    Canvas c(1, 1);
    EXPECT_EQ(fill_with(c, PALETTEINDEX(1)), RGB(128, 0, 0));
    EXPECT_EQ(fill_with(c, PALETTEINDEX(19)), RGB(255, 255, 255));
    EXPECT_EQ(fill_with(c, PALETTEINDEX(20)), RGB(0, 0, 0));  // past the end: entry 0
}

TEST(Palette, EntriesAreCopiedAndReadBackInRange) {
    HPALETTE pal = make_palette({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
    ASSERT_NE(pal, 0);
    PALETTEENTRY out[4] = {};
    EXPECT_EQ(GetPaletteEntries(pal, 1, 4, out), 2);  // only what there is
    EXPECT_EQ(out[0].peRed, 40);
    EXPECT_EQ(out[1].peBlue, 90);
    EXPECT_EQ(GetPaletteEntries(pal, 3, 1, out), 0);
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3);
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_EQ(GetPaletteEntries(pal, 0, 1, out), 0);

    LOGPALETTE empty{0x300, 0, {}};
    EXPECT_EQ(CreatePalette(&empty), 0);
    EXPECT_EQ(CreatePalette(nullptr), 0);
}

TEST(Palette, PaletteIndexResolvesThroughTheDcsPaletteWhenDrawing) {
    Canvas c(4, 1);
    HPALETTE pal = make_palette({{0, 0, 200, 0}, {1, 2, 3, 0}, {250, 100, 50, 0}});
    // Pen and brush are made before the palette is selected: the index is resolved when
    // drawing, in the DC drawn into.
    HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(2));
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(1));
    HPALETTE old = SelectPalette(c.dc, pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(c.dc), 3);
    HGDIOBJ old_pen = SelectObject(c.dc, pen);
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 1, 0);
    RECT r{1, 0, 2, 1};
    FillRect(c.dc, &r, brush);
    EXPECT_EQ(SetPixel(c.dc, 2, 0, PALETTEINDEX(7)), RGB(0, 0, 200));  // past the end: entry 0
    SetBkColor(c.dc, PALETTEINDEX(2));
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(250, 100, 50));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 2, 0), RGB(0, 0, 200));
    EXPECT_FALSE(DeleteObject(pal));  // still selected
    EXPECT_EQ(SelectPalette(c.dc, old, FALSE), pal);
    EXPECT_EQ(RealizePalette(c.dc), 0);
    FillRect(c.dc, &r, brush);  // now through the default palette
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(128, 0, 0));
    SelectObject(c.dc, old_pen);
    EXPECT_TRUE(DeleteObject(pal));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Palette, PlainRgbIgnoresThePalette) {
    Canvas c(1, 1);
    HPALETTE pal = make_palette({{9, 9, 9, 0}});
    SelectPalette(c.dc, pal, TRUE);
    EXPECT_EQ(fill_with(c, RGB(12, 34, 56)), RGB(12, 34, 56));
    EXPECT_EQ(fill_with(c, 0x02000000u | RGB(1, 2, 3)), RGB(1, 2, 3));  // other flag bytes
    SelectPalette(c.dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(pal);
}

}  // namespace
