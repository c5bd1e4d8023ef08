// SPDX-License-Identifier: MIT
// screen.cpp: the one bridge between USER and the backend. The backend is chosen by
// W16_VIDEO (sdl or headless; sdl by default when a display is there); the headless screen
// is W16_SCREEN ("WIDTHxHEIGHT", default 640x480). USER's top-level windows are described to
// the backend as host windows (title, place, size, kind), and what the backend reports of
// them, in points of their surfaces, becomes screen input and window changes here.
#include "backend.h"
#include "user.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace w16 {
namespace {

std::unique_ptr<Backend> running;
bool open_wanted = false;  // screen_open was called: the first use opens W16_VIDEO's backend

std::unique_ptr<Backend> open_backend();

// The backend, opened at its first use; the host's clipboard, where it has one, is the
// layer's from then on, until the backend is closed.
Backend& backend() {
    if (!running) {
        running = open_wanted ? open_backend() : headless_backend(640, 480);
        if (const ClipboardHost* c = running->clipboard()) set_clipboard_host(c);
    }
    return *running;
}

void close_backend() {
    if (running && running->clipboard()) set_clipboard_host(nullptr);
    running.reset();
}

void headless_size(int* w, int* h) {
    *w = 640;
    *h = 480;
    const char* s = std::getenv("W16_SCREEN");
    if (!s || !*s) return;
    int x = 0, y = 0;
    char extra = 0;
    if (std::sscanf(s, "%dx%d%c", &x, &y, &extra) == 2 && x >= 64 && x <= 4096 && y >= 64 && y <= 4096) {
        *w = x;
        *h = y;
    } else {
        std::fprintf(stderr, "win16: W16_SCREEN=%s is not WIDTHxHEIGHT (64 to 4096); using 640x480\n", s);
    }
}

HostWindow describe(HWND h, const Window* w) {
    Insets d = host_decor(w);
    HostWindow hw;
    hw.title = w->title;
    hw.x = w->rect.left + d.left;
    hw.y = w->rect.top + d.top;
    hw.width = std::max(w->surface ? w->surface->w : 1, 1);
    hw.height = std::max(w->surface ? w->surface->h : 1, 1);
    hw.visible = (w->style & WS_VISIBLE) != 0;
    hw.framed = d.top != 0;
    hw.resizable = (w->style & WS_THICKFRAME) != 0;
    hw.minimize_box = (w->style & WS_MINIMIZEBOX) != 0;
    hw.maximize_box = (w->style & WS_MAXIMIZEBOX) != 0;
    hw.modal_dialog = is_dialog(h) && w->owner;
    hw.topmost = !top_windows().empty() && top_windows().back() == h;
    if (Window* o = window(w->owner)) hw.owner = top_level(o)->self;
    return hw;
}

// A point of a host window's surface in screen coordinates; false when the window is gone.
bool to_screen(HWND h, int x, int y, POINT* p) {
    const Window* w = window(h);
    if (!w) return false;
    Insets d = host_decor(w);
    *p = POINT{int16_t(w->rect.left + d.left + x), int16_t(w->rect.top + d.top + y)};
    return true;
}

// ---- what the backend reports ------------------------------------------------------------

// The backend's reports, in points of host window surfaces, made screen input and window
// changes of USER.
class Reports : public HostEvents {
public:
    void mouse_move(HWND id, int x, int y) override {
        if (POINT p; to_screen(id, x, y, &p)) input_mouse_move(p.x, p.y);
    }
    void mouse_button(HWND id, int x, int y, bool left, bool down) override {
        if (POINT p; to_screen(id, x, y, &p)) input_mouse_button(p.x, p.y, left, down);
    }
    void mouse_wheel(HWND id, int x, int y, int up, int right, int mods) override {
        if (POINT p; to_screen(id, x, y, &p)) input_mouse_wheel(p.x, p.y, up, right, mods);
    }
    void key(WPARAM vk, char ch, int mods, bool down) override { input_key(vk, ch, mods, down); }
    void text(const std::string& text) override { input_text(text); }
    void close(HWND id) override {
        const Window* w = window(id);
        if (w && enabled_path(w)) PostMessage(id, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void moved(HWND id, int x, int y) override {
        Window* w = window(id);
        if (!w) return;
        Insets d = host_decor(w);
        int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        w->rect.left = int16_t(x - d.left);
        w->rect.top = int16_t(y - d.top);
        w->rect.right = int16_t(w->rect.left + width);
        w->rect.bottom = int16_t(w->rect.top + height);
    }
    void resized(HWND id, int width, int height) override {
        Window* w = window(id);
        if (!w || (w->surface && width == w->surface->w && height == w->surface->h)) return;
        Insets d = host_decor(w);
        MoveWindow(id, w->rect.left, w->rect.top, int16_t(width + d.left + d.right),
                   int16_t(height + d.top + d.bottom), TRUE);
    }
    void exposed(HWND id) override { screen_present(id); }
    void focus(HWND id) override {
        menu_focus_moved(false);
        const Window* w = window(id);
        if (w && enabled_path(w) && active_window() != id) activate(id);
    }
    void unfocused(HWND) override { menu_focus_moved(true); }
    void quit() override { quit_program(); }
};

Reports reports;

std::unique_ptr<Backend> open_backend() {
    int w, h;
    headless_size(&w, &h);
    const char* video = std::getenv("W16_VIDEO");
    bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                   (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    bool want_sdl = video && *video ? std::strcmp(video, "sdl") == 0 : display;
    if (video && *video && std::strcmp(video, "sdl") != 0 && std::strcmp(video, "headless") != 0)
        std::fprintf(stderr, "win16: unknown W16_VIDEO=%s; using headless\n", video);
    if (want_sdl) {
        const Program* p = current_program();
        if (auto b = sdl_backend(reports, p ? p->layout : nullptr)) {
            if (p && p->desktop_entry) b->set_program_class(p->desktop_entry);
            return b;
        }  // else the reason is on standard error
    }
    return headless_backend(w, h);
}

}  // namespace

void screen_open() {
    close_backend();
    open_wanted = true;
}

void screen_close() {
    close_backend();
    open_wanted = false;
}
int screen_width() { return backend().screen_width(); }
int screen_height() { return backend().screen_height(); }
RECT screen_work_area() { return backend().work_area(); }
bool screen_headless() { return std::strcmp(backend().name(), "headless") == 0; }

void screen_window_changed(HWND h) {
    Window* w = window(h);
    if (!w) return;
    backend().window_changed(h, describe(h, w));
    // A window shown or changed is presented whole at the next idle step.
    if (w->style & WS_VISIBLE) w->dirty = true;
}

void screen_window_gone(HWND h) { backend().window_gone(h); }
void screen_raise(HWND h) { backend().raise(h); }

void screen_present(HWND h) {
    const Window* w = window(h);
    if (!w || !w->surface) return;
    backend().present(h, *w->surface);
    // After the host has the picture: a benchmark reads from it when a picture reached the screen.
    if (tracing()) trace({"Present", window_class_name(h)});
}

void screen_set_cursor(HCURSOR c) {
    if (!c) backend().set_cursor(HostCursor::Hidden);
    else backend().set_cursor(cursor_shape(c) == CursorShape::Wait ? HostCursor::Wait : HostCursor::Arrow);
}

void screen_pump(int wait_ms, int fd) { backend().pump(wait_ms, fd); }

}  // namespace w16
