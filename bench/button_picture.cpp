// SPDX-License-Identifier: MIT
// button_picture.cpp: from the Project Manager's World Editor button to the viewer's new
// picture on a real screen: Xvfb with openbox, both programs on the SDL backend, a project
// made from the kit's templates with a full SRTM 1-arc-second tile (3601 x 3601 samples) in
// its dem/ folder and the default density. Each run clicks the button with xdotool and waits
// until the viewer's trace shows a Present after the notice; the stages come from when the
// programs' trace lines appear and when the files are opened, written and renamed (inotify):
//   press    the click (xdotool started, the pointer already on the button) to the Project
//            Manager's WinExec line
//   start    WinExec to the editor's first open of its elevation file (the editor's start,
//            GDAL's start, the settings and the search of dem/)
//   cut      the elevation file opened to the hand-over copy created
//   write    the copy created to its rename over the hand-over file
//   notice   the rename to the viewer's Receive line
//   redraw   Receive to the viewer's Paint line: the hand-over file read, the picture drawn
//            (the two come in one wake-up of the benchmark: a tile of 51 x 51 samples is read
//            in microseconds)
//   present  Paint to the viewer's Present line
// Prints every run and the median and spread of the total and of each stage, in ms.
//   button_picture [RUNS]   (default 11; needs Xvfb, openbox, xdotool)
#include "rasters.h"
#include "test_support.h"
#include "x_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

// A trace file read as it grows: the lines that appeared since the last look.
struct TraceTail {
    std::string path;
    size_t done = 0;
    std::vector<std::string> fresh() {
        std::string all = qt::read_file(path);
        std::vector<std::string> lines;
        for (size_t end; (end = all.find('\n', done)) != std::string::npos; done = end + 1)
            lines.push_back(all.substr(done, end - done));
        return lines;
    }
};

