// SPDX-License-Identifier: MIT
// layout.cpp: the kit's layout (layout.h), with the install directories of the build.
#include "layout.h"

const w16::Layout kit_layout{".~qor", KIT_MODULEDIR, {KIT_BINDIR, KIT_TOOLSDIR, "kit/tools"}};
