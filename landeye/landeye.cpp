// SPDX-License-Identifier: MIT
// landeye.cpp: the Terrain Viewer's shell: the program entry, the viewer window and its
// procedure, the menu and About box, the project directory and the hand-over path, and the
// reload that runs whenever the world editor announces new terrain.
#include "landeye.h"

#include "ground.h"
#include "ids.h"
#include "win16_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr const char* kClassName = "QOR World Viewer";
constexpr const char* kHandOverName = "~LANDEYE.TMP";

HINSTANCE viewer_instance;
HWND viewer_window;
UINT load_message;
char project_dir[kPathSize];

// The exit notice: every top-level window hears that the viewer ends, and the loop ends.
void exit_notice() {
    PostMessage(HWND_BROADCAST, exit_message, 0, 0);
    PostQuitMessage(0);
}

// The current project directory from project.dat in the working directory: empty (also
// when the file is missing), or a directory ending in '/'. A token too long for the buffer is
// no directory of ours. True when the directory differs from the one held before.
bool read_project_file() {
    char dir[kPathSize] = "";
    std::string text;
    if (w16::read_start_file("project.dat", kPathSize + 2, text, "landeye")) {
        w16::Scanner s(text);
        w16::scan_whole_token(s, dir, sizeof dir);
    }
    if (std::strcmp(dir, project_dir) == 0) return false;
    std::snprintf(project_dir, sizeof project_dir, "%s", dir);
    return true;
}

void read_project_dir() {
    read_project_file();
    setup_ground();
}

BOOL register_viewer_class(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = kMainMenu;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc);
}

HWND create_viewer_window(HINSTANCE instance, const char* title, int16_t w, int16_t h) {
    const int16_t x = int16_t((GetSystemMetrics(SM_CXSCREEN) - w) / 2);
    const int16_t y = int16_t((GetSystemMetrics(SM_CYSCREEN) - h) / 2);
    return CreateWindow(kClassName, title, WS_OVERLAPPEDWINDOW, x, y, w, h, 0, 0, instance, nullptr);
}

// The Project Manager may have made another project current since the last load: the world
// editor then writes beside that project, and its colours are that project's. The palette is
// built again from the colour file on every load, so World Colors, another colour file named
// in qor.qpj and another project all show with the new terrain.
void reload_terrain(HWND window) {
    read_project_file();
    HPALETTE old_palette = ground_palette;
    load_colours(project_dir);
    load_terrain(temp_path(kHandOverName));
    RECT r;
    GetClientRect(window, &r);
    resize_client(window, r.right, r.bottom);  // selects the new palette in place of the old
    if (old_palette && old_palette != ground_palette) DeleteObject(old_palette);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    BringWindowToTop(window);
}

BOOL about_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam == IDOK) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

void about(HWND window) {
    DialogProc proc = MakeProcInstance(about_proc, viewer_instance);
    DialogBox(viewer_instance, kAboutDialog, window, proc);
    FreeProcInstance(proc);
}

// A load notice that comes while a message box or the About box runs its own loop waits
// here and the reload runs as soon as the viewer's loop has it again.
bool reload_pending = false;

// '+' and '-' (the keypad's types the same characters) zoom in and out by a step, '0'
// back to the unzoomed picture, 'F' (or the keypad's '*') fits the picture to the window.
// False for any other character.
bool zoom_by_char(HWND window, WPARAM ch) {
    switch (ch) {
    case '+': zoom_by(window, 1); return true;
    case '-': zoom_by(window, -1); return true;
    case '0': zoom_reset(window); return true;
    case 'f': case 'F': case '*': zoom_fit(window); return true;
    default: return false;
    }
}

// The arrow keys turn the view as a click near that edge of the window does: Up and Down
// the pitch, Left and Right the yaw; Home sets the zoom back to 1. False for any other key.
bool turn_by_key(HWND window, WPARAM key) {
    RECT r;
    GetClientRect(window, &r);
    const int16_t cx = int16_t(r.right / 2), cy = int16_t(r.bottom / 2);
    switch (key) {
    case VK_UP: mouse_down(window, cx, 0); return true;
    case VK_DOWN: mouse_down(window, cx, int16_t(r.bottom - 1)); return true;
    case VK_LEFT: mouse_down(window, 0, cy); return true;
    case VK_RIGHT: mouse_down(window, int16_t(r.right - 1), cy); return true;
    case VK_HOME: zoom_reset(window); return true;
    default: return false;
    }
}

}  // namespace

const char* temp_path(const char* name) {
    static char path[kPathSize];
    const char* tmp = std::getenv("TMP");
    const int n = tmp ? std::snprintf(path, sizeof path, "%s/%s", tmp, name)
                      : std::snprintf(path, sizeof path, "%s%s", project_dir, name);
    // A path that does not fit names no file: refuse it rather than open a cut one.
    if (n < 0 || size_t(n) >= sizeof path) path[0] = '\0';
    return path;
}

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int16_t x = int16_t(LOWORD(DWORD(lParam)));
    const int16_t y = int16_t(HIWORD(DWORD(lParam)));
    switch (message) {
    case WM_CREATE:
        create_client(window);
        return 0;
    case WM_DESTROY:
        exit_notice();
        return 0;
    case WM_SIZE:
        resize_client(window, x, y);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        redraw_client(dc, r);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (wParam == kExitCommand) {
            exit_notice();
            return 0;
        }
        if (wParam == kAboutCommand) {
            about(window);
            return 0;
        }
        if (wParam == kQuietCommand) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) mouse_moved(window, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        mouse_down(window, x, y);
        return 0;
    case WM_LBUTTONUP:
        mouse_up(window, x, y);
        return 0;
    case WM_KEYDOWN:
        if (turn_by_key(window, wParam)) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_CHAR:
        if (zoom_by_char(window, wParam)) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:  // a step a notch, away from the user zooming in
        zoom_by(window, int16_t(int16_t(wParam) / WHEEL_DELTA));
        return 0;
    default:
        if (load_message && message == load_message) {
            reload_pending = true;
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }
}

int16_t WINMAIN(HINSTANCE instance, HINSTANCE previous, const char*, int16_t show) {
    if (!previous && !register_viewer_class(instance)) return 0;
    viewer_instance = instance;
    viewer_window = create_viewer_window(instance, "QOR Terrain Viewer", 340, 320);
    // A later copy that finds no description of the first copy's class (the first could not
    // write it) registers the class itself, as a first copy does.
    if (!viewer_window && previous && register_viewer_class(instance))
        viewer_window = create_viewer_window(instance, "QOR Terrain Viewer", 340, 320);
    if (!viewer_window) {
        // Without its window the viewer could only run on unseen, for ever.
        MessageBox(0, "The viewer window cannot be created.", "QOR Terrain Viewer", MB_ICONSTOP);
        return 0;
    }
    read_project_dir();
    load_terrain(temp_path(kHandOverName));
    load_colours(project_dir);
    ShowWindow(viewer_window, show);
    UpdateWindow(viewer_window);
    load_message = RegisterWindowMessage("QOR_LANDEYELOAD");
    exit_message = RegisterWindowMessage("QOR_LANDEYEEXIT");

    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == load_message) {
            reload_pending = true;
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // A notice heard inside a box, or inside the reload's own warning, is run here.
        while (reload_pending) {
            reload_pending = false;
            reload_terrain(viewer_window);
        }
    }
    tidyup_ground();
    return int16_t(msg.wParam);
}
