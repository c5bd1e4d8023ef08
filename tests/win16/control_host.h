// SPDX-License-Identifier: MIT
// control_host.h: a plain pop-up window of the test's own (at kHostX, kHostY on the screen,
// no frame, so that its surface is its client area) to put the layer's controls in, with
// the person's input driven through USER's input calls and the WM_COMMAND notifications
// the host receives recorded.
#pragma once

#include "test_support.h"
#include "user/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Notice {
    WPARAM id;
    HWND control;
    WORD code;
};

inline std::vector<Notice>& notices() {
    static std::vector<Notice> n;
    return n;
}

inline LRESULT host_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) notices().push_back(Notice{wp, HWND(LOWORD(DWORD(lp))), HIWORD(DWORD(lp))});
    return DefWindowProc(w, msg, wp, lp);
}

class ControlHost : public qt::HeadlessTest {
protected:
    static constexpr int16_t kHostX = 40, kHostY = 30;

    void SetUp() override {
        start("test_controls");
        ASSERT_TRUE(qt::register_class(inst, "ControlHost", host_proc, HBRUSH(GetStockObject(LTGRAY_BRUSH))));
        host = CreateWindow("ControlHost", "host", WS_POPUP | WS_VISIBLE, kHostX, kHostY, 300, 200, 0, 0, inst, nullptr);
        ASSERT_NE(host, 0);
        drain();
        notices().clear();
    }
    void TearDown() override {
        DestroyWindow(host);
        drain();
    }
    HWND make(const char* cls, const char* text, DWORD style, int16_t x, int16_t y, int16_t w, int16_t h,
              int16_t id = 100) {
        HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host, HMENU(id), inst, nullptr);
        EXPECT_NE(c, 0) << cls;
        drain();
        return c;
    }
    // A key pressed and released, with the character it types (0 for none).
    static void key(WPARAM vk, int mods = 0, char ch = 0) {
        w16::input_key(vk, ch, mods, true);
        w16::input_key(vk, 0, mods, false);
        drain();
    }
    // Characters as typed: those of a US keyboard as its keys, any other as the host's text
    // input gives it (the bytes of one character, in WM_CHARs).
    static void type(const std::string& text) {
        for (size_t i = 0; i < text.size(); i = w16::utf8_next(text, i)) {
            int mods = 0;
            WPARAM vk = (BYTE(text[i]) < 0x80) ? w16::key_for_char(text[i], &mods) : 0;
            if (vk) {
                key(vk, mods, text[i]);
            } else {
                w16::input_text(text.substr(i, w16::utf8_next(text, i) - i));
                drain();
            }
        }
    }
    // Mouse input at a point of a window's client area.
    static POINT screen(HWND w, int x, int y) {
        POINT p{int16_t(x), int16_t(y)};
        ClientToScreen(w, &p);
        return p;
    }
    static void press(HWND w, int x, int y) {
        POINT p = screen(w, x, y);
        w16::input_mouse_button(p.x, p.y, true, true);
        drain();
    }
    static void release(HWND w, int x, int y) {
        POINT p = screen(w, x, y);
        w16::input_mouse_button(p.x, p.y, true, false);
        drain();
    }
    static void move(HWND w, int x, int y) {
        POINT p = screen(w, x, y);
        w16::input_mouse_move(p.x, p.y);
        drain();
    }
    static void click(HWND w, int x, int y) {
        press(w, x, y);
        release(w, x, y);
    }
    static std::string text(HWND w) {
        char buf[256] = "";
        LRESULT n = SendMessage(w, WM_GETTEXT, sizeof buf, w16::pointer_key(buf));
        EXPECT_EQ(n, LRESULT(std::string(buf).size()));
        return buf;
    }
    static std::vector<WORD> codes(WORD id) {
        std::vector<WORD> v;
        for (const Notice& n : notices())
            if (n.id == id) v.push_back(n.code);
        return v;
    }
    // A pixel of the window's client area, as the surface holds it.
    static uint32_t pixel(HWND w, int x, int y) {
        w16::Window* win = w16::window(w);
        w16::Window* top = w16::top_level(win);
        POINT o = w16::client_origin_on_surface(win);
        return top->surface->row(o.y + y)[o.x + x];
    }
    // How many pixels of the colour a rectangle of the client area holds.
    static int count(HWND w, RECT r, uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pixel(w, x, y) == colour;
        return n;
    }

    HWND host = 0;
};
