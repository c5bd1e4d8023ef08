// SPDX-License-Identifier: MIT
// fuzz_script: the W16_SCRIPT reader (script_parse) on an arbitrary script text. A refused
// script must name a line of the text and a reason.
#include "user/user.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int line = 0;
    std::string why;
    if (w16::script_parse(text, &line, &why)) return 0;
    long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (line < 1 || line > lines || why.empty()) std::abort();
    return 0;
}
