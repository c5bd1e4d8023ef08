// SPDX-License-Identifier: MIT
// palette.cpp: logical palettes and PALETTEINDEX colours. Surfaces are 32-bit, so realising a
// palette maps nothing; a palette only gives PALETTEINDEX(i) its colour in the DC it is
// selected into.
#include "gdi.h"

#include <algorithm>

namespace w16 {
namespace {

constexpr UINT kMaxEntries = 1024;

}  // namespace

// The 20 colours of the default palette: the 8 dark VGA colours, 4 greys, the 8 bright ones.
const std::vector<PALETTEENTRY>& default_palette_entries() {
    static const std::vector<PALETTEENTRY> entries = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {224, 224, 224, 0}, {208, 208, 208, 0}, {176, 176, 176, 0}, {160, 160, 160, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    };
    return entries;
}

}  // namespace w16

using namespace w16;

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > kMaxEntries) return 0;
    auto pal = std::make_unique<Palette>();
    // The entries follow the header in the caller's block, as on the platform.
    const PALETTEENTRY* e = lp->palPalEntry;
    pal->entries.assign(e, e + lp->palNumEntries);
    return handle_new(std::move(pal));
}

// There is no system palette to share, so a background palette is like any other.
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL /*background*/) {
    DC* d = get<DC>(dc);
    if (!d || !get<Palette>(pal)) return 0;
    HPALETTE old = d->palette;
    forget_palette(*d);
    hold(pal);
    release(old);
    d->palette = pal;
    return old;
}

UINT RealizePalette(HDC dc) {
    // Every entry is shown as it is; the count of entries mapped is reported as the count of
    // entries, 0 for the default palette (which is always realised).
    DC* d = get<DC>(dc);
    if (!d) return 0;
    const Palette* pal = get<Palette>(d->palette);
    if (!pal || pal->stock) return 0;
    return UINT(pal->entries.size());
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
    const Palette* pal = get<Palette>(h);
    if (!pal) return 0;
    size_t n = pal->entries.size();
    if (!out) return UINT(n);
    if (start >= n) return 0;
    UINT copied = UINT(std::min<size_t>(count, n - start));
    for (UINT i = 0; i < copied; ++i) out[i] = pal->entries[start + i];
    return copied;
}
