// landeye.h: the viewer's shell: its reports to the user and the exit notice, and the path
// of the terrain hand-over file.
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
