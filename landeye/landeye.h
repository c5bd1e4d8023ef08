// SPDX-License-Identifier: MIT
// landeye.h: the viewer's shell: its reports to the user and the exit notice, and the path
// of the terrain hand-over file.
//
// Map of the viewer's files (landeye/):
//   landeye.cpp     the shell: WINMAIN, the viewer window and its procedure, the menu and the
//                   About box, the project directory, the reload on the world editor's notice
//   report.cpp      warning() and stop(), and the exit notice
//   resources.cpp   the menu, the About box and the program's description for the layer
//   ids.h           the names of the resources and the menu commands
//   ground.h        the terrain model, the colour file and palette, the ground view
//                   (ground_*.cpp; its own map)
//   graph3.h        the 3D core: transforms, projection, normals, the shape drawer
//                   (graph3*.cpp; its own map)
//   trig.h          fixed-point trigonometry (trig.cpp over tables that gen/ makes at build time)
//   wrap.h          the 16-bit integer arithmetic of the 3D core
#pragma once

#include "win16.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kPathSize = 1024;  // host path buffers

// A warning box captioned "QOR Terrain Viewer"; returns the box's result.
int16_t warning(const char* text);
// A fatal report: the stop box (when text is given), the exit notice to all top-level
// windows, the quit request. Returns to the caller; the program ends at the next turn of its
// message loop.
void stop(const char* text);
extern UINT exit_message;  // number of "QOR_LANDEYEEXIT", 0 until registered

const char* temp_path(const char* name);
