// art.h: the Project Manager's pictures as file bytes, for its resources.
#pragma once

#include <cstdint>
#include <vector>

extern const std::vector<uint8_t> panel_bitmap_data;  // "BITMAP_2": 150 x 220, 16 colours
extern const std::vector<uint8_t> icon_data;          // "ICON_1": 32 x 32, 16 colours
