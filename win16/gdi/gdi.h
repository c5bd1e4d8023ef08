// SPDX-License-Identifier: MIT
// gdi.h: the insides of GDI, shared by its files and never shown to the programs.
//   objects.cpp  pens, brushes, the system font, regions, stock objects, DeleteObject
//   palette.cpp  logical palettes, the default palette, PALETTEINDEX colours
//   bitmap.cpp   bitmaps: CreateCompatibleBitmap, LoadBitmap, the program's resources
//   bmp.cpp      the bounds-checked BMP reader
//   png.cpp      writing a surface as a PNG file (libpng), for shots
//   dc.cpp       device contexts: memory DCs, window DCs (the USER hooks), SelectObject,
//                clipping, attributes
//   raster.cpp   the primitives, the only code that writes pixels (USER's own drawing uses
//                them too); the pixel rules
//   draw.cpp     MoveTo, LineTo, Polygon, FillRect, BitBlt, GetPixel, SetPixel
//   text.cpp     TextOut, GetTextExtent, GetTextMetrics over font.h
//   font.cpp     the system font (font.h): FreeType glyphs of DejaVu Sans Bold, kept once
//                rendered
//
// Entry points (dc.cpp, draw.cpp, text.cpp) check handles, keep DC state and clip; the
// primitives of raster.cpp draw only inside the clip rectangle they are given ("callers clip",
// asserted by builds with assertions).
// GDI runs on the one thread of the program's message loop.
#pragma once

#include "core.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace w16 {

// ---- objects -----------------------------------------------------------------------------

// Pens and brushes come and go by the thousand in one drawing (a program may make and delete
// one per polygon), so their memory goes onto a free list of its own when they are deleted
// and is taken from there for the next one, instead of going through the heap each time.
template <class T> struct Recycled {
    static void* operator new(size_t size) {
        if (size != sizeof(T) || !spare) return ::operator new(size);
        void* p = spare;
        spare = *static_cast<void**>(p);
        return p;
    }
    static void operator delete(void* p, size_t size) {
        if (size != sizeof(T)) return ::operator delete(p);
        *static_cast<void**>(p) = spare;  // the block's first bytes link the list
        spare = p;
    }
    // Freed blocks, never given back to the heap: at most as many as were ever alive at once.
    // A plain pointer, so that objects deleted while the process ends still find it.
    static inline void* spare = nullptr;
};

struct Pen : Object, Recycled<Pen> {
    static constexpr Kind kKind = Kind::Pen;
    Pen() : Object(kKind) {}
    int16_t style = PS_SOLID;  // PS_SOLID or PS_NULL; always one pixel wide
    COLORREF colour = 0;
};

struct Brush : Object, Recycled<Brush> {
    static constexpr Kind kKind = Kind::Brush;
    Brush() : Object(kKind) {}
    bool hollow = false;  // NULL_BRUSH: fills nothing
    COLORREF colour = 0;
};

struct Font : Object {  // only the system font exists
    static constexpr Kind kKind = Kind::Font;
    Font() : Object(kKind) {}
};

struct Region : Object {  // a rectangle, empty when right <= left or bottom <= top
    static constexpr Kind kKind = Kind::Region;
    Region() : Object(kKind) {}
    RECT r{};
};

struct Palette : Object {
    static constexpr Kind kKind = Kind::Palette;
    Palette() : Object(kKind) {}
    std::vector<PALETTEENTRY> entries;  // never empty
};

struct Bitmap : Object {
    static constexpr Kind kKind = Kind::Bitmap;
    Bitmap() : Object(kKind) {}
    Surface s;
    bool mono = false;  // holds only black and white; colours drawn into it are matched
};

// Where a DC draws: the surface, where DC (0, 0) lies on it, and the surface rectangle it
// may touch (the bitmap or USER's clip, within the clip region; possibly empty).
struct Target {
    Surface* s = nullptr;
    int ox = 0, oy = 0;
    RECT clip{};
    bool mono = false;
};

