// SPDX-License-Identifier: MIT
// fuzz_colour_file: the viewer's colour file reader (read_colour_file) on an arbitrary file.
// A file it refuses must leave the colour table as it was.
#include "fuzz_support.h"
#include "ground.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::write_file("cols.qcd", data, size);
    static colour_entry before[256];
    std::memcpy(before, colour_table, sizeof before);
    int16_t r = read_colour_file(path.c_str());
    if (r != 0 && r != 1) std::abort();
    if (r == 0 && std::memcmp(before, colour_table, sizeof before) != 0) std::abort();
    for (int16_t c : cols)
        if (c < 0 || c > 255) std::abort();
    return 0;
}
