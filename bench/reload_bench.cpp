// SPDX-License-Identifier: MIT
// reload_bench.cpp: how long the viewer takes from another program's "QOR_LANDEYELOAD"
// broadcast to the end of its redraw of a 181 x 181 terrain: the bus, the reload and the
// paint. Starts build/bin/landeye headless in a fresh directory (with its own runtime
// directory, hand-over file and trace), joins the same bus as an outside program, and for each
// round posts the broadcast through the layer and waits for the viewer's trace to show the
// paint that follows its "Receive" line.
//   reload_bench PATH-TO-LANDEYE [ROUNDS]
// Prints the median, the smallest and the largest time in milliseconds.
#include "landscape.h"

#include "win16.h"
#include "win16_host.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const w16::Resources kResources{};
const w16::Program kProgram{"reload_bench", &kResources, {}};
using Clock = std::chrono::steady_clock;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits until the trace holds, past `from`, a "Receive QOR_LANDEYELOAD" line followed by a
// "Paint" line (or, when `receive` is false, any "Paint" line); returns the trace's size
// then, or 0 after ten seconds.
size_t wait_for_paint(const std::string& trace, size_t from, bool receive) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        // Each line is found by the line end before it; the first by the one put in front.
        std::string t(1, '\n');
        t += read_all(trace);
        size_t at = receive ? t.find("\nReceive\tQOR_LANDEYELOAD", from) : from;
        size_t paint = at == std::string::npos ? at : t.find("\nPaint\t", at);
        size_t end = paint == std::string::npos ? paint : t.find('\n', paint + 1);
        if (end != std::string::npos) return end;  // the offset in the file past that line
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reload_bench PATH-TO-LANDEYE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const std::string landeye = std::filesystem::absolute(argv[1]).string();
    char dir_template[] = "/tmp/reload_bench.XXXXXX";
    if (!mkdtemp(dir_template)) return 1;
    const std::string dir = dir_template;
    for (const char* sub : {"/runtime", "/tmp", "/proj"}) std::filesystem::create_directory(dir + sub);
    std::filesystem::permissions(dir + "/runtime", std::filesystem::perms::owner_all);
    std::ofstream(dir + "/project.dat") << dir << "/proj/\r\n";
    if (!qt::write_landscape(dir + "/tmp/~LANDEYE.TMP", 181)) return 1;
    const std::string trace = dir + "/trace";
    std::ofstream(dir + "/script") << "sleep 600000\n";

    // The viewer, as a child with its own environment and working directory.
    std::vector<std::string> env_text = {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + dir + "/runtime",
                                         "W16_TRACE=" + trace, "W16_SCRIPT=" + dir + "/script",
                                         "TMP=" + dir + "/tmp"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "W16_", 4) != 0 && std::strncmp(*e, "TMP=", 4) != 0) env_text.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = landeye;
    char* child_argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t viewer = 0;
    if (posix_spawn(&viewer, landeye.c_str(), &actions, nullptr, child_argv, envp.data()) != 0) {
        std::fprintf(stderr, "reload_bench: cannot start %s\n", landeye.c_str());
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);

    setenv("W16_VIDEO", "headless", 1);
    setenv("W16_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
    unsetenv("W16_SCRIPT");
    unsetenv("W16_TRACE");
    HINSTANCE previous = 0;
    w16::start(kProgram, &previous);
    const UINT load = RegisterWindowMessage("QOR_LANDEYELOAD");

    std::vector<double> ms;
    size_t mark = wait_for_paint(trace, 0, false);  // the first picture
    for (int r = 0; r < rounds && mark; ++r) {
        const auto t0 = Clock::now();
        PostMessage(HWND_BROADCAST, load, 0, 0);
        mark = wait_for_paint(trace, mark, true);
        if (mark) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    kill(viewer, SIGTERM);
    waitpid(viewer, nullptr, 0);
    w16::finish();
    std::filesystem::remove_all(dir);
    if (ms.size() != size_t(rounds)) {
        std::fprintf(stderr, "reload_bench: the viewer did not trace its paint (%zu of %d rounds)\n",
                     ms.size(), rounds);
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("broadcast to finished redraw, 181 x 181, %d rounds: median %.2f ms, min %.2f ms, max %.2f ms\n",
                rounds, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
