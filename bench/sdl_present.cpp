// SPDX-License-Identifier: MIT
// sdl_present.cpp: one present of a window's surface through the SDL backend, the real
// screen's whole path from the layer's pixels to the X server's window.
//   BM_Present/<width>/<height>  present of a width x height surface whose pixels changed
//                                since the last present (the copy into the host's texture,
//                                the copy to the window, the host's present)
// Needs an X display (DISPLAY); sdl_present.sh starts a private Xvfb and runs this there.
// Wall time is the figure that counts: the X server's share of the work is in another
// process, outside this program's CPU time.
#include "backend/backend.h"
#include "layout.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<w16::Backend> screen;

// What the host reports about the bench's window (expose, focus) is of no concern here.
struct Ignored : w16::HostEvents {
    void mouse_move(HWND, int, int) override {}
    void mouse_button(HWND, int, int, bool, bool) override {}
    void mouse_wheel(HWND, int, int, int, int, int) override {}
    void key(WPARAM, char, int, bool) override {}
    void text(const std::string&) override {}
    void close(HWND) override {}
    void moved(HWND, int, int) override {}
    void resized(HWND, int, int) override {}
    void exposed(HWND) override {}
    void focus(HWND) override {}
    void unfocused(HWND) override {}
    void quit() override {}
};
Ignored ignored;

void BM_Present(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // A key of the backend's own: no window of the layer has it.
    const HWND id = HWND(0x7000 + w);
    w16::HostWindow hw;
    hw.title = "present bench";
    hw.width = w;
    hw.height = h;
    hw.visible = true;
    screen->window_changed(id, hw);
    w16::Surface s;
    s.resize(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) s.row(y)[x] = uint32_t(x * 0x010203 + y * 0x030201) & 0xFFFFFF;
    screen->present(id, s);  // the texture made before the measured rounds
    screen->pump(0, -1);
    uint32_t n = 0;
    for (auto _ : state) {
        s.px[n % s.px.size()] ^= 0x808080;  // a changed pixel, as a repaint leaves it
        screen->present(id, s);
        ++n;
    }
    screen->pump(0, -1);
    screen->window_gone(id);
    state.counters["Mpixel/s"] = benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Present)->Args({332, 274})->Args({1920, 1080})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "sdl_present: no DISPLAY; run it through bench/sdl_present.sh\n");
        return 1;
    }
    setenv("W16_SCALE", "1", 1);  // one host pixel per layer pixel, whatever the density
    // It lies in the build tree's bench/, which no program of the kit does: the kit's layout,
    // with that directory as the one it lies in.
    const w16::Layout here{kit_layout.temp_prefix, kit_layout.module_dir, {"bench"}};
    screen = w16::sdl_backend(ignored, &here);
    if (!screen) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    screen.reset();
    return 0;
}
