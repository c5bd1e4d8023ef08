// SPDX-License-Identifier: MIT
// defwnd.cpp: what a window does with the messages its procedure leaves alone.
#include "user.h"

#include <algorithm>

namespace w16 {

}  // namespace w16

using namespace w16;

LRESULT DefWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    Window* win = window(w);
    if (!win) return 0;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(w);
        return 0;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_CLOSE) SendMessage(top_level(win)->self, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_F4 && (lp & (LPARAM(1) << 29)))
            SendMessage(top_level(win)->self, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_MOUSEWHEEL:
        if (!is_top_level(win)) return SendMessage(win->parent, msg, wp, lp);
        return 0;
    case WM_SETTEXT:
        SetWindowText(w, pointer_of_key_as<const char>(lp));
        return TRUE;
    case WM_GETTEXT:
        return GetWindowText(w, pointer_of_key_as<char>(lp), int16_t(std::min<WPARAM>(wp, 0x7FFF)));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength(w);
    case WM_ERASEBKGND: {
        HBRUSH brush = win->cls->background;
        if (!brush) return 0;
        RECT r = client_rect(win);
        FillRect(HDC(wp), &r, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    default:
        return 0;
    }
}
