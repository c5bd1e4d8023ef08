// SPDX-License-Identifier: MIT
// objects.cpp: pens, brushes, the system font, rectangular regions, the stock objects and
// DeleteObject. Objects are plain records behind handles; a DC's hold on one is counted in
// Object::selected, and an object that is held or stock is never deleted.
#include "gdi.h"

#include <algorithm>
#include <array>

namespace w16 {
namespace {

constexpr int kStockCount = DEFAULT_PALETTE + 1;

struct Stock {
    std::array<HGDIOBJ, kStockCount> objects{};
    HBITMAP bitmap = 0;
};

HANDLE stock_brush(COLORREF c, bool hollow) {
    auto b = std::make_unique<Brush>();
    b->colour = c;
    b->hollow = hollow;
    b->stock = true;
    return handle_new(std::move(b));
}

HANDLE stock_pen(COLORREF c, int16_t style) {
    auto p = std::make_unique<Pen>();
    p->colour = c;
    p->style = style;
    p->stock = true;
    return handle_new(std::move(p));
}

const Stock& stock() {
    static const Stock s = [] {
        Stock st;
        st.objects[WHITE_BRUSH] = stock_brush(RGB(255, 255, 255), false);
        st.objects[LTGRAY_BRUSH] = stock_brush(RGB(192, 192, 192), false);
        st.objects[GRAY_BRUSH] = stock_brush(RGB(128, 128, 128), false);
        st.objects[DKGRAY_BRUSH] = stock_brush(RGB(64, 64, 64), false);
        st.objects[BLACK_BRUSH] = stock_brush(RGB(0, 0, 0), false);
        st.objects[NULL_BRUSH] = stock_brush(0, true);
        st.objects[WHITE_PEN] = stock_pen(RGB(255, 255, 255), PS_SOLID);
        st.objects[BLACK_PEN] = stock_pen(RGB(0, 0, 0), PS_SOLID);
        st.objects[NULL_PEN] = stock_pen(0, PS_NULL);
        auto font = std::make_unique<Font>();
        font->stock = true;
        st.objects[SYSTEM_FONT] = handle_new(std::move(font));
        auto pal = std::make_unique<Palette>();
        pal->entries = default_palette_entries();
        pal->stock = true;
        st.objects[DEFAULT_PALETTE] = handle_new(std::move(pal));
        auto bm = std::make_unique<Bitmap>();
        bm->s.resize(1, 1, 0);
        bm->mono = true;
        bm->stock = true;
        st.bitmap = handle_new(std::move(bm));
        return st;
    }();
    return s;
}

}  // namespace

HGDIOBJ stock_object(int16_t which) {
    if (which < 0 || which >= kStockCount) return 0;
    return stock().objects[size_t(which)];
}

HBITMAP stock_bitmap() { return stock().bitmap; }

}  // namespace w16

using namespace w16;

HGDIOBJ GetStockObject(int16_t which) { return stock_object(which); }

HPEN CreatePen(int16_t style, int16_t width, COLORREF colour) {
    // Only one-pixel solid and null pens exist; width 0 means one pixel, as on the platform.
    if ((style != PS_SOLID && style != PS_NULL) || width < 0 || width > 1) return 0;
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->colour = colour;
    return handle_new(std::move(p));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto b = std::make_unique<Brush>();
    b->colour = colour;
    return handle_new(std::move(b));
}

HRGN CreateRectRgn(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    auto r = std::make_unique<Region>();
    r->r = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
    return handle_new(std::move(r));
}

BOOL DeleteObject(HGDIOBJ h) {
    Object* o = gdi_object(h);
    if (!o || o->stock || o->selected > 0) return FALSE;
    handle_free(h);
    return TRUE;
}
