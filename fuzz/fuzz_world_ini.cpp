// SPDX-License-Identifier: MIT
// fuzz_world_ini: the world editor's settings reader (read_spacing) on an arbitrary
// world.ini in the project directory. A file it takes gives a spacing a tile can have; one it
// refuses leaves the default spacing and says why, naming the file.
#include "fuzz_support.h"
#include "world.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::write_file("world.ini", data, size);
    int spacing = -1;
    std::string error;
    if (read_spacing(fuzz::dir().c_str(), &spacing, &error)) {
        if (!is_tile_spacing(spacing) || !error.empty()) std::abort();
    } else if (error.rfind(path, 0) != 0) {
        std::abort();
    }
    return 0;
}
