// SPDX-License-Identifier: MIT
// test_layer.cpp: the layer started headless inside a test process, and what tests on it
// share: window classes, the queue drained, recorded messages.
#include "test_support.h"

#include "win16_host.h"

#include <cstdlib>
#include <set>

namespace qt {

const std::string& own_runtime() {
    static TempDir dir;
    static const bool named = setenv("W16_RUNTIME_DIR", dir.path().c_str(), 1) == 0;
    (void)named;
    return dir.path();
}

const std::string& own_trace() {
    static TempDir dir;
    static const std::string path = [] {
        std::string p = dir.file("trace.txt");
        setenv("W16_TRACE", p.c_str(), 1);
        return p;
    }();
    return path;
}

HINSTANCE start_headless(const w16::Program& prog) {
    static HINSTANCE instance = [&prog] {
        own_runtime();
        setenv("W16_VIDEO", "headless", 1);
        unsetenv("W16_SCRIPT");
        HINSTANCE previous = 0;
        return w16::start(prog, &previous);
    }();
    return instance;
}

HINSTANCE start_headless(const char* name) {
    static const w16::Resources none;
    static const w16::Program prog{name, &none, {}};
    return start_headless(prog);
}

bool register_class(HINSTANCE inst, const char* name, WindowProc proc, HBRUSH background, const char* menu) {
    static std::set<std::string> registered;
    if (registered.count(name)) return true;
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.lpszMenuName = menu;
    if (!RegisterClass(&wc)) return false;
    registered.insert(name);
    return true;
}

void drain() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

Events of(const Events& events, UINT msg) {
    Events v;
    for (const Event& e : events)
        if (e.msg == msg) v.push_back(e);
    return v;
}

std::vector<UINT> messages_to(const Events& events, HWND w) {
    std::vector<UINT> v;
    for (const Event& e : events)
        if (e.w == w) v.push_back(e.msg);
    return v;
}

}  // namespace qt
