// SPDX-License-Identifier: MIT
// queue.cpp: the process's message queue. GetMessage hands out, in this order, posted
// messages, then WM_QUIT once PostQuitMessage was called, then WM_PAINT for the first window
// (parents before children) that has an update region; with nothing of these it runs the
// idle step and waits for the backend's input or the bus.
#include "user.h"

#include <chrono>
#include <deque>

namespace w16 {
namespace {

std::deque<MSG> queue;
bool quit_pending = false;
int16_t quit_code = 0;
POINT last_pointer{0, 0};

DWORD now_ms() {
    static const auto start = std::chrono::steady_clock::now();
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start).count());
}

bool in_range(UINT msg, UINT first, UINT last) {
    return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

// Takes the next message for the filter; `remove` false leaves posted messages and the quit
// request in place.
bool take(MSG* m, HWND w, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if ((w && it->hwnd != w) || !in_range(it->message, first, last)) continue;
        *m = *it;
        if (remove) {
            queue.erase(it);
            note_taken(*m);
        }
        return true;
    }
    if (quit_pending) {
        *m = MSG{0, WM_QUIT, WPARAM(quit_code), 0, now_ms(), last_pointer};
        if (remove) quit_pending = false;
        return true;
    }
    if (!in_range(WM_PAINT, first, last)) return false;
    HWND p = next_paint_window();
    if (!p || (w && p != w)) return false;
    if (Window* win = window(p)) repaint_nonclient(win);
    *m = MSG{p, WM_PAINT, 0, 0, now_ms(), last_pointer};
    return true;
}

bool queue_empty() { return queue.empty() && !quit_pending; }

}  // namespace

void post(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    queue.push_back(MSG{w, msg, wp, lp, now_ms(), last_pointer});
}

void post_next(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    queue.push_front(MSG{w, msg, wp, lp, now_ms(), last_pointer});
}

void note_pointer(int x, int y) { last_pointer = POINT{int16_t(x), int16_t(y)}; }

void deliver_registered(const std::string& text, WPARAM wp, LPARAM lp) {
    // Only texts this process registered mean anything here; registering whatever arrives
    // would let any sender use up the numbers.
    UINT msg = registered_message(text);
    if (msg < 0xC000) return;
    script_received(text);
    for (HWND t : top_windows()) post(t, msg, wp, lp);
}

void idle(bool may_wait) {
    for (HWND t : top_windows()) {
        Window* w = window(t);
        if (w && w->dirty && (w->style & WS_VISIBLE)) {
            w->dirty = false;
            screen_present(t);
        }
    }
    reap_children();
    if (bus_fd() >= 0) bus_receive(deliver_registered);
    screen_pump(0, -1);
    if (!queue_empty() || paint_pending()) return;
    int wait = -1;
    if (script_running()) {
        wait = script_step();
        if (wait == 0) return;
    }
    if (may_wait) screen_pump(wait, wake_fd());
}

}  // namespace w16

using namespace w16;

BOOL GetMessage(MSG* m, HWND w, UINT first, UINT last) {
    if (!m) return FALSE;
    while (!take(m, w, first, last, true)) idle(true);
    return m->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* m, HWND w, UINT first, UINT last, UINT flags) {
    if (!m) return FALSE;
    bool remove = flags & PM_REMOVE;
    if (take(m, w, first, last, remove)) return TRUE;
    idle(false);
    return take(m, w, first, last, remove) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* m) {
    if (!m) return 0;
    Window* w = window(m->hwnd);
    if (!w) return 0;
    return w->proc(m->hwnd, m->message, m->wParam, m->lParam);
}

BOOL PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (w == HWND_BROADCAST) {
        for (HWND t : top_windows()) post(t, msg, wp, lp);
        if (msg >= 0xC000) {
            std::string text = registered_message_text(msg);
            if (!text.empty()) {
                bus_send(text, wp, lp);
                trace({"Broadcast", text, std::to_string(wp), std::to_string(lp)});
            }
        }
        return TRUE;
    }
    if (!window(w)) return FALSE;
    post(w, msg, wp, lp);
    return TRUE;
}

LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (w == HWND_BROADCAST) {
        std::vector<HWND> tops = top_windows();
        for (HWND t : tops)
            if (Window* win = window(t)) win->proc(t, msg, wp, lp);
        return 0;
    }
    Window* win = window(w);
    return win ? win->proc(w, msg, wp, lp) : 0;
}

void PostQuitMessage(int16_t code) {
    quit_pending = true;
    quit_code = code;
}
