// SPDX-License-Identifier: MIT
// dialog_driver.h: a person at the keyboard and mouse while a modal dialog or message box of
// the layer runs in the test's own process. The steps are run one at a time by a hidden
// window of their own, each from a message posted after the input of the step before, so
// each step sees the effects of the ones before it. A dialog still open after the last step
// is ended with kUnfinished.
#pragma once

#include "user/user.h"

#include <functional>
#include <vector>

namespace dd {

constexpr int16_t kUnfinished = -99;
constexpr UINT kStep = WM_USER + 0x77;

inline std::vector<std::function<void()>> steps;
inline size_t next_step = 0;
inline WPARAM generation = 0;  // a step message of an earlier run is left alone

inline LRESULT driver_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kStep) return DefWindowProc(w, msg, wp, lp);
    if (wp != generation) return 0;
    if (next_step < steps.size()) {
        steps[next_step++]();
        PostMessage(w, kStep, generation, 0);
    } else if (w16::is_dialog(w16::active_window())) {
        EndDialog(w16::active_window(), kUnfinished);
    }
    return 0;
}

// Sets the steps to run once the next modal loop is up.
inline void will_run(std::vector<std::function<void()>> s) {
    static HWND driver = [] {
        w16::WindowClass* c = w16::layer_class("test dialog driver", driver_proc, 0);
        return CreateWindow(c->name.c_str(), "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    }();
    steps = std::move(s);
    next_step = 0;
    PostMessage(driver, kStep, ++generation, 0);
}

inline HWND dialog() { return w16::active_window(); }

// A step that paints the dialog as it stands and composes its picture into *s.
inline std::function<void()> shoot(w16::Surface* s) {
    return [s] {
        UpdateWindow(dialog());
        w16::compose_window(dialog(), *s);
    };
}

inline void key(WPARAM vk, char ch = 0, int mods = 0) {
    w16::input_key(vk, ch, mods, true);
    w16::input_key(vk, 0, mods, false);
}

// The left button pressed and released at (x, y) of a window's client area.
inline void press(HWND w, int x, int y) {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(w, &p);
    w16::input_mouse_move(p.x, p.y);
    w16::input_mouse_button(p.x, p.y, true, true);
}
inline void release(HWND w, int x, int y) {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(w, &p);
    w16::input_mouse_move(p.x, p.y);
    w16::input_mouse_button(p.x, p.y, true, false);
}
inline void click(HWND w, int x, int y) {
    press(w, x, y);
    release(w, x, y);
}

}  // namespace dd
