// SPDX-License-Identifier: MIT
// x_screen.cpp: Xvfb started with -displayfd, so it picks a free display itself; openbox
// on it when a test asks for a window manager.
#include "x_screen.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qt {

std::string find_tool(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string p = std::string(dir) + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

std::string process_state(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string status = read_file(proc + "/status");
    const size_t at = status.find("State:");
    if (at == std::string::npos) return "has ended";
    return status.substr(at, status.find('\n', at) - at) + ", waiting in " + read_file(proc + "/wchan");
}

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void Child::stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // A process that does not end on SIGTERM (the fault a test may be looking for) must not
    // hang the test.
    wait_exit(5000);
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

int Child::wait_exit(int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        pause_ms(20);
    }
    return -1;
}

pid_t spawn_quiet(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& cwd) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(cwd.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

std::string XScreen::missing_tools(bool window_manager, std::initializer_list<const char*> also) {
    std::vector<const char*> tools{"Xvfb", "xvfb-run", "xdotool", "xwininfo", "import"};
    if (window_manager) tools.insert(tools.end(), {"openbox", "xprop", "xmessage"});
    tools.insert(tools.end(), also);
    std::string missing;
    for (const char* t : tools)
        if (find_tool(t).empty()) missing += std::string(missing.empty() ? "" : ", ") + t;
    return missing;
}

bool XScreen::start(int width, int height, bool window_manager, int dpi) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string xvfb = find_tool("Xvfb");
    server_.pid = fork();
    if (server_.pid < 0) return false;
    if (server_.pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string density = std::to_string(dpi > 0 ? dpi : 96);
        // -noreset: by default a server starts afresh whenever its last client leaves, and a
        // program connecting just then (the tests' tools come and go while it starts) is
        // refused and runs without the screen.
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", density.c_str(),
              "-nolisten", "tcp", "-noreset", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb gave no display number\n");
        return false;
    }
    display_ = "DISPLAY=:" + number;
    return !window_manager || start_window_manager();
}

void XScreen::end() {
    window_manager_.stop();
    server_.stop();
}

bool XScreen::start_window_manager() {
    // Its configuration and cache directories are the screen's own, empty: openbox then
    // runs with the system's default configuration whatever the user running the tests has.
    window_manager_.pid = spawn_quiet({find_tool("openbox"), "--sm-disable"},
                                      {display_, "XDG_CONFIG_HOME=" + dir_.file("config"),
                                       "XDG_CACHE_HOME=" + dir_.file("cache")},
                                      dir_.path());
    if (window_manager_.pid < 0) return false;
    // A window manager that follows the desktop conventions names its check window on the
    // root window once it manages the screen.
    bool named = false;
    int status = 0;
    wait_until([&] {
        named = xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id #") != std::string::npos;
        if (!named && waitpid(window_manager_.pid, &status, WNOHANG) == window_manager_.pid) {
            window_manager_.pid = -1;
            return true;
        }
        return named;
    });
    if (!named) {
        if (window_manager_.pid >= 0)
            std::fprintf(stderr, "openbox never managed the screen\n");
        else if (WIFSIGNALED(status))
            std::fprintf(stderr, "openbox ended on signal %d\n", WTERMSIG(status));
        else
            std::fprintf(stderr, "openbox ended on its own, status %d\n", WEXITSTATUS(status));
        // openbox says why in its log rather than on standard error.
        std::fprintf(stderr, "openbox's log:\n%s\n", read_file(dir_.file("cache") + "/openbox/openbox.log").c_str());
        return false;
    }
    // openbox names it early in its start, before it takes map requests: a window mapped
    // then is never managed, nor mapped, and a program that waits for its window to map (as
    // SDL does) waits for ever. A probe window that it lists among its clients shows that it
    // takes them now; a probe passed over is tried again.
    return wait_until([&] {
        Child probe;
        probe.pid = spawn_quiet({find_tool("xmessage"), "-name", "probe", "probe"}, {display_}, dir_.path());
        bool managed = false;
        for (int i = 0; i < 100 && !managed; ++i) {
            managed = !root_windows("_NET_CLIENT_LIST").empty();
            if (!managed) pause_ms(50);
        }
        probe.stop();
        return managed && wait_until([&] { return root_windows("_NET_CLIENT_LIST").empty(); });
    });
}

std::string XScreen::window_tree() {
    std::string o;
    run_program({find_tool("xwininfo"), "-root", "-tree"}, {display_}, dir_.path(), &o);
    return o;
}

bool XScreen::viewable(const std::string& wid) {
    std::string o;
    return run_program({find_tool("xwininfo"), "-id", wid}, {display_}, dir_.path(), &o) == 0 &&
           o.find("Map State: IsViewable") != std::string::npos;
}

bool XScreen::above(const std::string& upper, const std::string& lower) {
    std::vector<std::string> s = root_windows("_NET_CLIENT_LIST_STACKING");
    auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
    return u != s.end() && l != s.end() && u > l;
}

bool XScreen::wait_for(const std::function<bool()>& test) { return wait_until(test); }

