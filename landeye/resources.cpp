// resources.cpp: the Terrain Viewer's menu and About box, and what it tells the layer about
// itself.
#include "ids.h"
#include "landeye.h"

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;  // 0x80C80080
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const w16::Resources resources{
    .menus = {{kMainMenu,
               {{{"File", 0, {{"About", kAboutCommand, {}}, {"Exit", kExitCommand, {}}}}}}}},
    .dialogs = {{kAboutDialog,
                 {"QOR", kDialogStyle, 26, 24, 122, 64,
                  {{"static", -1, "QOR Terrain Viewer", 26, 7, 71, 8, kChild | SS_CENTER},
                   {"static", -1, "Version 4.00", 18, 33, 86, 8, kChild | SS_CENTER},
                   {"button", IDOK, "OK", 49, 45, 24, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON}}}}},
    .bitmaps = {},
    .icons = {},
};

const w16::Program viewer{"landeye", &resources, {{"WNDPROC", WNDPROC}}, nullptr, "qor-landeye"};

}  // namespace

const w16::Program& w16::program() { return viewer; }
