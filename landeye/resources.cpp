// SPDX-License-Identifier: MIT
// resources.cpp: the Terrain Viewer's menu and About box, and what it tells the layer about
// itself.
#include "ids.h"
#include "landeye.h"

#include "win16_host.h"
#include "layout.h"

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

const char kViewerVersion[] = "landeye (QOR kit) " QOR_VERSION "\n"
                              "Copyright 2026-2027 The QOR kit developers. MIT licence.\n";

const char kUsage[] = R"(Usage: landeye [--desktop]
       landeye --help | --version
The QOR Terrain Viewer shows the terrain that the kit's world editor hands over
($TMP/~LANDEYE.TMP, else in the current project) as a perspective picture, and
reloads it whenever the editor announces new terrain. It reads project.dat in
the directory it is started in, as the Project Manager writes it there.

  --desktop   start in ~/QOR, made if missing, as the desktop's menu does
  --help      show this help and end
  --version   show the version and end

Its files, keys and environment variables: the manual page landeye(1).
)";

const w16::Program viewer{"landeye", &resources, {{"WNDPROC", WNDPROC}}, nullptr,
                          kUsage, kViewerVersion, "QOR", "qor-landeye", &kit_layout};

}  // namespace

const w16::Program& w16::program() { return viewer; }