bool XScreen::active(const std::string& wid) {
    return wait_until([&] { return root_windows("_NET_ACTIVE_WINDOW") == std::vector<std::string>{wid}; });
}

bool XScreen::switch_to(const std::string& to, Switch how) {
    // What was done, for the failure's note on standard error.
    std::string done;
    auto xdo = [&](const std::vector<std::string>& args) {
        const int status = xdotool(args);
        for (const std::string& a : args) done += a + " ";
        done += "(status " + std::to_string(status) + "); ";
    };
    bool ok = true;
    switch_not_taken_ = false;
    switch (how) {
    case Switch::Quick:
        xdo({"key", "alt+Tab"});
        break;
    case Switch::Slow: {
        // One xdotool for both, as for the quick switch: Tab comes right behind Alt.
        xdo({"keydown", "Alt_L", "key", "Tab"});
        // openbox's list of windows, shown while Alt is held.
        std::string o;
        ok = wait_until([&] {
            return xdotool({"search", "--onlyvisible", "--class", "OPENBOX_FOCUS_CYCLE_POPUP"}, &o) == 0 && !o.empty();
        });
        if (!ok) done += "openbox showed no list of windows; ";
        xdo({"keyup", "Alt_L"});
        switch_not_taken_ = !ok && root_windows("_NET_ACTIVE_WINDOW") != std::vector<std::string>{to};
        break;
    }
    case Switch::WhileHeld:
        xdo({"keydown", "Alt_L"});
        xdo({"windowactivate", to});
        ok = active(to);
        xdo({"keyup", "Alt_L"});
        break;
    case Switch::Activate:
        xdo({"windowactivate", to});
        break;
    }
    if (ok && active(to)) return true;
    std::fprintf(stderr, "switching to %s failed: %sthe active window: %s; the screen's windows:\n%s\n", to.c_str(),
                 done.c_str(), xprop({"-root", "_NET_ACTIVE_WINDOW"}).c_str(), window_tree().c_str());
    return false;
}

std::vector<std::string> XScreen::root_windows(const std::string& property) {
    std::vector<std::string> ids;
    const std::string o = xprop({"-root", property});
    for (size_t at = o.find("0x"); at != std::string::npos; at = o.find("0x", at + 2))
        ids.push_back(std::to_string(std::strtoul(o.c_str() + at, nullptr, 16)));
    return ids;
}

std::string XScreen::xprop(const std::vector<std::string>& args) {
    std::vector<std::string> argv{find_tool("xprop")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    return run_program(argv, {display_}, dir_.path(), &out) == 0 ? out : "";
}

std::string XScreen::motif_hints(const std::string& wid) {
    const std::string o = xprop({"-id", wid, "_MOTIF_WM_HINTS"});
    const size_t eq = o.find(" = ");
    if (eq == std::string::npos) return "";
    const size_t end = o.find('\n', eq);
    return o.substr(eq + 3, end == std::string::npos ? std::string::npos : end - eq - 3);
}

bool XScreen::fixed_size(const std::string& wid) {
    const std::string o = xprop({"-id", wid, "WM_NORMAL_HINTS"});
    auto size = [&](const char* what) {
        const size_t at = o.find(what);
        return at == std::string::npos ? std::string() : o.substr(at + std::strlen(what), o.find('\n', at) - at - std::strlen(what));
    };
    const std::string min = size("minimum size: "), max = size("maximum size: ");
    return !min.empty() && min == max;
}

int XScreen::xdotool(const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> argv{find_tool("xdotool")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string o;
    int status = run_program(argv, {display_}, dir_.path(), &o);
    if (out) *out = o;
    return status;
}

std::string XScreen::find_window(const std::string& name_regex) {
    // Up to 30 s: a program that starts beside a full parallel test run may take long to map.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        std::string o;
        if (xdotool({"search", "--onlyvisible", "--name", name_regex}, &o) == 0 && !o.empty())
            return o.substr(0, o.find('\n'));
        pause_ms(50);
    }
    std::fprintf(stderr, "no visible window named %s; the screen's windows:\n%s\n", name_regex.c_str(),
                 window_tree().c_str());
    return "";
}

bool XScreen::geometry(const std::string& wid, int* x, int* y, int* w, int* h) {
    // xwininfo, not xdotool: xdotool counts a window manager's frame twice.
    std::string o;
    if (run_program({find_tool("xwininfo"), "-id", wid}, {display_}, dir_.path(), &o) != 0) return false;
    auto value = [&](const char* key, int* v) {
        size_t at = o.find(key);
        if (at == std::string::npos) return false;
        *v = std::atoi(o.c_str() + at + std::strlen(key));
        return true;
    };
    return value("Absolute upper-left X:", x) && value("Absolute upper-left Y:", y) && value("Width:", w) &&
           value("Height:", h);
}

bool XScreen::capture(Image* out) {
    const std::string file = dir_.file("screen.png");
    return run_program({find_tool("import"), "-window", "root", file}, {display_}, dir_.path()) == 0 &&
           read_png(file, out);
}

}  // namespace qt
