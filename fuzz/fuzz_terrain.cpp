// SPDX-License-Identifier: MIT
// fuzz_terrain: the viewer's hand-over file reader (load_terrain) on an arbitrary file. A
// loaded grid must be square, 1 to 181 a side, with every height inside the measured range;
// a refused file must leave the grid as it was.
#include "fuzz_support.h"
#include "ground.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::write_file("~LANDEYE.TMP", data, size);
    int16_t old_width = grid_width, old_depth = grid_depth;
    int16_t old_min = min_height, old_max = max_height;
    if (!load_terrain(path.c_str())) {
        if (grid_width != old_width || grid_depth != old_depth || min_height != old_min ||
            max_height != old_max)
            std::abort();
        return 0;
    }
    if (grid_width < 1 || grid_width > 181 || grid_depth != grid_width || min_height > 0 ||
        max_height < 15)
        std::abort();
    for (int16_t j = -1; j <= grid_depth; j++) {
        for (int16_t i = -1; i <= grid_width; i++) {
            int16_t h = terrain_height(i, j);
            if (h < min_height || h > max_height) std::abort();
        }
    }
    return 0;
}
