// SPDX-License-Identifier: MIT
// backend.h: what a screen is asked to do and what it reports. A backend sees surfaces,
// rectangles, titles and cursor shapes, never USER's windows: the one bridge between them is
// user/screen.cpp. Files:
//   headless.cpp  a screen in memory (tests, scripts): input comes only from scripts
//   scale.cpp     the whole-number scale of the real screen
//   sdl.cpp       the real screen: one host window per top-level window (the only SDL file),
//                 built as the module win16_sdl.so
//   sdl_module.cpp finds and opens that module when a program first uses the real screen
// A backend links nothing of USER: what it reports goes to the HostEvents it is handed when
// it is made (USER's screen.cpp hands its own).
#pragma once

#include "core.h"

#include <memory>
#include <string>

namespace w16 {

// A host window is known by the handle of the layer's top-level window it shows, a key here
// and nothing more. Positions and sizes are in pixels of the layer.
struct HostWindow {
    std::string title;
    int x = 0, y = 0;           // where the surface's top-left pixel lies on the screen
    int width = 1, height = 1;  // the surface's size, at least 1 x 1
    bool visible = false;
    bool framed = false;        // the host draws a caption and frame (else: borderless)
    bool resizable = false;
    bool minimize_box = false, maximize_box = false;  // the window may be minimized, maximized
    bool modal_dialog = false;  // a dialog with an owner: modal for it, never minimized
    bool topmost = false;       // above every other top-level window
    HWND owner = 0;             // the host window it is modal for, 0 for none
};

// What a backend reports. Points are in pixels of the layer from the top-left of host window
// `id`'s surface; a window that is gone meanwhile is ignored.
class HostEvents {
public:
    virtual ~HostEvents() = default;
    virtual void mouse_move(HWND id, int x, int y) = 0;
    virtual void mouse_button(HWND id, int x, int y, bool left, bool down) = 0;
    // `up` notches away from the person, `right` of a sideways wheel, with the held modifiers.
    virtual void mouse_wheel(HWND id, int x, int y, int up, int right, int mods) = 0;
    // Keys and text carry no window: they go to the layer's focus as they come. `ch` is the
    // character a key types with its modifiers (0 for none); text is UTF-8.
    virtual void key(WPARAM vk, char ch, int mods, bool down) = 0;
    virtual void text(const std::string& text) = 0;
    virtual void close(HWND id) = 0;                   // the person asked the window to close
    virtual void moved(HWND id, int x, int y) = 0;     // the surface's top-left now lies at (x, y)
    virtual void resized(HWND id, int width, int height) = 0;  // the host gave the surface this size
    virtual void exposed(HWND id) = 0;                 // the host lost what it showed: present again
    virtual void focus(HWND id) = 0;                   // the host gave the window the focus
    virtual void unfocused(HWND id) = 0;               // the host took the focus from the window
    virtual void quit() = 0;  // a signal (SIGTERM at logout, SIGINT) asks to end
};

enum class HostCursor : uint8_t { Hidden, Arrow, Wait };

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual int screen_width() const = 0;
    virtual int screen_height() const = 0;
    // The part of the screen that windows are placed in: without the desktop's panels and
    // docks, where the host tells them; else the whole screen.
    virtual RECT work_area() const {
        return RECT{0, 0, int16_t(screen_width()), int16_t(screen_height())};
    }
    // A host window appeared or changed (title, size, visibility, order), or went.
    virtual void window_changed(HWND id, const HostWindow& w) = 0;
    virtual void window_gone(HWND id) = 0;
    // The host brings the window above every other window.
    virtual void raise(HWND id) = 0;
    // Shows what the window's surface holds now.
    virtual void present(HWND id, const Surface& s) = 0;
    virtual void set_cursor(HostCursor c) = 0;
    // The class the program's host windows made from now on carry for the desktop.
    virtual void set_program_class(const std::string&) {}
    // Hands over the input that arrived; when `wait_ms` is not 0 and none has, first waits
    // up to wait_ms milliseconds (-1: without limit) for input or for `fd` (-1: none) to
    // become readable.
    virtual void pump(int wait_ms, int fd) = 0;
    // The host's clipboard, null when the backend reaches none.
    virtual const ClipboardHost* clipboard() const { return nullptr; }
};

std::unique_ptr<Backend> headless_backend(int width, int height);
// The real screen through SDL2, reporting to `events`; null (with the reason on standard
// error, one line) when it cannot open. SDL, X and what they load stay out of the process
// until this is called: the screen is a module of its own, opened here (RTLD_NOW, never
// closed) from where the program's layout says it lies (nowhere without a layout).
std::unique_ptr<Backend> sdl_backend(HostEvents& events, const Layout* layout);
// Where the module lies for the program in file `program` (an absolute path without links)
// with `layout`: the layout's module directory under the prefix of the first of its program
// directories that the program lies in; empty when it lies in none.
std::string sdl_module_path(const std::string& program, const Layout& layout);
// The module's one entry point, which sdl_backend looks up: the screen, or null with the
// reason on standard error. The caller owns what it returns.
extern "C" Backend* w16_sdl_screen(HostEvents& events);

// The scale of the real screen: `setting` (W16_SCALE) when it is a whole number from 1 to
// kMaxScreenScale, else chosen from the display's density in dots per inch (0 when
// unknown): 1 below 144, 2 from 144, 3 from 240. A malformed setting is named on standard
// error.
constexpr int kMaxScreenScale = 8;
int screen_scale(const char* setting, float dpi);

}  // namespace w16
