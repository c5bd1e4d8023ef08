// SPDX-License-Identifier: MIT
// layout.h: the kit's layout, which each of its programs hands the layer in its description
// (w16::Program::layout): its temporary files are ".~qor" and 16 hex digits; the programs lie
// in the prefix's bin, the tools in libexec/qor/tools (kit/tools in the build tree), the
// layer's real-screen module in libexec/qor.
#pragma once

#include "win16_host.h"

extern const w16::Layout kit_layout;
