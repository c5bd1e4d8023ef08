// SPDX-License-Identifier: MIT
// fuzz_landeye_qpj: the viewer's reading of the project description (load_colours) on an
// arbitrary qor.qpj. The project directory also holds two colour files the description may
// name, cols.qcd (the default) and short.qcd; the palette made must have its 16 entries.
#include "fuzz_support.h"
#include "ground.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string cols = "105\r\n";
    char line[32];
    for (int r = 0; r < 105; r++) {
        std::snprintf(line, sizeof line, "%d %x,%x,%x\r\n", r, r, 255 - r, r ^ 0x55);
        cols += line;
    }
    fuzz::write_file("cols.qcd", reinterpret_cast<const uint8_t*>(cols.data()), cols.size());
    const char short_file[] = "2\r\n0 1,2,3\r\n1 4,5,6\r\n";
    fuzz::write_file("short.qcd", reinterpret_cast<const uint8_t*>(short_file), sizeof short_file - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("qor.qpj", data, size);
    load_colours((fuzz::dir() + "/").c_str());
    PALETTEENTRY e[16];
    if (!ground_palette || GetPaletteEntries(ground_palette, 0, 16, e) != 16) std::abort();
    DeleteObject(ground_palette);
    ground_palette = 0;
    return 0;
}
