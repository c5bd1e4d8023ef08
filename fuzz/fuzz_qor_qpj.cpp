// SPDX-License-Identifier: MIT
// fuzz_qor_qpj: the Project Manager's reading of the project description (read_qor_qpj) on
// an arbitrary qor.qpj. The names must stay terminated inside their buffers and the world
// size inside 1 .. 99 tiles a side.
#include "fuzz_support.h"
#include "project.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::snprintf(proj_dir, sizeof proj_dir, "%s/", fuzz::dir().c_str());
    fuzz::write_file("qor.qpj", data, size);
    if (read_qor_qpj() != 1) std::abort();
    if (!std::memchr(world_name, '\0', sizeof world_name) ||
        !std::memchr(colour_file, '\0', sizeof colour_file) || width < 1 || width > 99 ||
        height < 1 || height > 99)
        std::abort();
    return 0;
}
