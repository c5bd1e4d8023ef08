// SPDX-License-Identifier: MIT
// ids.h: the names of the Project Manager's resources, its menu commands and its dialogs'
// controls, shared by its resources (resources.cpp) and its window and dialog procedures.
#pragma once

#include "win16.h"

// Resource names.
constexpr const char* kMainMenu = "MENU_1";
constexpr const char* kPanelBitmap = "BITMAP_2";
constexpr const char* kAppIcon = "ICON_1";
constexpr const char* kAboutDialog = "DIALOG_3";
constexpr const char* kSizeDialog = "DIALOG_2";
constexpr const char* kColourDialog = "DIALOG_10";
constexpr const char* kOriginDialog = "DIALOG_4";

// Menu commands. The panel's tool buttons send their own numbers 0 to 4.
enum : UINT {
    kAbout = 101, kExit = 102, kOpenProject = 103, kCreateProject = 104, kWorldSize = 105,
    kWorldColours = 106, kCopyItem = 107, kWorldOrigin = 108, kHelp = 998,
};

// Dialog controls: the size dialog's two fields, the colour dialog's list, and the origin
// dialog's four fields and its two hemisphere buttons.
enum : int16_t {
    kWidthField = 201, kHeightField = 202,
    kColourList = 1101,
    kLatDegrees = 201, kLatMinutes = 202, kLonDegrees = 203, kLonMinutes = 204,
    kEastWest = 2001, kNorthSouth = 2002,
};
