// SPDX-License-Identifier: MIT
// tile.h: the start-tile map, a child window of the main window that draws the world's
// tiles and lets the user pick the start tile with the mouse.
#pragma once

#include "win16.h"

#include <cstdint>

extern int16_t cell_size, origin_x, origin_y, hscroll_pos, vscroll_pos, hscroll_ref, vscroll_ref;
extern HWND tile_window;
void setup_tile();
HWND create_tile_window(HWND parent, HINSTANCE inst, int16_t x, int16_t y, int16_t w, int16_t h);
void resize();
void tidyup_tile();
