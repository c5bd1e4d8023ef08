// SPDX-License-Identifier: MIT
// scrollbar.cpp: the scroll bars of WS_HSCROLL / WS_VSCROLL windows: their state, how they
// are drawn (arrow boxes at both ends, the shaft, a square thumb placed by the position
// within the range) and how they follow the mouse. A bar whose range is empty is drawn
// without a thumb and only its arrows answer. Scroll bar controls (SB_CTL) are the control
// code's; these calls fail for them.
//
// The mouse, the Windows 3.1 way: a press on an arrow sends SB_LINEUP (left or up arrow) or
// SB_LINEDOWN, on the shaft before or after the thumb SB_PAGEUP or SB_PAGEDOWN, and the
// release SB_ENDSCROLL. Dragging the thumb sends SB_THUMBTRACK with the position for the
// thumb's place at each move that changes it, and on release SB_THUMBPOSITION with the final
// position, then SB_ENDSCROLL. Positions are the nearest step of the range; the messages are
// posted with lParam = MAKELONG(position, 0) (0: the window's own bar, no control), position
// 0 for the codes that carry none. The bar never moves its thumb itself: the window
// procedure answers with SetScrollPos.
#include "user.h"

#include <algorithm>

namespace w16 {
namespace {

constexpr int kBox = kScrollBar;  // arrow boxes and thumb are squares of the bar's width

// Where the thumb lies along a bar `len` pixels long, measured from the bar's start;
// -1 when there is none.
int thumb_offset(int len, const ScrollState& st) {
    int travel = len - 3 * kBox;
    if (st.max <= st.min || travel < 0) return -1;
    return kBox + int((long long)(st.pos - st.min) * travel / (st.max - st.min));
}

// The position for the thumb placed at `off`, the nearest step of the range.
int16_t position_at(int len, int off, const ScrollState& st) {
    int travel = len - 3 * kBox;
    off = std::clamp(off, kBox, kBox + std::max(travel, 0));
    if (travel <= 0) return st.min;
    long long range = st.max - st.min;
    return int16_t(st.min + ((off - kBox) * range + travel / 2) / travel);
}

enum Part { kNone = -1, kThumb = -2 };

struct Drag {
    HWND w = 0;       // the window whose bar holds the button; 0 when none does
    bool vertical = false;
    int part = kNone;  // the SB_ code of the press, or kThumb
    int grab = 0;      // the pointer's offset inside the thumb
    int16_t pos = 0;   // the last position tracked
};
Drag drag;

void send(const Drag& d, int code, int16_t pos) {
    post(d.w, d.vertical ? WM_VSCROLL : WM_HSCROLL, WPARAM(code), MAKELONG(WORD(pos), 0));
}

// The bar at the screen point: its window, which bar, and the offset along it.
Window* bar_at(int x, int y, bool* vertical, int* along, int* len) {
    Window* w = window_under(x, y);
    if (!w) return nullptr;
    POINT o = client_origin_on_screen(w);
    RECT c = client_in_window(w);
    for (bool v : {true, false}) {
        if (!(w->style & (v ? WS_VSCROLL : WS_HSCROLL))) continue;
        RECT r = offset(scroll_bar_in_window(w, v), o.x - c.left, o.y - c.top);
        if (!contains(r, x, y)) continue;
        *vertical = v;
        *along = v ? y - r.top : x - r.left;
        *len = v ? r.bottom - r.top : r.right - r.left;
        return w;
    }
    return nullptr;
}

int along_of(const Drag& d, int x, int y, int* len) {
    Window* w = window(d.w);
    POINT o = client_origin_on_screen(w);
    RECT c = client_in_window(w);
    RECT r = offset(scroll_bar_in_window(w, d.vertical), o.x - c.left, o.y - c.top);
    *len = d.vertical ? r.bottom - r.top : r.right - r.left;
    return d.vertical ? y - r.top : x - r.left;
}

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
    int offset_px = thumb_offset(len, st);
    if (offset_px < 0) return;
    RECT thumb = vertical
        ? RECT{bar.left, int16_t(bar.top + offset_px), bar.right, int16_t(bar.top + offset_px + kBox)}
        : RECT{int16_t(bar.left + offset_px), bar.top, int16_t(bar.left + offset_px + kBox), bar.bottom};
    button(s, clip, thumb);
}

RECT scroll_bar_in_window(const Window* w, bool vertical) {
    RECT c = client_in_window(w);
    if (vertical) return RECT{c.right, c.top, int16_t(c.right + kBox), c.bottom};
    return RECT{c.left, c.bottom, c.right, int16_t(c.bottom + kBox)};
}

bool scroll_mouse_button(int x, int y, bool left, bool down) {
    if (!left) return window(drag.w) != nullptr;
    if (!down) {
        if (!window(drag.w)) return false;
        if (drag.part == kThumb) send(drag, SB_THUMBPOSITION, drag.pos);
        if (drag.part != kNone) send(drag, SB_ENDSCROLL, 0);
        drag = Drag{};
        return true;
    }
    bool vertical;
    int along, len;
    Window* w = bar_at(x, y, &vertical, &along, &len);
    if (!w) return false;
    if (!enabled_path(w)) return true;
    activate(top_level(w)->self);
    if (!(w = window(w->self))) return true;
    const ScrollState& st = vertical ? w->vscroll : w->hscroll;
    drag = Drag{w->self, vertical, kNone, 0, st.pos};
    int thumb = thumb_offset(len, st);
    if (along < kBox) drag.part = SB_LINEUP;
    else if (along >= len - kBox) drag.part = SB_LINEDOWN;
    else if (thumb < 0) drag.part = kNone;
    else if (along < thumb) drag.part = SB_PAGEUP;
    else if (along >= thumb + kBox) drag.part = SB_PAGEDOWN;
    else {
        drag.part = kThumb;
        drag.grab = along - thumb;
    }
    if (drag.part >= 0) send(drag, drag.part, 0);
    return true;
}

bool scroll_mouse_move(int x, int y) {
    Window* w = window(drag.w);
    if (!w) return false;
    if (drag.part != kThumb) return true;
    int len;
    int along = along_of(drag, x, y, &len);
    int16_t pos = position_at(len, along - drag.grab, drag.vertical ? w->vscroll : w->hscroll);
    if (pos != drag.pos) {
        drag.pos = pos;
        send(drag, SB_THUMBTRACK, pos);
    }
    return true;
}

// The wheel scrolls as the arrows of a scroll bar do: a notch away from the person is one
// SB_LINEUP, towards one SB_LINEDOWN, then SB_ENDSCROLL, posted to the window under the
// pointer or the nearest one above it that has that bar. With Shift the wheel scrolls
// sideways, away being left; a sideways wheel scrolls right as SB_LINEDOWN. A turn that no
// vertical bar takes is WM_MOUSEWHEEL to the window under the pointer.
void input_mouse_wheel(int x, int y, int up, int right, int mods) {
    note_pointer(x, y);
    if (menu_active() || window(drag.w)) return;
    if (mods & kShift) {
        right -= up;
        up = 0;
    }
    Window* under = window_under(x, y);
    if (!under || !enabled_path(under)) return;
    for (bool vertical : {true, false}) {
        const int lines = vertical ? -up : right;  // positive: SB_LINEDOWN
        if (lines == 0) continue;
        Window* w = under;
        while (!(w->style & (vertical ? WS_VSCROLL : WS_HSCROLL)) && !is_top_level(w)) w = window(w->parent);
        if (!(w->style & (vertical ? WS_VSCROLL : WS_HSCROLL))) {
            if (vertical) {
                const int delta = std::clamp(up * WHEEL_DELTA, -32768, 32767);
                post(under->self, WM_MOUSEWHEEL, WPARAM(delta), MAKELONG(WORD(x), WORD(y)));
            }
            continue;
        }
        const Drag d{w->self, vertical, kNone, 0, 0};
        for (int i = 0; i < std::abs(lines); ++i) send(d, lines > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        send(d, SB_ENDSCROLL, 0);
    }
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
