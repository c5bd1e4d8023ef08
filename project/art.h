// SPDX-License-Identifier: MIT
// art.h: the Project Manager's pictures as file bytes, for its resources: project/art/
// panel.bmp and icon.ico, made into data at build time by make_art_data.
#pragma once

// Plain arrays, so that they are in place before any table that copies them is built.
#include <cstddef>
#include <cstdint>

extern const uint8_t panel_bitmap_data[];  // "BITMAP_2": 150 x 220, 16 colours
extern const size_t panel_bitmap_data_size;
extern const uint8_t icon_data[];          // "ICON_1": 32 x 32, 16 colours
extern const size_t icon_data_size;
