// SPDX-License-Identifier: MIT
// chrome.cpp: the layer's own drawing, straight onto surfaces: window frames, the menu bar
// strip, the caption and frame the headless compositor puts around top-level windows (with
// the system-menu, minimize and maximize boxes the window's style has). These
// parts belong to no device context, so they are drawn here, with GDI's raster primitives
// but not through a DC.
#include "font.h"
#include "gdi.h"
#include "user.h"

#include <algorithm>
#include <utility>

namespace w16 {

RECT on_surface(const Surface& s, const RECT& clip) {
    return intersect(clip, surface_rect(s));
}

void fill_rect(Surface& s, const RECT& clip, RECT r, uint32_t colour) {
    raster_fill(s, intersect(r, on_surface(s, clip)), colour, R2_COPYPEN);
}

void frame_rect(Surface& s, const RECT& clip, RECT r, int width, uint32_t colour) {
    for (int i = 0; i < width && !empty(r); ++i) {
        fill_rect(s, clip, RECT{r.left, r.top, r.right, int16_t(r.top + 1)}, colour);
        fill_rect(s, clip, RECT{r.left, int16_t(r.bottom - 1), r.right, r.bottom}, colour);
        fill_rect(s, clip, RECT{r.left, r.top, int16_t(r.left + 1), r.bottom}, colour);
        fill_rect(s, clip, RECT{int16_t(r.right - 1), r.top, r.right, r.bottom}, colour);
        r = inset(r, 1);
    }
}

void draw_label(Surface& s, const RECT& clip, int x, int y, const std::string& text, uint32_t colour) {
    draw_text(s, on_surface(s, clip), x, y, text.data(), int(text.size()), colour);
}

int label_width(const std::string& text) { return text_width(text.data(), int(text.size())); }

void blit(Surface& dst, int x, int y, const Surface& src, const RECT& clip) {
    RECT r = intersect(on_surface(dst, clip), clamped_rect(x, y, x + src.w, y + src.h));
    raster_blit(dst, r.left, r.top, src, r.left - x, r.top - y, r.right - r.left, r.bottom - r.top, BlitMode{});
}

namespace {

// A window frame f pixels wide inside `outer`: a black line, and for a thick frame light grey
// between it and a second black line.
void draw_frame(Surface& s, const RECT& clip, const RECT& outer, int f) {
    if (f <= 0) return;
    frame_rect(s, clip, outer, 1, kBlack);
    if (f > 2) {
        frame_rect(s, clip, inset(outer, 1), f - 2, kLightGrey);
        frame_rect(s, clip, inset(outer, f - 1), 1, kBlack);
    }
}

// A minimize (arrow down) or maximize (arrow up) box of a caption: light grey, a black line
// on its left, a black arrow of rows 7, 5, 3 and 1 pixels wide in its middle.
void draw_caption_box(Surface& s, const RECT& clip, const RECT& box, bool up) {
    fill_rect(s, clip, box, kLightGrey);
    fill_rect(s, clip, RECT{box.left, box.top, int16_t(box.left + 1), box.bottom}, kBlack);
    const int cx = (box.left + 1 + box.right) / 2, top = (box.top + box.bottom) / 2 - 2;
    for (int row = 0; row < 4; ++row) {
        const int half = up ? row : 3 - row;
        fill_rect(s, clip, RECT{int16_t(cx - half), int16_t(top + row), int16_t(cx + half + 1), int16_t(top + row + 1)},
                  kBlack);
    }
}

}  // namespace

void draw_nonclient(Window* w) {
    w->nc_dirty = false;
    Window* top = top_level(w);
    if (!top || !top->surface) return;
    Surface& s = *top->surface;
    RECT outer = window_on_surface(w);
    RECT clip = visible_on_surface(w);
    RECT area = offset(surface_in_window(w), outer.left, outer.top);
    draw_frame(s, clip, area, frame_width(w));
    if (has_menu_bar(w)) draw_menu_bar(s, clip, w);
    RECT v = offset(scroll_bar_in_window(w, true), outer.left, outer.top);
    RECT h = offset(scroll_bar_in_window(w, false), outer.left, outer.top);
    if (w->style & WS_VSCROLL) draw_scroll_bar(s, clip, v, true, w->vscroll);
    if (w->style & WS_HSCROLL) draw_scroll_bar(s, clip, h, false, w->hscroll);
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
        fill_rect(s, clip, RECT{v.left, h.top, v.right, h.bottom}, kLightGrey);
    top->dirty = true;
}

void draw_decor(Surface& s, const RECT& clip, const Window* w, int x, int y, bool active) {
    Insets d = host_decor(w);
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    RECT outer{int16_t(x), int16_t(y), int16_t(x + width), int16_t(y + height)};
    int16_t f = d.left;
    draw_frame(s, clip, outer, f);
    if (d.top <= f) return;
    RECT cap{int16_t(x + f), int16_t(y + f), int16_t(x + width - f), int16_t(y + d.top)};
    fill_rect(s, clip, cap, active ? kActiveCaption : kWhite);
    fill_rect(s, clip, RECT{cap.left, int16_t(cap.bottom - 1), cap.right, cap.bottom}, kBlack);
    RECT title_clip = intersect(clip, RECT{cap.left, cap.top, cap.right, int16_t(cap.bottom - 1)});
    if (w->style & WS_SYSMENU) {
        RECT box{cap.left, cap.top, int16_t(cap.left + 19), int16_t(cap.bottom - 1)};
        fill_rect(s, title_clip, box, kLightGrey);
        fill_rect(s, title_clip, RECT{int16_t(box.right - 1), box.top, box.right, box.bottom}, kBlack);
        fill_rect(s, title_clip, RECT{int16_t(box.left + 3), int16_t(box.top + 8), int16_t(box.right - 4),
                                      int16_t(box.top + 11)}, kWhite);
        title_clip.left = box.right;
    }
    // The maximize box at the right end, the minimize box left of it.
    for (auto [style, up] : {std::pair{WS_MAXIMIZEBOX, true}, std::pair{WS_MINIMIZEBOX, false}}) {
        if (!(w->style & style)) continue;
        RECT box{int16_t(title_clip.right - 19), cap.top, title_clip.right, int16_t(cap.bottom - 1)};
        draw_caption_box(s, title_clip, box, up);
        title_clip.right = box.left;
    }
    int tw = label_width(w->title);
    int tx = std::max<int>(title_clip.left + 2, (cap.left + cap.right - tw) / 2);
    int ty = cap.top + (cap.bottom - 1 - cap.top - font_height()) / 2;
    draw_label(s, title_clip, tx, ty, w->title, active ? kWhite : kBlack);
}

}  // namespace w16
