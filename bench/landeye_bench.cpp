// SPDX-License-Identifier: MIT
// landeye_bench.cpp: the viewer's drawing measured in-process.
//   BM_Redraw/<n>/<width>/<height>  a full redraw as a paint with redraw_needed set makes it:
//                                   clear, every cell to draw_polygon, copy to the window
//   BM_LoadTerrain/<n>              load_terrain from a file in the page cache
//   BM_Perspect                     one perspect of a terrain corner through the view
//   BM_Polygon/<kind>               draw_polygon of a small, medium or large cell shape
// The layer runs headless with a private runtime directory; the terrain is the generated
// landscape of tests/support/landscape.h.
#include "landscape.h"

#include "graph3.h"
#include "ground.h"
#include "win16.h"
#include "win16_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include <sys/stat.h>

namespace {

const w16::Resources kResources{};
const w16::Program kProgram{"landeye_bench", &kResources, {}};
const angles3 kTurned{1820, 1820, 0};  // pitch and yaw one step each: no special case

std::string work_dir;
HINSTANCE instance;
std::map<std::pair<int, int>, HWND> windows;  // by client size
bool client_made = false;

LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

void start_layer() {
    char dir[] = "/tmp/landeye_bench.XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
        work_dir = std::string(tmp) + "/landeye_bench.XXXXXX";
        if (!mkdtemp(work_dir.data())) work_dir.clear();
    }
    if (work_dir.empty() && mkdtemp(dir)) work_dir = dir;
    if (work_dir.empty()) {
        std::fprintf(stderr, "landeye_bench: no temporary directory\n");
        std::exit(1);
    }
    // The layer takes a runtime directory only when it is closed to group and others.
    if (mkdir((work_dir + "/runtime").c_str(), 0700) != 0) {
        std::fprintf(stderr, "landeye_bench: cannot make %s/runtime\n", work_dir.c_str());
        std::exit(1);
    }
    setenv("W16_VIDEO", "headless", 1);
    setenv("W16_RUNTIME_DIR", (work_dir + "/runtime").c_str(), 1);
    unsetenv("W16_SCRIPT");
    unsetenv("W16_TRACE");
    HINSTANCE previous = 0;
    instance = w16::start(kProgram, &previous);
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = instance;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "landeye bench";
    RegisterClass(&wc);
    setup_ground();
    make_palette("");
}

std::string terrain_path(int n) {
    std::string path = work_dir + "/terrain" + std::to_string(n) + ".tmp";
    if (!std::filesystem::exists(path) && !qt::write_landscape(path, n)) {
        std::fprintf(stderr, "landeye_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

void load(int n) {
    if (!load_terrain(terrain_path(n).c_str())) {
        std::fprintf(stderr, "landeye_bench: cannot load the %d x %d terrain\n", n, n);
        std::exit(1);
    }
}

// A window whose client area is width x height, with the off-screen surface sized to it.
HWND sized_window(int width, int height) {
    HWND& w = windows[{width, height}];
    if (!w)
        w = CreateWindow("landeye bench", "bench", WS_POPUP, 0, 0, int16_t(width), int16_t(height),
                         0, 0, instance, nullptr);
    if (!client_made) {
        create_client(w);
        client_made = true;
    }
    resize_client(w, int16_t(width), int16_t(height));
    return w;
}

void BM_Redraw(benchmark::State& state) {
    const int n = int(state.range(0)), width = int(state.range(1)), height = int(state.range(2));
    load(n);
    view_angles = kTurned;
    HWND w = sized_window(width, height);
    HDC dc = GetDC(w);
    const RECT rect{0, 0, int16_t(width), int16_t(height)};
    for (auto _ : state) {
        redraw_needed = 1;
        redraw_client(dc, rect);
    }
    ReleaseDC(w, dc);
}
BENCHMARK(BM_Redraw)
    ->ArgsProduct({{2, 64, 101, 181}, {332}, {274}})
    ->ArgsProduct({{2, 64, 101, 181}, {1920}, {1080}})
    ->Unit(benchmark::kMicrosecond);

// The same zoomed in to the most, eight times (magnification in 1/4096): cells far larger
// than the window, most of each clipped away.
void BM_RedrawZoomed(benchmark::State& state) {
    magnification = 8 * kUnitMagnification;
    BM_Redraw(state);
    magnification = kUnitMagnification;
}
BENCHMARK(BM_RedrawZoomed)->ArgsProduct({{101, 181}, {1920}, {1080}})->Unit(benchmark::kMicrosecond);

// The same with the zoom fitted to the window: the samples are placed once more, to measure
// the picture, on every redraw.
void BM_RedrawFitted(benchmark::State& state) {
    HWND w = sized_window(int(state.range(1)), int(state.range(2)));
    zoom_fit(w);
    BM_Redraw(state);
    zoom_reset(w);
}
BENCHMARK(BM_RedrawFitted)->ArgsProduct({{101, 181}, {1920}, {1080}})->Unit(benchmark::kMicrosecond);

void BM_LoadTerrain(benchmark::State& state) {
    const std::string path = terrain_path(int(state.range(0)));
    load(int(state.range(0)));  // reads it once into the page cache
    for (auto _ : state) benchmark::DoNotOptimize(load_terrain(path.c_str()));
}
BENCHMARK(BM_LoadTerrain)->Arg(2)->Arg(64)->Arg(101)->Arg(181)->Unit(benchmark::kMicrosecond);

// The corners of the 181 x 181 terrain through the transform of the turned view.
void BM_Perspect(benchmark::State& state) {
    load(181);
    std::vector<point3> corners;
    for (int16_t j = 0; j < grid_depth; ++j)
        for (int16_t i = 0; i < grid_width; ++i)
            corners.push_back({(i - grid_width / 2) * kGridSpacing, terrain_height(i, j),
                               (j - grid_depth / 2) * kGridSpacing});
    push_matrix();
    rotx(uint16_t(-5460));
    translate(view_offset.x, view_offset.y, view_offset.z);
    roty(uint16_t(-kTurned.yaw));
    rotx(uint16_t(-kTurned.pitch));
    size_t k = 0;
    for (auto _ : state) {
        POINT p;
        benchmark::DoNotOptimize(perspect(corners[k], p));
        benchmark::DoNotOptimize(p);
        if (++k == corners.size()) k = 0;
    }
    pop_matrix();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Perspect);

// draw_polygon into a memory DC holding the ground palette: a cell of a few pixels, one of
// a near row at a large size, and one that covers most of the picture.
void BM_Polygon(benchmark::State& state, std::vector<POINT> shape) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 332, 274);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HPALETTE old_palette = SelectPalette(dc, ground_palette, FALSE);
    HDC old_target = graph_hdc;
    graph_hdc = dc;
    int16_t colour = 0;
    for (auto _ : state) {
        draw_polygon(int16_t(shape.size()), shape.data(), colour);
        colour = int16_t((colour + 1) & 15);
    }
    graph_hdc = old_target;
    SelectPalette(dc, old_palette, FALSE);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK_CAPTURE(BM_Polygon, small, std::vector<POINT>{{100, 100}, {101, 103}, {104, 103}, {103, 100}});
BENCHMARK_CAPTURE(BM_Polygon, medium, std::vector<POINT>{{100, 100}, {96, 114}, {122, 115}, {124, 101}});
BENCHMARK_CAPTURE(BM_Polygon, large, std::vector<POINT>{{10, 20}, {5, 260}, {320, 270}, {300, 8}});

}  // namespace

int main(int argc, char** argv) {
    start_layer();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w16::finish();
    std::filesystem::remove_all(work_dir);
    return 0;
}
