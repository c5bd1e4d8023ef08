// SPDX-License-Identifier: MIT
// headless.cpp: a screen that exists only in memory. It has no input of its own (scripts
// give it), shows nothing (shots compose the screen when asked), and waits by polling the
// bus descriptor alone.
#include "backend.h"

#include <poll.h>

namespace w16 {
namespace {

class Headless : public Backend {
public:
    Headless(int w, int h) : w_(w), h_(h) {}
    const char* name() const override { return "headless"; }
    int screen_width() const override { return w_; }
    int screen_height() const override { return h_; }
    void window_changed(HWND, const HostWindow&) override {}
    void window_gone(HWND) override {}
    void raise(HWND) override {}
    void present(HWND, const Surface&) override {}
    void set_cursor(HostCursor) override {}
    void pump(int wait_ms, int fd) override {
        if (wait_ms == 0) return;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, fd >= 0 ? 1 : 0, wait_ms);
    }

private:
    int w_, h_;
};

}  // namespace

std::unique_ptr<Backend> headless_backend(int width, int height) {
    return std::make_unique<Headless>(width, height);
}

}  // namespace w16