struct DC : Object {
    static constexpr Kind kKind = Kind::DC;
    DC() : Object(kKind) {}
    // A window DC draws into a surface of USER's at an origin, inside USER's clip; a memory
    // DC draws into its selected bitmap with the origin at its top-left.
    bool window = false;
    std::string window_class;  // window DCs: the class of the window drawn in, for the trace
    Surface* surface = nullptr;  // window DCs
    POINT origin{};
    RECT window_clip{};          // surface coordinates
    HBITMAP bitmap = 0;          // memory DCs
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    bool has_clip_rgn = false;
    RECT clip_rgn{};             // DC coordinates
    COLORREF bk = RGB(255, 255, 255), text = RGB(0, 0, 0);
    int16_t bk_mode = OPAQUE, rop2 = R2_COPYPEN;
    POINT pos{};
    // Where the DC draws with its clip region, as dc_target last found it (target.s null
    // until then): forgotten when a bitmap or clip region is selected and when USER moves
    // the DC (forget_target), and checked against the size of the surface, which USER may
    // change under an open window DC. Every figure drawn needs it.
    mutable Target target{};
    mutable int target_w = 0, target_h = 0;
    // The entries PALETTEINDEX colours take, once resolve_colour has looked them up (null
    // until then); forgotten when a palette is selected.
    mutable const std::vector<PALETTEENTRY>* entries = nullptr;
    // The pen's pixel as the DC last found it (pen_state 0 until then, 1 for a null pen, 2
    // for pen_px): forgotten with the target, which may turn monochrome, and when a pen or a
    // palette is selected.
    mutable int8_t pen_state = 0;
    mutable uint32_t pen_px = 0;
};

inline void forget_target(DC& d) {
    d.target.s = nullptr;
    d.pen_state = 0;
}
inline void forget_palette(DC& d) {
    d.entries = nullptr;
    d.pen_state = 0;
}

// The stock object of GetStockObject's numbering, and the 1x1 monochrome bitmap that every
// new memory DC holds first. 0 only when the handle table is full.
HGDIOBJ stock_object(int16_t which);
HBITMAP stock_bitmap();

// The object behind a handle of any kind that DeleteObject and SelectObject take, else null.
// Inline, like hold and release, since a program may select and delete objects for every
// figure it draws.
inline Object* gdi_object(HGDIOBJ h) {
    static_assert(int(Kind::Pen) == 0 && int(Kind::Brush) == 1 && int(Kind::Font) == 2 &&
                      int(Kind::Bitmap) == 3 && int(Kind::Region) == 4 && int(Kind::Palette) == 5,
                  "the GDI object kinds come first");
    Object* o = handle_object(h);
    return o && o->kind <= Kind::Palette ? o : nullptr;
}
// Takes or lets go of one DC's hold on an object (Object::selected); null objects are skipped.
inline void hold(HGDIOBJ h) {
    if (Object* o = gdi_object(h)) ++o->selected;
}
inline void release(HGDIOBJ h) {
    if (Object* o = gdi_object(h); o && o->selected > 0) --o->selected;
}

const std::vector<PALETTEENTRY>& default_palette_entries();
// The colour a COLORREF stands for in a DC: PALETTEINDEX through its palette (an index past
// the end takes entry 0), anything else as RGB. Inline, like dc_pixel below, because every
// figure drawn resolves its pen's and its brush's colour.
inline COLORREF resolve_colour(const DC& dc, COLORREF c) {
    if (c >> 24 != 0x01) return c & 0xFFFFFF;
    if (!dc.entries) {
        const Palette* pal = get<Palette>(dc.palette);
        dc.entries = pal ? &pal->entries : &default_palette_entries();
    }
    const std::vector<PALETTEENTRY>& e = *dc.entries;
    size_t i = c & 0xFFFF;
    const PALETTEENTRY& p = e[i < e.size() ? i : 0];
    return RGB(p.peRed, p.peGreen, p.peBlue);
}

