// backend.h: what USER asks of a screen. Files:
//   headless.cpp  a screen in memory (tests, scripts): input comes only from scripts
//   compose.cpp   the desktop picture: visible top-level windows with caption and frame
//   png.cpp       writing a surface as a PNG file (libpng)
//   scale.cpp     the whole-number scale of the real screen
//   sdl.cpp       the real screen: one host window per top-level window (the only SDL file)
// The backend reports a person's input through the input_* calls of user.h.
#pragma once

#include "core.h"

#include <memory>
#include <string>

namespace w16 {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual int screen_width() const = 0;
    virtual int screen_height() const = 0;
    // A top-level window appeared, changed (title, size, visibility, order) or went.
    virtual void window_changed(HWND w) = 0;
    virtual void window_gone(HWND w) = 0;
    // BringWindowToTop on a top-level window: the host brings it above every other window.
    virtual void raise(HWND w) = 0;
    // Shows what a top-level window's surface holds now.
    virtual void present(HWND w) = 0;
    virtual void set_cursor(HCURSOR c) = 0;
    // Hands over the input that arrived; when `wait_ms` is not 0 and none has, first waits
    // up to wait_ms milliseconds (-1: without limit) for input or for `fd` (-1: none) to
    // become readable.
    virtual void pump(int wait_ms, int fd) = 0;
};

std::unique_ptr<Backend> headless_backend(int width, int height);
// The real screen through SDL2; null (with the reason on standard error) when it cannot open.
std::unique_ptr<Backend> sdl_backend();
Backend& backend();  // the running backend; a 640 x 480 headless one before start()
void set_backend(std::unique_ptr<Backend> b);

// The whole screen: desktop colour and the visible top-level windows, bottom to top.
void compose_screen(Surface& out, int width, int height);
// One top-level window with its caption and frame.
bool compose_window(HWND w, Surface& out);
// The scale of the real screen: `setting` (W16_SCALE) when it is a whole number from 1 to
// kMaxScreenScale, else chosen from the display's density in dots per inch (0 when
// unknown): 1 below 144, 2 from 144, 3 from 240. A malformed setting is named on standard
// error.
constexpr int kMaxScreenScale = 8;
int screen_scale(const char* setting, float dpi);
// Writes a surface as an 8-bit RGB PNG; false (with a message) when it cannot.
bool write_png(const Surface& s, const std::string& path);

}  // namespace w16
