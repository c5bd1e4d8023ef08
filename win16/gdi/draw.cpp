// SPDX-License-Identifier: MIT
// draw.cpp: the drawing calls. Each checks its handles, finds where the DC draws (dc_target)
// and resolves its colours, then hands surface coordinates and the clip rectangle to the
// primitives of raster.cpp.
#include "gdi.h"

#include <algorithm>

namespace w16 {
namespace {

// A rectangle given in DC coordinates as a surface rectangle within the clip.
RECT to_surface(const RECT& r, const Target& t) {
    return intersect(offset(r, t.ox, t.oy), t.clip);
}

// The pen's pixel on the DC's own target, or false for a null pen.
inline bool pen_pixel(const DC& d, const Target& t, uint32_t& px) {
    if (d.pen_state == 0) {
        const Pen* p = get<Pen>(d.pen);
        d.pen_state = !p || p->style == PS_NULL ? 1 : 2;
        if (d.pen_state == 2) d.pen_px = dc_pixel(d, t, p->colour);
    }
    px = d.pen_px;
    return d.pen_state == 2;
}

// The brush's pixel, or false for a null brush.
bool brush_pixel(const DC& d, const Target& t, HBRUSH brush, uint32_t& px) {
    const Brush* b = get<Brush>(brush);
    if (!b || b->hollow) return false;
    px = dc_pixel(d, t, b->colour);
    return true;
}

}  // namespace
}  // namespace w16

using namespace w16;

DWORD MoveTo(HDC dc, int16_t x, int16_t y) {
    DC* d = get<DC>(dc);
    if (!d) return 0;
    DWORD old = DWORD(MAKELONG(WORD(d->pos.x), WORD(d->pos.y)));
    d->pos = POINT{x, y};
    return old;
}

BOOL LineTo(HDC dc, int16_t x, int16_t y) {
    DC* d = get<DC>(dc);
    const Target* target = d ? dc_target(*d) : nullptr;
    if (!target) return FALSE;
    const Target& t = *target;
    uint32_t px;
    if (pen_pixel(*d, t, px))
        raster_line(*t.s, t.clip, d->pos.x + t.ox, d->pos.y + t.oy, x + t.ox, y + t.oy, px,
                    d->rop2);
    d->pos = POINT{x, y};
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int16_t count) {
    DC* d = get<DC>(dc);
    const Target* target = d ? dc_target(*d) : nullptr;
    if (!target || !pts || count < 2) return FALSE;
    const Target& t = *target;
    uint32_t fill, pen;
    const bool filled = brush_pixel(*d, t, d->brush, fill), outlined = pen_pixel(*d, t, pen);
    raster_polygon(*t.s, t.clip, pts, count, t.ox, t.oy, filled ? &fill : nullptr,
                   outlined ? &pen : nullptr, d->rop2);
    return TRUE;
}

int16_t FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    // The brush is copied in whatever the DC's mix mode.
    DC* d = get<DC>(dc);
    const Target* target = d ? dc_target(*d) : nullptr;
    if (!target || !r || !get<Brush>(brush)) return FALSE;
    const Target& t = *target;
    uint32_t px;
    if (brush_pixel(*d, t, brush, px)) raster_fill(*t.s, to_surface(*r, t), px, R2_COPYPEN);
    return TRUE;
}

void DrawFocusRect(HDC dc, const RECT* r) {
    DC* d = get<DC>(dc);
    const Target* target = d ? dc_target(*d) : nullptr;
    if (!target || !r) return;
    const Target& t = *target;
    raster_dotted_frame(*t.s, t.clip, offset(*r, t.ox, t.oy), 0xFFFFFF, R2_XORPEN);
}

BOOL BitBlt(HDC dst, int16_t x, int16_t y, int16_t w, int16_t h, HDC src, int16_t sx,
            int16_t sy, DWORD rop) {
    // The copy is clipped by the destination's clip and by the source's bitmap (or, for a
    // window DC, USER's clip); destination pixels whose source lies outside are left alone.
    DC* dd = get<DC>(dst);
    DC* sd = get<DC>(src);
    // The source's clip region does not limit a copy.
    const Target* target = dd ? dc_target(*dd) : nullptr;
    Target st;
    if (!target || !sd || rop != SRCCOPY || w < 0 || h < 0 || !dc_target_unclipped(*sd, st))
        return FALSE;
    const Target& dt = *target;
    // Both rectangles in destination surface coordinates, then clipped by both.
    int dx0 = x + dt.ox, dy0 = y + dt.oy;
    int sx0 = sx + st.ox, sy0 = sy + st.oy;
    int shift_x = dx0 - sx0, shift_y = dy0 - sy0;
    int l = std::max({dx0, int(dt.clip.left), st.clip.left + shift_x});
    int tp = std::max({dy0, int(dt.clip.top), st.clip.top + shift_y});
    int r = std::min({dx0 + w, int(dt.clip.right), st.clip.right + shift_x});
    int b = std::min({dy0 + h, int(dt.clip.bottom), st.clip.bottom + shift_y});
    if (l >= r || tp >= b) return TRUE;
    BlitMode mode;
    if (dt.mono && !st.mono) {
        // Colour to monochrome: the source's background colour becomes white, all else black.
        mode.kind = BlitMode::ToMono;
        mode.key = to_pixel(resolve_colour(*sd, sd->bk));
    } else if (st.mono && !dt.mono) {
        // Monochrome to colour: black becomes the destination's text colour, white its
        // background colour.
        mode.kind = BlitMode::FromMono;
        mode.fg = dc_pixel(*dd, dt, dd->text);
        mode.bg = dc_pixel(*dd, dt, dd->bk);
    }
    raster_blit(*dt.s, l, tp, *st.s, l - shift_x, tp - shift_y, r - l, b - tp, mode);
    return TRUE;
}

COLORREF GetPixel(HDC dc, int16_t x, int16_t y) {
    DC* d = get<DC>(dc);
    const Target* target = d ? dc_target(*d) : nullptr;
    if (!target) return 0xFFFFFFFF;
    const Target& t = *target;
    int sx = x + t.ox, sy = y + t.oy;
    if (!contains(t.clip, sx, sy)) return 0xFFFFFFFF;
    return to_colorref(t.s->row(sy)[sx]);
}

COLORREF SetPixel(HDC dc, int16_t x, int16_t y, COLORREF c) {
    // Returns the colour really written (black or white on a monochrome bitmap).
    DC* d = get<DC>(dc);
    const Target* target = d ? dc_target(*d) : nullptr;
    if (!target) return 0xFFFFFFFF;
    const Target& t = *target;
    int sx = x + t.ox, sy = y + t.oy;
    if (!contains(t.clip, sx, sy)) return 0xFFFFFFFF;
    uint32_t px = dc_pixel(*d, t, c);
    raster_fill(*t.s, RECT{int16_t(sx), int16_t(sy), int16_t(sx + 1), int16_t(sy + 1)}, px,
                R2_COPYPEN);
    return to_colorref(px);
}
