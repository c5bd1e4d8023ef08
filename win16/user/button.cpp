// SPDX-License-Identifier: MIT
// button.cpp: the "button" class, push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON) in the
// Windows 3.1 look: a grey raised face with a black frame, the text centred, grey when the
// button itself is disabled (not when only its parent is: a dialog's owner stays readable), a
// dotted rectangle around it while the button has the focus.
//
// A press of the left button takes the capture and the focus and shows the button pushed
// while the pointer stays inside; the release inside clicks it. Space pushes the focused
// button and its release clicks it. A click sends the parent WM_COMMAND with the button's id
// and MAKELONG(button, BN_CLICKED).
//
// The thick frame of the default button: inside a dialog the focused push button has it,
// and while no push button has the focus the BS_DEFPUSHBUTTON ones have it; elsewhere
// exactly the BS_DEFPUSHBUTTON ones.
#include "font.h"
#include "user.h"

#include <map>

namespace w16 {
namespace {

constexpr DWORD kTypeMask = 0x000F;

struct State {
    bool pushed = false;  // drawn pushed in
    bool mouse = false;   // the left button went down on it and is still down
    bool space = false;   // Space went down on it and is still down
};
std::map<HWND, State> states;

bool is_default_style(const Window* w) { return (w->style & kTypeMask) == BS_DEFPUSHBUTTON; }

bool looks_default(const Window* w) {
    if (!is_dialog(w->parent)) return is_default_style(w);
    Window* f = window(GetFocus());
    if (f == w) return true;
    if (f && !is_top_level(f) && f->parent == w->parent && f->cls == w->cls) return false;
    return is_default_style(w);
}

// The buttons whose frame depends on where the focus is: this one and the default ones
// beside it.
void focus_moved(Window* w) {
    invalidate(w, nullptr, FALSE);
    if (!is_dialog(w->parent)) return;
    for (HWND c : window(w->parent)->children)
        if (Window* b = window(c); b && b != w && b->cls == w->cls && is_default_style(b)) invalidate(b, nullptr, FALSE);
}

void set_pushed(HWND h, bool pushed) {
    State& st = states[h];
    if (st.pushed == pushed) return;
    st.pushed = pushed;
    invalidate(window(h), nullptr, FALSE);
}

void click(HWND h) {
    Window* w = window(h);
    if (!w || is_top_level(w)) return;
    SendMessage(w->parent, WM_COMMAND, WPARAM(w->id), MAKELONG(h, BN_CLICKED));
}

void paint(HWND h) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    Window* w = window(h);
    Canvas c = canvas(w, ps.rcPaint);
    if (c.s) {
        RECT label = draw_button_face(c, client_rect(w), states[h].pushed, looks_default(w));
        int tw = label_width(w->title), th = font_height();
        int x = (label.left + label.right - tw) / 2, y = (label.top + label.bottom - th) / 2;
        Canvas inside = c;
        inside.clip = intersect(c.clip, c.at(label));
        draw_label(*c.s, inside.clip, c.o.x + x, c.o.y + y, w->title, IsWindowEnabled(h) ? kBlack : kGrey);
        if (GetFocus() == h)
            draw_focus_dots(inside, intersect(label, RECT{int16_t(x - 2), int16_t(y), int16_t(x + tw + 2), int16_t(y + th)}));
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = window(h);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT:
        paint(h);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON | (is_default_style(w) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_LBUTTONDOWN:
        states[h].mouse = true;
        SetCapture(h);
        if (GetFocus() != h) SetFocus(h);
        set_pushed(h, true);
        return 0;
    case WM_MOUSEMOVE:
        if (states[h].mouse) {
            int x = int16_t(LOWORD(DWORD(lp))), y = int16_t(HIWORD(DWORD(lp)));
            set_pushed(h, contains(client_rect(w), x, y));
        }
        return 0;
    case WM_LBUTTONUP: {
        State& st = states[h];
        if (!st.mouse) return 0;
        st.mouse = false;
        ReleaseCapture();
        int x = int16_t(LOWORD(DWORD(lp))), y = int16_t(HIWORD(DWORD(lp)));
        set_pushed(h, false);
        if (contains(client_rect(w), x, y)) click(h);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_SPACE && !states[h].mouse) {
            states[h].space = true;
            set_pushed(h, true);
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && states[h].space) {
            states[h].space = false;
            set_pushed(h, false);
            click(h);
        }
        return 0;
    case WM_SETFOCUS:
        focus_moved(w);
        return 0;
    case WM_KILLFOCUS: {
        State& st = states[h];
        if (st.mouse) ReleaseCapture();
        st.mouse = st.space = false;
        set_pushed(h, false);
        focus_moved(w);
        return 0;
    }
    case WM_ENABLE:
        invalidate(w, nullptr, FALSE);
        return 0;
    case WM_DESTROY:
        states.erase(h);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace w16
