// SPDX-License-Identifier: MIT
// ids.h: the names of the Terrain Viewer's resources and its menu commands, shared by its
// resources (resources.cpp) and its window procedure.
#pragma once

#include "win16.h"

// Resource names.
constexpr const char* kMainMenu = "MENU_1";
constexpr const char* kAboutDialog = "DIALOG_1";

// Menu commands, and one that no menu item carries: the viewer takes it and does nothing.
enum : UINT { kExitCommand = 1003, kAboutCommand = 1004, kQuietCommand = 1011 };
