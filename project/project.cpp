// SPDX-License-Identifier: MIT
// project.cpp: the Project Manager's shell: the program entry, the main window with its
// panel of five tool buttons, the menu commands, the About box, and the start of the kit's
// editors.
#include "project.h"

#include "dialogs.h"
#include "ids.h"
#include "tile.h"
#include "win16_host.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HINSTANCE hInst;

namespace {

constexpr int kTools = 5;
constexpr size_t kCommandSize = PATH_SIZE + 64;  // the tools directory, a name, four numbers

HWND tool_buttons[kTools];
const char* const tool_captions[kTools] = {"World Editor", "Shape Editor", "Color Editor",
                                           "Cockpit Editor", "Model Editor"};
const char* const tool_programs[kTools] = {"world", "shape", "colours", "cockpit", "model"};
// A later copy that is refused tells the running one, through the bus, to come to the front.
constexpr const char* kShowMessage = "QOR_PROJECTSHOW";
UINT show_message;
HBITMAP panel_bitmap;
HBITMAP panel_first_bitmap;  // what panel_dc held before the panel, put back at the end
int16_t char_width;

// What a WinExec result below 32 says about the program.
const char* exec_failure(UINT result) {
    switch (result) {
    case 2: return "the program does not exist";
    case 3: return "its directory does not exist";
    case 11: return "it is not a program that can be run";
    default: return "the system could not start it";
    }
}

// The program's part of a command line: the tools directory, '/', the tool's name; in double
// quotes when the path holds a blank, so that WinExec takes all of it as the program and
// never a part before a blank, which in a directory others may write could name a stranger's
// program. Empty when no command line can hold it (a blank and a double quote both).
std::string program_part(int id) {
    std::string path = std::string(tools_dir) + "/" + tool_programs[id];
    if (!std::strpbrk(tools_dir, " \t")) return path;
    if (std::strchr(tools_dir, '"')) return {};
    return '"' + path + '"';
}

// Starts tool `id` with its program part and its arguments. When it cannot start, the user is
// told which program and why; a command line that does not fit is not cut into another one.
// WinExec starts nothing that is not the user's by the trust rule, since anyone who could
// write there could have put any program under the tool's name.
void start_tool(int id, const std::string& arguments) {
    const std::string program = program_part(id);
    const std::string command = program + arguments;
    const char* why = "its command line is too long";
    char refused[PATH_SIZE + 160];
    if (program.empty()) {
        why = "its path holds both a blank and a double quote, which a command line cannot keep apart";
    } else if (command.size() < kCommandSize) {
        const UINT result = WinExec(command.c_str(), SW_SHOW);
        if (result >= 32) return;
        why = exec_failure(result);
        if (result == 5) {
            std::snprintf(refused, sizeof refused, "%s, so the program there may not be the kit's", w16::exec_refusal());
            why = refused;
        }
    }
    char text[kCommandSize + sizeof refused + 80];
    std::snprintf(text, sizeof text, "Cannot start %s/%s: %s.", tools_dir, tool_programs[id], why);
    MessageBox(main_window, text, tool_captions[id], MB_ICONEXCLAMATION);
}

// A program of the tools table, without arguments.
void exec_tool(int id) { start_tool(id, ""); }

// The world editor gets the start tile's west and south edges in metres and the origin's
// longitude and latitude in minutes, longitude first.
void exec_world() {
    char arguments[64];
    std::snprintf(arguments, sizeof arguments, " %ld %ld %d %d", long(x_sel), long(z_sel), int(longitude),
                  int(latitude));
    start_tool(0, arguments);
}

void force_top_redraw() {
    RECT r;
    GetClientRect(main_window, &r);
    InvalidateRect(main_window, &r, TRUE);
    UpdateWindow(main_window);
}

void tidyup_start() { tidyup_tile(); }

BOOL about_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, wParam == IDOK ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

int16_t run_dialog(const char* name, DialogProc proc) {
    DialogProc instance = MakeProcInstance(proc, hInst);
    int16_t result = DialogBox(hInst, name, main_window, instance);
    FreeProcInstance(instance);
    return result;
}

void create_panel(HWND window) {
    panel_bitmap = LoadBitmap(hInst, kPanelBitmap);
    HDC dc = GetDC(window);
    panel_dc = CreateCompatibleDC(dc);
    panel_first_bitmap = SelectObject(panel_dc, panel_bitmap);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    char_width = tm.tmAveCharWidth;
    ReleaseDC(window, dc);

    const int16_t button_width = int16_t(15 * char_width);
    const int16_t x0 = int16_t(79 - button_width / 2);
    for (int i = 0; i < kTools; ++i)
        tool_buttons[i] = CreateWindow("button", tool_captions[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                       x0, int16_t(40 + 34 * i), button_width, 30, window, HMENU(i),
                                       hInst, nullptr);
}

void destroy_panel(HWND window) {
    SelectObject(panel_dc, panel_first_bitmap);
    DeleteDC(panel_dc);
    panel_dc = 0;
    DeleteObject(panel_bitmap);
    // The grey class brush can only go once the class no longer paints with it.
    HBRUSH grey = SetClassWord(window, GCW_HBRBACKGROUND, GetStockObject(WHITE_BRUSH));
    DeleteObject(grey);
    tidyup_start();
}

// The file dialog changes the current directory as the user browses; whatever the answer,
// the start directory is current again before anything else runs, so that relative paths
// (project files with an empty project directory, a relative tools directory) still hold.
BOOL open_dialog(BOOL chosen) {
    restore_dir();
    return chosen;
}

void refuse(const char* path, const char* why, const char* caption) {
    char text[PATH_SIZE + 256];
    std::snprintf(text, sizeof text, "%s\n\n%s", path, why);
    MessageBox(main_window, text, caption, MB_ICONEXCLAMATION);
}

// True when the directory of the chosen file can be kept as the project directory; else
// says why not.
bool keepable(const char* path, const char* caption) {
    const char* slash = std::strrchr(path, '/');
    char dir[PATH_SIZE];
    std::snprintf(dir, sizeof dir, "%.*s", slash ? int(slash - path) : 0, path);
    const char* why = unstorable_dir(dir);
    if (why) refuse(dir, why, caption);
    return !why;
}

// After a refused or cancelled Open Project the dialog's file buffer names the current
// project's description again.
void reset_proj_path() { std::snprintf(proj_path, sizeof proj_path, "%s", proj_filename("qor.qpj")); }

void command(WPARAM id) {
    switch (id) {
    case 0:
        exec_world();
        break;
    case 1: case 2: case 3: case 4:
        exec_tool(int(id));
        break;
    case kAbout:
        run_dialog(kAboutDialog, about_dlg_proc);
        break;
    case kExit:
        DestroyWindow(main_window);
        PostQuitMessage(0);
        break;
    case kOpenProject:
        if (open_dialog(FileOpenDlg(main_window, proj_path, open_title)) && keepable(proj_path, "Open Project")) {
            set_start();
            force_top_redraw();
        } else {
            reset_proj_path();
        }
        break;
    case kCreateProject:
        if (open_dialog(FileCreateDlg(main_window))) {
            std::snprintf(new_dir, sizeof new_dir, "%s", create_path);
            if (const char* why = unstorable_dir(new_dir)) {
                refuse(new_dir, why, "Create Project");
            } else if (create_new()) {
                force_top_redraw();
            } else {
                MessageBox(main_window, create_failure, "Failed to Create New Project", MB_ICONEXCLAMATION);
            }
        }
        break;
    case kWorldSize:
        if (run_dialog(kSizeDialog, size_dlg_proc)) {
            resize();
            write_qor_qpj();
            force_top_redraw();
        }
        break;
    case kWorldColours:
        if (run_dialog(kColourDialog, colour_dlg_proc)) write_qor_qpj();
        break;
    case kCopyItem:
        if (open_dialog(FileCopyDlg(main_window, copy_path, copy_title))) {
            const int16_t copied = copy_file(copy_path, copy_title);
            MessageBox(main_window, copy_path, copied ? "Copied" : "Failed to copy",
                       copied ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
        }
        break;
    case kWorldOrigin:
        if (run_dialog(kOriginDialog, origin_dlg_proc)) {
            write_qor_qpj();
            force_top_redraw();
        }
        break;
    case kHelp:
        WinHelp(main_window, "QOR.HLP", HELP_INDEX, 0);
        break;
    default:
        break;
    }
}

// The keyboard on the panel: Tab moves the focus along the five tool buttons and then the
// map, Shift+Tab backwards, round at the ends; from the window itself forwards to the first
// button, backwards to the map. The arrow keys move it along the buttons alone (Up and Left
// backwards, round at the ends); on the map they are the map's. Enter presses the focused
// button, Space presses a button by itself. True when the key was taken here.
bool tool_key(const MSG& m) {
    if (m.message != WM_KEYDOWN) return false;
    int at = -1;
    for (int i = 0; i < kTools; ++i)
        if (m.hwnd == tool_buttons[i]) at = i;
    const bool on_map = m.hwnd == tile_window;
    if (at < 0 && !on_map && m.hwnd != main_window) return false;
    if (m.wParam == VK_TAB) {
        constexpr int kStops = kTools + 1;  // the map is the stop after the buttons
        const int here = on_map ? kTools : at, step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        const int next = here < 0 ? (step > 0 ? 0 : kStops - 1) : (here + step + kStops) % kStops;
        SetFocus(next == kTools ? tile_window : tool_buttons[next]);
        return true;
    }
    if (on_map) return false;
    int step = 0;
    switch (m.wParam) {
    case VK_DOWN: case VK_RIGHT: step = 1; break;
    case VK_UP: case VK_LEFT: step = -1; break;
    case VK_RETURN:
        if (at < 0) return false;
        SendMessage(main_window, WM_COMMAND, WPARAM(at), MAKELONG(tool_buttons[at], BN_CLICKED));
        return true;
    default: return false;
    }
    const int next = at < 0 ? (step > 0 ? 0 : kTools - 1) : (at + step + kTools) % kTools;
    SetFocus(tool_buttons[next]);
    return true;
}

}  // namespace

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        create_panel(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        paint_panel(dc, r);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        command(wParam);
        return 0;
    case WM_DESTROY:
        destroy_panel(window);
        PostQuitMessage(0);
        return 0;
    default:
        if (show_message && message == show_message) {
            BringWindowToTop(window);  // with any dialog of it above
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }
}

int16_t WINMAIN(HINSTANCE instance, HINSTANCE previous, const char*, int16_t show) {
    if (previous) {
        MessageBox(0, "Cannot start more than one copy of QOR Project Manager", "Cannot run program",
                   MB_ICONEXCLAMATION);
        // The user wanted the Project Manager: the running copy comes to the front.
        PostMessage(HWND_BROADCAST, RegisterWindowMessage(kShowMessage), 0, 0);
        return 0;
    }
    show_message = RegisterWindowMessage(kShowMessage);
    hInst = instance;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = WNDPROC;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(192, 192, 192));
    wc.lpszMenuName = kMainMenu;
    wc.lpszClassName = "QOR";
    RegisterClass(&wc);

    setup_start();
    setup_tile();
    main_window = CreateWindow("QOR", "QOR", WS_SYSMENU | WS_THICKFRAME, CW_USEDEFAULT, CW_USEDEFAULT,
                               400, 314, 0, 0, hInst, nullptr);
    if (!main_window) {
        MessageBox(0, "The main window of QOR Project Manager cannot be created.", "Cannot run program",
                   MB_ICONSTOP);
        return 0;
    }
    set_title();
    create_tile_window(main_window, hInst, 160, 10, 220, 220);
    resize();
    FileInitialize(main_window);
    ShowWindow(main_window, show);
    UpdateWindow(main_window);

    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        if (tool_key(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return int16_t(msg.wParam);
}
