// SPDX-License-Identifier: MIT
// input.cpp: a person's input turned into messages. Mouse messages go to the window under
// the pointer (the deepest visible child whose client area holds it) or to the capture, in
// that window's client coordinates; a click into a disabled window, or into a window inside
// a disabled one, goes nowhere. Keys go to the focus window, else the active window.
#include "user.h"

namespace w16 {
namespace {

HWND focus = 0, capture = 0, active = 0;
bool left_down = false, right_down = false;
int held_mods = 0;
int taken_mods = 0;  // the modifiers of the input message last taken from the queue

RECT screen_rect(Window* w) {
    RECT r;
    GetWindowRect(w->self, &r);
    return r;
}

Window* deepest_at(Window* w, int x, int y) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = window(*it);
        if (c && (c->style & WS_VISIBLE) && contains(screen_rect(c), x, y)) return deepest_at(c, x, y);
    }
    return w;
}

// The window whose client area holds the screen point, null when the point is on no window
// or on a window's non-client part.
Window* window_at(int x, int y) {
    Window* w = window_under(x, y);
    if (!w) return nullptr;
    POINT o = client_origin_on_screen(w);
    return contains(client_rect(w), x - o.x, y - o.y) ? w : nullptr;
}

WPARAM mouse_flags() {
    WPARAM f = 0;
    if (left_down) f |= MK_LBUTTON;
    if (right_down) f |= MK_RBUTTON;
    if (held_mods & kShift) f |= MK_SHIFT;
    if (held_mods & kCtrl) f |= MK_CONTROL;
    return f;
}

void post_mouse(Window* w, UINT msg, int x, int y) {
    POINT o = client_origin_on_screen(w);
    post(w->self, msg, mouse_flags(), MAKELONG(WORD(x - o.x), WORD(y - o.y)));
}

}  // namespace

Window* window_under(int x, int y) {
    const std::vector<HWND>& tops = top_windows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* t = window(*it);
        if (t && (t->style & WS_VISIBLE) && contains(t->rect, x, y)) return deepest_at(t, x, y);
    }
    return nullptr;
}

LPARAM key_lparam(char ch, bool alt, bool up) {
    DWORD lp = 1 | DWORD(BYTE(ch)) << 16;
    if (alt) lp |= DWORD(1) << 29;
    if (up) lp |= DWORD(3) << 30;
    return LPARAM(lp);
}

void input_mouse_move(int x, int y) {
    note_pointer(x, y);
    if (menu_mouse_move(x, y) || scroll_mouse_move(x, y)) return;
    Window* w = capture ? window(capture) : window_at(x, y);
    if (!w) return;
    if (!capture && !enabled_path(w)) return;
    if (w->cls->cursor) SetCursor(w->cls->cursor);
    post_mouse(w, WM_MOUSEMOVE, x, y);
}

void input_mouse_button(int x, int y, bool left, bool down) {
    note_pointer(x, y);
    (left ? left_down : right_down) = down;
    if (menu_mouse_button(x, y, left, down) || scroll_mouse_button(x, y, left, down)) return;
    Window* w = capture ? window(capture) : window_at(x, y);
    if (!w || (!capture && !enabled_path(w))) return;
    if (down) {
        Window* top = top_level(w);
        if (top->self != active) activate(top->self);
        if (!(w = capture ? window(capture) : window_at(x, y))) return;
    }
    UINT msg = left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    post_mouse(w, msg, x, y);
}

void input_key(WPARAM vk, char ch, int mods, bool down) {
    held_mods = down ? mods : 0;
    if (menu_key(vk, ch, mods, down)) return;
    HWND target = window(focus) ? focus : active;
    if (!window(target)) return;
    bool alt = mods & kAlt;
    bool sys = alt || vk == VK_F10;
    UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM lp = key_lparam(ch, alt, !down);
    if (mods & kShift) lp |= kKeyShift;
    if (mods & kCtrl) lp |= kKeyCtrl;
    post(target, msg, vk, lp);
}