const char* const kStages[] = {"press", "start", "cut", "write", "notice", "redraw", "present"};
constexpr int kStageCount = 7;

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 11;
    if (std::string missing = qt::XScreen::missing_tools(true); !missing.empty()) {
        std::fprintf(stderr, "button_picture: missing %s\n", missing.c_str());
        return 1;
    }
    qt::TempDir ws;
    const std::string runtime = ws.file("runtime"), tmp = ws.file("tmp"), dir = ws.file("Alps/");
    const std::string tools = std::string(QOR_BUILD_DIR) + "/kit/tools";
    mkdir(runtime.c_str(), 0700);
    mkdir(tmp.c_str(), 0700);
    qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
    qt::write_file(ws.file("create"), "menu \"QOR\" \"Project\" \"Create Project\"\ntype \"" + ws.file("Alps") +
                                          "\"\nkey Return\n");
    if (qt::run_program({qt::program_path("project")},
                        {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP=" + tmp,
                         "W16_SCRIPT=" + ws.file("create")},
                        ws.path()) != 0) {
        std::fprintf(stderr, "button_picture: Create Project failed\n");
        return 1;
    }
    // The templates' origin is 47 N, 10 E; the start tile (0, 0) lies north-east of it.
    const std::string dem = dir + "dem/N47E010.hgt";
    mkdir((dir + "dem").c_str(), 0700);
    kt::make_hgt(dem, [](int c, int r) {
        return int16_t(2000 + 1200 * std::sin(c * 0.004) * std::cos(r * 0.003) + 600 * std::sin((c + 2 * r) * 0.011));
    }, 3601);

    qt::XScreen screen;
    if (!screen.start(1024, 768, true)) {
        std::fprintf(stderr, "button_picture: Xvfb or openbox did not start\n");
        return 1;
    }
    auto env = [&](const std::string& trace) {
        return std::vector<std::string>{screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + runtime,
                                        "W16_TRACE=" + trace, "TMP=" + tmp, "HOME=" + ws.path()};
    };
    TraceTail manager_trace{ws.file("trace.project")}, viewer_trace{ws.file("trace.landeye")};
    qt::Child viewer, manager;
    viewer.pid = qt::spawn_quiet({qt::program_path("landeye")}, env(viewer_trace.path), ws.path());
    manager.pid = qt::spawn_quiet({qt::program_path("project")}, env(manager_trace.path), ws.path());
    const std::string viewer_window = screen.find_window("^QOR Terrain Viewer"), wid = screen.find_window("^QOR - ");
    if (viewer_window.empty() || wid.empty()) {
        std::fprintf(stderr, "button_picture: the programs' windows did not appear\n");
        return 1;
    }

    const std::string xdotool = qt::find_tool("xdotool");
    const int in = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(in, tmp.c_str(), IN_CREATE | IN_MOVED_TO);
    inotify_add_watch(in, dem.c_str(), IN_OPEN);
    inotify_add_watch(in, ws.path().c_str(), IN_MODIFY);  // the traces
    const std::string handover = "~LANDEYE.TMP";

    std::vector<std::vector<double>> stage(kStageCount);
    std::vector<double> totals;
    for (int run = 0; run <= runs; ++run) {  // run 0 warms the page cache and is not counted
        usleep(300000);  // the previous picture settled, the button up again
        manager_trace.fresh();
        viewer_trace.fresh();
        std::map<std::string, double> at;  // event name to ms since the click
        // The pointer on the World Editor button, the first of the tools, below the menu bar;
        // then the click, not waited for: the programs' lines are timed while it goes.
        if (screen.xdotool({"mousemove", "--window", wid, "79", std::to_string(18 + 55)}) != 0) {
            std::fprintf(stderr, "button_picture: xdotool failed\n");
            return 1;
        }
        const Clock::time_point t0 = Clock::now();
        qt::Child click;
        click.pid = qt::spawn_quiet({xdotool, "click", "1"}, {screen.display()}, ws.path());
        auto note = [&](const std::string& name) {
            if (!at.count(name)) at[name] = ms_since(t0, Clock::now());
        };
        bool received = false, done = false;
        while (!done && ms_since(t0, Clock::now()) < 30000) {
            pollfd p{in, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            alignas(inotify_event) char buf[4096];
            const ssize_t n = read(in, buf, sizeof buf);
            for (const std::string& line : manager_trace.fresh())
                if (line.rfind("WinExec\t", 0) == 0) note("WinExec");
            for (const std::string& line : viewer_trace.fresh()) {
                if (line.rfind("Receive\tQOR_LANDEYELOAD", 0) == 0) {
                    note("Receive");
                    received = true;
                }
                if (received && line.rfind("Paint\t", 0) == 0) note("Paint");
                if (received && at.count("Paint") && line.rfind("Present\t", 0) == 0) {
                    note("Present");
                    done = true;
                }
            }
            for (ssize_t off = 0; off < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
                const std::string name = e->len ? e->name : "";
                if (e->mask & IN_OPEN) note("dem open");
                if ((e->mask & IN_CREATE) && name != handover) note("copy created");
                if ((e->mask & IN_MOVED_TO) && name == handover) note("renamed");
                off += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        if (click.wait_exit(5000) != 0) {
            std::fprintf(stderr, "button_picture: xdotool failed\n");
            return 1;
        }
        const char* marks[] = {"WinExec", "dem open", "copy created", "renamed", "Receive", "Paint", "Present"};
        double previous = 0;
        std::printf("run %2d:", run);
        for (int i = 0; i < kStageCount; ++i) {
            if (!at.count(marks[i])) {
                std::printf(" no %s\n", marks[i]);
                return 1;
            }
            const double d = at[marks[i]] - previous;
            previous = at[marks[i]];
            std::printf(" %s %.1f", kStages[i], d);
            if (run > 0) stage[i].push_back(d);
        }
        std::printf("; total %.1f ms%s\n", previous, run == 0 ? " (warm-up)" : "");
        if (run > 0) totals.push_back(previous);
    }
    auto stats = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        char text[64];
        std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", v[v.size() / 2], v.front(), v.back());
        return std::string(text);
    };
    std::printf("button to picture, %d runs, ms, median (min-max): total %s\n", runs, stats(totals).c_str());
    for (int i = 0; i < kStageCount; ++i) std::printf("  %-8s %s\n", kStages[i], stats(stage[i]).c_str());
    close(in);
    return 0;
}