// Where the DC draws, within its clip region: the DC's own DC::target, found again when it
// was forgotten; null when the DC has nothing to draw on.
const Target* find_target(const DC& dc);
inline const Target* dc_target(const DC& dc) {
    const Target& t = dc.target;
    return t.s && t.s->w == dc.target_w && t.s->h == dc.target_h ? &t : find_target(dc);
}
// Where the DC draws leaving its clip region out (as the source of a copy); false when it has
// nothing to draw on.
bool dc_target_unclipped(const DC& dc, Target& t);
// A colour as the pixel written into the DC's surface (matched to black or white there when
// the surface is monochrome, to the nearer by the sum of the channels).
inline uint32_t dc_pixel(const DC& dc, const Target& t, COLORREF c) {
    uint32_t px = to_pixel(resolve_colour(dc, c));
    if (!t.mono) return px;
    int sum = int(px >> 16 & 0xFF) + int(px >> 8 & 0xFF) + int(px & 0xFF);
    return sum >= 384 ? 0xFFFFFF : 0;
}

// ---- raster primitives (raster.cpp) ------------------------------------------------------

// Rectangles here are surface rectangles, [left, right) x [top, bottom), and clip rectangles
// lie within the surface. rop is an R2_ code of those SetROP2 accepts.
void raster_fill(Surface& s, const RECT& r, uint32_t px, int16_t rop);   // r within the surface
// Every other pixel of r's outline, those where x + y is even, each once (so that R2_XORPEN
// drawn twice leaves no trace); r may reach outside the clip.
void raster_dotted_frame(Surface& s, const RECT& clip, const RECT& r, uint32_t px, int16_t rop);
void raster_line(Surface& s, const RECT& clip, int x0, int y0, int x1, int y1, uint32_t px,
                 int16_t rop);
// The points are DC coordinates; (ox, oy) moves them onto the surface.
void raster_polygon_fill(Surface& s, const RECT& clip, const POINT* pts, int n, int ox, int oy,
                         uint32_t px, int16_t rop);
void raster_polygon_outline(Surface& s, const RECT& clip, const POINT* pts, int n, int ox,
                            int oy, uint32_t px, int16_t rop);
// A polygon as Polygon draws it: filled with *fill, then outlined with *pen; a null pixel
// leaves that part out.
void raster_polygon(Surface& s, const RECT& clip, const POINT* pts, int n, int ox, int oy,
                    const uint32_t* fill, const uint32_t* pen, int16_t rop);

// A w x h mask (one byte a pixel, row by row) with its top-left at (x, y): colour where the
// mask is not 0, the surface left as it is elsewhere; the mask may reach outside the clip.
void raster_mask(Surface& s, const RECT& clip, int x, int y, const uint8_t* mask, int w, int h,
                 uint32_t px);

// How BitBlt turns source pixels into destination pixels.
struct BlitMode {
    enum { Copy, ToMono, FromMono } kind = Copy;
    uint32_t key = 0;        // ToMono: the source pixel that becomes white, all others black
    uint32_t fg = 0, bg = 0; // FromMono: black becomes fg, white becomes bg
};
// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst; both rectangles lie within
// their surfaces. src and dst may be the same surface, overlapping.
void raster_blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h,
                 const BlitMode& mode);

// Bitmaps of more pixels than this are refused rather than allocated.
constexpr int64_t kMaxBitmapPixels = int64_t(8192) * 8192;

// ---- BMP ---------------------------------------------------------------------------------

enum class BmpError {
    None,
    Truncated,    // shorter than its headers, palette or pixel rows say
    NotBmp,       // no "BM" signature
    BadHeader,    // a short info header, planes other than 1, bad dimensions or offsets
    Unsupported,  // compression, or a bit depth other than 1, 4, 8 and 24
    BadPalette,   // more colours than the depth allows, or a pixel past the palette
    TooLarge,     // more pixels than kMaxBitmapPixels
};
const char* bmp_error_text(BmpError e);
// Decodes a BMP file (BITMAPFILEHEADER and BITMAPINFOHEADER; 1, 4 and 8-bit palettized and
// 24-bit uncompressed; bottom-up or top-down) into out. On failure out is left untouched.
BmpError bmp_read(const uint8_t* data, size_t size, Surface& out);

}  // namespace w16
