// SPDX-License-Identifier: MIT
// tile.cpp: the start-tile map: its scale, view and scroll bars.
//
// The map draws the world origin at client pixel (origin_x, origin_y), a tile as cell_size
// pixels, x to the right and z upward; unscrolled, the world's centre is at (100, 100).
#include "tile.h"

#include "project.h"

int16_t cell_size = 10, origin_x = 100, origin_y = 100;
int16_t hscroll_pos = 0, vscroll_pos = 0, hscroll_ref = 0, vscroll_ref = 0;
HWND tile_window = 0;

constexpr int kMapSpan = 200;  // pixels the whole world should fit in

// Scale, unscrolled view and scroll bars for the world size, and the start tile kept inside
// the world. Before the map window exists there are no scroll bars to set. The caller
// repaints.
void resize() {
    int n = width > height ? width : height;
    if (n < 1) n = 1;
    int size = 10;  // the largest multiple of 10 with n * size < kMapSpan, at least 10
    while ((size + 10) * n < kMapSpan) size += 10;
    cell_size = int16_t(size);
    origin_x = int16_t(100 - (width % 2 * cell_size) / 2);
    origin_y = int16_t(100 + (height % 2 * cell_size) / 2);
    hscroll_ref = hscroll_pos = int16_t(width / 2);
    vscroll_ref = vscroll_pos = int16_t(height / 2);
    if (tile_window) {
        SetScrollRange(tile_window, SB_VERT, 0, height, FALSE);
        SetScrollRange(tile_window, SB_HORZ, 0, width, FALSE);
        SetScrollPos(tile_window, SB_HORZ, hscroll_pos, TRUE);
        SetScrollPos(tile_window, SB_VERT, vscroll_pos, TRUE);
    }
    clamp_selection();
}
