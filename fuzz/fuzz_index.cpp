// SPDX-License-Identifier: MIT
// fuzz_index: the Project Manager's template list reader (read_index) on an arbitrary
// TEMPLATE/index.dat. At most 128 names, each terminated inside its 32-byte block.
#include "fuzz_support.h"
#include "project.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::snprintf(tools_dir, sizeof tools_dir, "%s", fuzz::dir().c_str());
    mkdir((fuzz::dir() + "/TEMPLATE").c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("TEMPLATE/index.dat", data, size);
    read_index();
    if (template_count < 0 || template_count > 128) std::abort();
    for (int16_t i = 0; i < template_count; i++)
        if (!template_names[i] || !std::memchr(template_names[i], '\0', 32)) std::abort();
    // The list is read once per run: start the next input from a program that has none.
    for (char*& name : template_names) {
        std::free(name);
        name = nullptr;
    }
    template_count = 0;
    return 0;
}
