// SPDX-License-Identifier: MIT
// demo: a small program on the layer alone. A main window "Demo" (light grey) with a white
// bordered child window; a click draws a 5 x 5 mark centred on the pointer, blue in the main
// window and red in the child, kept and drawn again on every repaint. Typed characters are
// collected and Return shows them in a message box captioned "Typed"; the registered message
// DEMO_PING shows its parameters in a box captioned "Ping". With --stubborn on the command
// line the main window refuses to close.
#include "win16.h"
#include "win16_host.h"
#include "layout.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Mark { int16_t x, y; };
std::vector<Mark> main_marks, child_marks;
std::string typed;
bool stubborn = false;
UINT ping = 0;
HBRUSH blue = 0, red = 0;

void draw_mark(HDC dc, const Mark& m, HBRUSH b) {
    RECT r{int16_t(m.x - 2), int16_t(m.y - 2), int16_t(m.x + 3), int16_t(m.y + 3)};
    FillRect(dc, &r, b);
}

void paint(HWND w, const std::vector<Mark>& marks, HBRUSH b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    for (const Mark& m : marks) draw_mark(dc, m, b);
    EndPaint(w, &ps);
}

void click(HWND w, LPARAM lp, std::vector<Mark>& marks, HBRUSH b) {
    Mark m{int16_t(LOWORD(DWORD(lp))), int16_t(HIWORD(DWORD(lp)))};
    marks.push_back(m);
    HDC dc = GetDC(w);
    draw_mark(dc, m, b);
    ReleaseDC(w, dc);
}

LRESULT child_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: paint(w, child_marks, red); return 0;
    case WM_LBUTTONDOWN: click(w, lp, child_marks, red); return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

LRESULT main_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ping && ping) {
        char text[64];
        std::snprintf(text, sizeof text, "%u %ld", unsigned(wp), long(lp));
        MessageBox(w, text, "Ping", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    switch (msg) {
    case WM_PAINT: paint(w, main_marks, blue); return 0;
    case WM_LBUTTONDOWN: click(w, lp, main_marks, blue); return 0;
    case WM_CHAR:
        if (wp == '\r') {
            MessageBox(w, typed.c_str(), "Typed", MB_OK);
            typed.clear();
        } else {
            typed += char(wp);
        }
        return 0;
    case WM_CLOSE:
        if (stubborn) return 0;
        return DefWindowProc(w, msg, wp, lp);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace

const w16::Program& w16::program() {
    static const w16::Resources res;
    static const w16::Program p{.name = "demo", .resources = &res,
                                .exports = {{"DemoProc", main_proc}, {"DemoChildProc", child_proc}},
                                .layout = &kit_layout};
    return p;
}

int16_t WINMAIN(HINSTANCE inst, HINSTANCE prev, const char* cmdline, int16_t show) {
    stubborn = std::strstr(cmdline, "--stubborn") != nullptr;
    ping = RegisterWindowMessage("DEMO_PING");
    blue = CreateSolidBrush(RGB(0, 0, 255));
    red = CreateSolidBrush(RGB(255, 0, 0));
    if (!prev) {
        WNDCLASS wc{};
        wc.lpfnWndProc = main_proc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = "DemoMain";
        if (!RegisterClass(&wc)) return 1;
        wc.lpfnWndProc = child_proc;
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "DemoChild";
        if (!RegisterClass(&wc)) return 1;
    }
    HWND main = CreateWindow("DemoMain", "Demo", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, 0, 0, inst, nullptr);
    if (!main) return 1;
    if (!CreateWindow("DemoChild", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 80, 50, main, 1, inst, nullptr))
        return 1;
    ShowWindow(main, show);
    UpdateWindow(main);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    DeleteObject(blue);
    DeleteObject(red);
    return int16_t(m.wParam);
}