void input_text(const std::string& text) {
    for (size_t i = 0; i < text.size(); i = utf8_next(text, i)) {
        int len;
        uint32_t c = utf8_decode(text.data() + i, text.size() - i, &len);
        if (c == kNotChar || c < 0x20 || c == 0x7F) continue;  // text input carries no controls
        // An open menu takes the characters as its mnemonics.
        if (menu_key(0, c < 0x80 ? char(c) : 0, 0, true)) continue;
        HWND target = window(focus) ? focus : active;
        if (!window(target)) return;
        for (size_t k = i; k < i + size_t(len); ++k) post(target, WM_CHAR, BYTE(text[k]), key_lparam(text[k], false, false));
    }
}

bool gather_char(std::string& pending, BYTE c, std::string* out) {
    bool lead = c >= 0xC2 && c <= 0xF4, more = (c & 0xC0) == 0x80;
    if (lead) {
        pending.assign(1, char(c));
        return false;
    }
    if (!more || pending.empty()) {
        pending.clear();
        return false;
    }
    pending += char(c);
    BYTE first = BYTE(pending[0]);
    size_t want = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (pending.size() < want) return false;
    int len;
    bool whole = utf8_decode(pending.data(), pending.size(), &len) != kNotChar;
    out->swap(pending);
    pending.clear();
    return whole;
}

// Key messages carry their modifiers in lParam, mouse messages in wParam's MK_ flags.
void note_taken(const MSG& m) {
    if (m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR) {
        const DWORD lp = DWORD(m.lParam);
        taken_mods = (lp & DWORD(kKeyShift) ? kShift : 0) | (lp & DWORD(kKeyCtrl) ? kCtrl : 0) |
                     (lp & (DWORD(1) << 29) ? kAlt : 0);
    } else if (m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONUP) {
        taken_mods = (m.wParam & MK_SHIFT ? kShift : 0) | (m.wParam & MK_CONTROL ? kCtrl : 0);
    }
}

HWND active_window() { return window(active) ? active : 0; }

void activate(HWND w) {
    Window* win = window(w);
    if (!win || !is_top_level(win) || win->never_active) return;
    if (top_windows().empty() || top_windows().back() != w) BringWindowToTop(w);
    if (active != w) {
        HWND old = active;
        active = w;
        if (window(old)) SendMessage(old, WM_ACTIVATE, 0, 0);
        SendMessage(w, WM_ACTIVATE, 1, 0);
    }
    Window* f = window(focus);
    if (!f || top_level(f) != window(w)) SetFocus(w);
}

void window_gone(HWND w) {
    if (focus == w) focus = 0;
    if (capture == w) capture = 0;
    if (active != w) return;
    active = 0;
    Window* gone = window(w);
    HWND next = 0;
    if (gone && is_top_level(gone) && window(gone->owner) && IsWindowVisible(gone->owner)) next = gone->owner;
    const std::vector<HWND>& tops = top_windows();
    for (auto it = tops.rbegin(); !next && it != tops.rend(); ++it)
        if (*it != w && IsWindowVisible(*it) && IsWindowEnabled(*it)) next = *it;
    if (next) activate(next);
}

}  // namespace w16

using namespace w16;

BOOL TranslateMessage(const MSG* m) {
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
    char ch = char(BYTE(DWORD(m->lParam) >> 16));
    if (!ch) return FALSE;
    post_next(m->hwnd, m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, BYTE(ch), m->lParam);
    return TRUE;
}

HWND SetFocus(HWND w) {
    if (w && !window(w)) return 0;
    HWND old = window(focus) ? focus : 0;
    if (old == w) return old;
    focus = w;
    if (old) SendMessage(old, WM_KILLFOCUS, w, 0);
    if (window(w) && focus == w) SendMessage(w, WM_SETFOCUS, old, 0);
    return old;
}

int16_t GetKeyState(int16_t vk) {
    const int mod = vk == VK_SHIFT ? kShift : vk == VK_CONTROL ? kCtrl : vk == VK_MENU ? kAlt : 0;
    return taken_mods & mod ? int16_t(0x8000) : 0;
}

HWND GetFocus() { return window(focus) ? focus : 0; }

HWND SetCapture(HWND w) {
    HWND old = window(capture) ? capture : 0;
    capture = window(w) ? w : 0;
    return old;
}

void ReleaseCapture() { capture = 0; }
