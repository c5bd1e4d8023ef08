// start.cpp: starting and ending the layer for a program. The backend is chosen by
// W16_VIDEO (sdl or headless; sdl by default when a display is there); the headless screen
// is W16_SCREEN ("WIDTHxHEIGHT", default 640x480).
#include "backend/backend.h"
#include "user.h"

#include <cstdlib>
#include <cstring>

namespace w16 {
namespace {

std::unique_ptr<Backend> running;
const Program* prog_ = nullptr;
HINSTANCE instance_ = 0, previous_ = 0;

void screen_size(int* w, int* h) {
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

std::unique_ptr<Backend> open_backend() {
    int w, h;
    screen_size(&w, &h);
    const char* video = std::getenv("W16_VIDEO");
    bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                   (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    bool want_sdl = video && *video ? std::strcmp(video, "sdl") == 0 : display;
    if (video && *video && std::strcmp(video, "sdl") != 0 && std::strcmp(video, "headless") != 0)
        std::fprintf(stderr, "win16: unknown W16_VIDEO=%s; using headless\n", video);
    if (want_sdl) {
        if (auto b = sdl_backend()) return b;
        std::fprintf(stderr, "win16: the SDL screen could not be opened; running headless\n");
    }
    return headless_backend(w, h);
}

}  // namespace

Backend& backend() {
    // Calls made before start() (tests of other parts) see a default headless screen.
    if (!running) running = headless_backend(640, 480);
    return *running;
}

void set_backend(std::unique_ptr<Backend> b) { running = std::move(b); }

const Program* current_program() { return prog_; }
HINSTANCE previous_instance() { return previous_; }

HINSTANCE start(const Program& prog, HINSTANCE* previous) {
    if (instance_) {
        if (previous) *previous = previous_;
        return instance_;
    }
    prog_ = &prog;
    set_program_resources(prog.resources);
    if (const char* script = std::getenv("W16_SCRIPT"); script && *script) script_load(script);
    set_backend(open_backend());
    register_controls();
    bool later_copy = instance_lock(prog.name);
    if (later_copy) previous_ = handle_new(std::make_unique<Instance>(true));
    if (!bus_open()) std::fprintf(stderr, "win16: no bus; registered messages stay in this process\n");
    instance_ = handle_new(std::make_unique<Instance>(false));
    if (previous) *previous = previous_;
    return instance_;
}

void finish() {
    script_stop();
    bus_close();
    running.reset();
}

}  // namespace w16
