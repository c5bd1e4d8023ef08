// SPDX-License-Identifier: MIT
// dc.cpp: device contexts. A memory DC draws into the bitmap selected into it (a 1x1
// monochrome stock bitmap until another is selected); a window DC, made by USER through the
// hooks of core.h, draws into a window's surface with DC (0, 0) at the client area's top-left,
// inside USER's clip rectangle. Either may have a clip region, kept in DC coordinates and
// intersected with the bitmap or USER's clip whenever something is drawn.
#include "gdi.h"

#include <algorithm>

namespace w16 {
namespace {

// A new DC's state: black pen, white brush, system font, default palette, white background,
// black text, opaque, R2_COPYPEN, position (0, 0).
std::unique_ptr<DC> new_dc() {
    auto d = std::make_unique<DC>();
    d->pen = stock_object(BLACK_PEN);
    d->brush = stock_object(WHITE_BRUSH);
    d->font = stock_object(SYSTEM_FONT);
    d->palette = stock_object(DEFAULT_PALETTE);
    for (HGDIOBJ h : {d->pen, d->brush, d->font, d->palette}) hold(h);
    return d;
}

void free_dc(HDC h, DC& d) {
    for (HGDIOBJ o : {d.pen, d.brush, d.font, d.palette, d.bitmap}) release(o);
    handle_free(h);
}

// Puts a new DC in the handle table; when the table is full, lets go of what it held.
HDC place_dc(std::unique_ptr<DC> d) {
    HGDIOBJ held[] = {d->pen, d->brush, d->font, d->palette, d->bitmap};
    HDC h = handle_new(std::move(d));
    if (!h)
        for (HGDIOBJ o : held) release(o);
    return h;
}

// Swaps the object a DC holds in one slot for another, o the object behind obj, keeping
// the hold counts.
HGDIOBJ swap_held(HGDIOBJ& slot, HGDIOBJ obj, Object& o) {
    HGDIOBJ old = slot;
    ++o.selected;
    release(old);
    slot = obj;
    return old;
}

}  // namespace

namespace {

bool place_target(const DC& d, Target& t, bool clip_region) {
    if (d.window) {
        if (!d.surface) return false;
        t.s = d.surface;
        t.ox = d.origin.x;
        t.oy = d.origin.y;
        t.clip = intersect(d.window_clip, surface_rect(*d.surface));
        t.mono = false;
    } else {
        Bitmap* bm = get<Bitmap>(d.bitmap);
        if (!bm) return false;
        t.s = &bm->s;
        t.ox = t.oy = 0;
        t.clip = surface_rect(bm->s);
        t.mono = bm->mono;
    }
    if (clip_region && d.has_clip_rgn) t.clip = intersect(t.clip, offset(d.clip_rgn, t.ox, t.oy));
    return true;
}

}  // namespace

const Target* find_target(const DC& d) {
    Target t;
    if (!place_target(d, t, true)) {
        d.target.s = nullptr;
        return nullptr;
    }
    d.target = t;
    d.target_w = t.s->w;
    d.target_h = t.s->h;
    return &d.target;
}

bool dc_target_unclipped(const DC& d, Target& t) { return place_target(d, t, false); }

HDC dc_for_surface(Surface* s, POINT origin, RECT clip, std::string window_class) {
    auto d = new_dc();
    d->window = true;
    d->window_class = std::move(window_class);
    d->surface = s;
    d->origin = origin;
    d->window_clip = clip;
    return place_dc(std::move(d));
}

void dc_free(HDC dc) {
    DC* d = get<DC>(dc);
    if (d && d->window) free_dc(dc, *d);
}

}  // namespace w16

using namespace w16;

HDC CreateCompatibleDC(HDC dc) {
    if (dc != 0 && !get<DC>(dc)) return 0;
    HBITMAP bm = stock_bitmap();
    if (!bm) return 0;
    auto d = new_dc();
    d->bitmap = bm;
    hold(bm);
    return place_dc(std::move(d));
}

BOOL DeleteDC(HDC dc) {
    // Window DCs belong to USER, which frees them in ReleaseDC and EndPaint.
    DC* d = get<DC>(dc);
    if (!d || d->window) return FALSE;
    free_dc(dc, *d);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    DC* d = get<DC>(dc);
    Object* o = gdi_object(obj);
    if (!d || !o) return 0;
    switch (o->kind) {
    case Kind::Pen:
        if (obj == d->pen) return obj;  // the DC keeps its pen, and what it knows of it
        d->pen_state = 0;
        return swap_held(d->pen, obj, *o);
    case Kind::Brush: return obj == d->brush ? obj : swap_held(d->brush, obj, *o);
    case Kind::Font: return obj == d->font ? obj : swap_held(d->font, obj, *o);
    case Kind::Region: return HGDIOBJ(SelectClipRgn(dc, obj));  // the region's type
    case Kind::Bitmap:
        // Only memory DCs hold bitmaps, and a bitmap (other than the stock one) is held by one
        // DC at a time.
        if (d->window) return 0;
        if (obj == d->bitmap) return obj;
        if (!o->stock && o->selected > 0) return 0;
        forget_target(*d);
        return swap_held(d->bitmap, obj, *o);
    default: return 0;  // palettes go through SelectPalette
    }
}

int16_t SelectClipRgn(HDC dc, HRGN rgn) {
    DC* d = get<DC>(dc);
    if (!d) return ERROR_REGION;
    if (rgn == 0) {
        forget_target(*d);
        d->has_clip_rgn = false;
        return SIMPLEREGION;
    }
    Region* r = get<Region>(rgn);
    if (!r) return ERROR_REGION;
    forget_target(*d);
    d->has_clip_rgn = true;
    d->clip_rgn = r->r;
    return empty(r->r) ? NULLREGION : SIMPLEREGION;
}

COLORREF SetBkColor(HDC dc, COLORREF c) {
    DC* d = get<DC>(dc);
    if (!d) return 0xFFFFFFFF;
    COLORREF old = d->bk;
    d->bk = c;
    return old;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
    DC* d = get<DC>(dc);
    if (!d) return 0xFFFFFFFF;
    COLORREF old = d->text;
    d->text = c;
    return old;
}

int16_t SetBkMode(HDC dc, int16_t mode) {
    DC* d = get<DC>(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int16_t old = d->bk_mode;
    d->bk_mode = mode;
    return old;
}

int16_t SetROP2(HDC dc, int16_t mode) {
    DC* d = get<DC>(dc);
    bool known = mode == R2_COPYPEN || mode == R2_XORPEN || mode == R2_NOT || mode == R2_BLACK ||
                 mode == R2_WHITE || mode == R2_NOP;
    if (!d || !known) return 0;
    int16_t old = d->rop2;
    d->rop2 = mode;
    return old;
}
