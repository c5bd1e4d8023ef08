// scrollbar.cpp: the scroll bars of WS_HSCROLL / WS_VSCROLL windows: their state and how
// they are drawn (arrow boxes at both ends, the shaft, a square thumb placed by the
// position within the range). A bar whose range is empty is drawn without a thumb. Scroll bar
// controls (SB_CTL) are the control code's; these calls fail for them.
#include "user.h"

#include <algorithm>

namespace w16 {
namespace {

constexpr int kBox = 17;  // arrow boxes and thumb are squares of the bar's width

ScrollState* state(HWND w, int16_t bar, Window** out) {
    Window* win = window(w);
    *out = win;
    if (!win) return nullptr;
    if (bar == SB_HORZ) return &win->hscroll;
    if (bar == SB_VERT) return &win->vscroll;
    return nullptr;
}

void redraw(Window* w) {
    w->nc_dirty = true;
    if (shown(w)) draw_nonclient(w);
}

void arrow(Surface& s, const RECT& clip, const RECT& box, int dir) {
    // dir: 0 up, 1 down, 2 left, 3 right; a solid triangle 7 pixels wide and 4 deep
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        int along = (dir == 0 || dir == 2) ? -2 + i : 1 - i;
        if (dir <= 1)
            fill_rect(s, clip, RECT{int16_t(cx - i), int16_t(cy + along), int16_t(cx + i + 1), int16_t(cy + along + 1)}, kBlack);
        else
            fill_rect(s, clip, RECT{int16_t(cx + along), int16_t(cy - i), int16_t(cx + along + 1), int16_t(cy + i + 1)}, kBlack);
    }
}

void button(Surface& s, const RECT& clip, const RECT& r) {
    fill_rect(s, clip, r, kLightGrey);
    frame_rect(s, clip, r, 1, kBlack);
}

}  // namespace

void draw_scroll_bar(Surface& s, const RECT& clip, RECT bar, bool vertical, const ScrollState& st) {
    fill_rect(s, clip, bar, kLightGrey);
    frame_rect(s, clip, bar, 1, kBlack);
    int len = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    RECT first, last;
    if (vertical) {
        first = RECT{bar.left, bar.top, bar.right, int16_t(bar.top + kBox)};
        last = RECT{bar.left, int16_t(bar.bottom - kBox), bar.right, bar.bottom};
    } else {
        first = RECT{bar.left, bar.top, int16_t(bar.left + kBox), bar.bottom};
        last = RECT{int16_t(bar.right - kBox), bar.top, bar.right, bar.bottom};
    }
    button(s, clip, first);
    button(s, clip, last);
    arrow(s, clip, first, vertical ? 0 : 2);
    arrow(s, clip, last, vertical ? 1 : 3);
    int shaft = len - 2 * kBox;
    if (st.max <= st.min || shaft < kBox) return;
    int offset_px = kBox + (st.pos - st.min) * (shaft - kBox) / (st.max - st.min);
    RECT thumb = vertical
        ? RECT{bar.left, int16_t(bar.top + offset_px), bar.right, int16_t(bar.top + offset_px + kBox)}
        : RECT{int16_t(bar.left + offset_px), bar.top, int16_t(bar.left + offset_px + kBox), bar.bottom};
    button(s, clip, thumb);
}

}  // namespace w16

using namespace w16;

void SetScrollRange(HWND w, int16_t bar, int16_t min, int16_t max, BOOL redraw_now) {
    Window* win;
    ScrollState* st = state(w, bar, &win);
    if (!st || min > max) return;
    st->min = min;
    st->max = max;
    st->pos = std::clamp(st->pos, min, max);
    if (redraw_now) redraw(win);
    else win->nc_dirty = true;
}

void GetScrollRange(HWND w, int16_t bar, int16_t* min, int16_t* max) {
    Window* win;
    ScrollState* st = state(w, bar, &win);
    if (min) *min = st ? st->min : 0;
    if (max) *max = st ? st->max : 0;
}

int16_t SetScrollPos(HWND w, int16_t bar, int16_t pos, BOOL redraw_now) {
    Window* win;
    ScrollState* st = state(w, bar, &win);
    if (!st) return 0;
    int16_t old = st->pos;
    st->pos = std::clamp(pos, st->min, st->max);
    if (redraw_now) redraw(win);
    else win->nc_dirty = true;
    return old;
}

int16_t GetScrollPos(HWND w, int16_t bar) {
    Window* win;
    ScrollState* st = state(w, bar, &win);
    return st ? st->pos : 0;
}
