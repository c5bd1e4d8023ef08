// SPDX-License-Identifier: MIT
// resources.cpp: the Project Manager's menu, dialogs, panel picture and icon, and what it
// tells the layer about itself.
#include "art.h"
#include "ids.h"
#include "project.h"

#include "win16_host.h"
#include "layout.h"

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCE(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;  // 0x80C80080
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | WS_GROUP | SS_LEFT;
constexpr DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT;
constexpr DWORD kDropDownList = kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT;  // 0x50210103

w16::MenuItemDef item(const char* text, UINT id) { return {text, id, {}}; }

const w16::Resources resources{
    .menus = {{kMainMenu,
               {{{"&File", 0, {item("&About", kAbout), item("E&xit", kExit)}},
                 {"&Project", 0,
                  {item("&Open Project", kOpenProject), item("&Create Project", kCreateProject),
                   item("Copy &Item", kCopyItem)}},
                 {"&World", 0,
                  {item("&Size", kWorldSize), item("&Colors", kWorldColours),
                   item("&Origin", kWorldOrigin)}},
                 item("&Help", kHelp)}}}},
    .dialogs =
        {{kAboutDialog,
          {"About QOR Project", kDialogStyle, 18, 18, 118, 46,
           {{"button", IDOK, "OK", 85, 5, 28, 14, kButton},
            {"static", -1, "QOR Project Manager", 5, 7, 72, 8, kLabel},
            {"static", -1, "Version 4.00", 5, 20, 72, 8, kLabel}}}},
         {kSizeDialog,
          {"QOR World Size", kDialogStyle, 18, 18, 135, 57,
           {{"edit", kWidthField, "", 100, 6, 28, 12, kField},
            {"edit", kHeightField, "", 100, 22, 28, 12, kField},
            {"button", IDOK, "OK", 65, 39, 28, 14, kButton},
            {"button", IDCANCEL, "Cancel", 101, 39, 28, 14, kButton},
            {"static", -1, "Number Tiles Wide (1-99):", 5, 8, 88, 8, kLabel},
            {"static", -1, "Number Tiles High (1-99):", 5, 24, 88, 8, kLabel}}}},
         {kColourDialog,
          {"World Colors", kDialogStyle, 18, 18, 86, 41,
           {{"button", IDOK, "OK", 6, 21, 30, 14, kButton},
            {"button", IDCANCEL, "Cancel", 42, 21, 30, 14, kButton},
            {"static", -1, "Colors", 5, 6, 21, 8, kLabel},
            {"combobox", kColourList, "file", 31, 3, 50, 47, kDropDownList}}}},
         {kOriginDialog,
          {"QOR World Origin", kDialogStyle, 30, 21, 125, 58,
           {{"edit", kLonDegrees, "", 48, 5, 24, 12, kField},
            {"edit", kLonMinutes, "", 75, 5, 24, 12, kField},
            {"edit", kLatDegrees, "", 48, 21, 24, 12, kField},
            {"edit", kLatMinutes, "", 75, 21, 24, 12, kField},
            {"button", IDOK, "OK", 30, 39, 28, 14, kButton},
            {"button", IDCANCEL, "Cancel", 66, 39, 28, 14, kButton},
            {"static", -1, "Latitude", 5, 23, 40, 8, kLabel},
            {"static", -1, "Longitude", 5, 7, 40, 8, kLabel},
            {"button", kEastWest, "", 102, 7, 16, 10, kButton},
            {"button", kNorthSouth, "", 102, 22, 16, 10, kButton}}}}},
    .bitmaps = {{kPanelBitmap, {panel_bitmap_data, panel_bitmap_data + panel_bitmap_data_size}}},
    .icons = {{kAppIcon, {icon_data, icon_data + icon_data_size}}},
};

const char kManagerVersion[] = "project (QOR kit) " QOR_VERSION "\n"
                              "Copyright 2026-2027 The QOR kit developers. MIT licence.\n";

const char kUsage[] = R"(Usage: project [--desktop]
       project --help | --version
The QOR Project Manager keeps the current project of a simulated flight world
(its size in tiles, colour file, origin and start tile), makes new projects from
the kit's templates, copies item files into them and starts the kit's editors.
It reads romtools.dat and project.dat in the directory it is started in.

  --desktop   start in ~/QOR, made if missing, as the desktop's menu does
  --help      show this help and end
  --version   show the version and end

Its files and environment variables: the manual page project(1).
)";

const w16::Program manager{"project", &resources, {{"WNDPROC", WNDPROC}, {"WNDPROCE", WNDPROCE}},
                              "../share/qor/",  // the help page, installed by the kit
                              kUsage, kManagerVersion, "QOR", "qor-project", &kit_layout};

}  // namespace

const w16::Program& w16::program() { return manager; }
