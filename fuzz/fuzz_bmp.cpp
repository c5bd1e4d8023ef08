// SPDX-License-Identifier: MIT
// fuzz_bmp: the layer's BMP reader on arbitrary bytes. A decoded bitmap must have the size
// it claims and every pixel set; a refused one must leave the output untouched.
#include "gdi/gdi.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    w16::Surface s;
    s.resize(3, 2, 0x123456);
    w16::BmpError e = w16::bmp_read(data, size, s);
    if (e != w16::BmpError::None) {
        if (s.w != 3 || s.h != 2 || s.px.size() != 6 || s.px[5] != 0x123456) std::abort();
        return 0;
    }
    if (s.w <= 0 || s.h <= 0 || s.px.size() != size_t(s.w) * size_t(s.h)) std::abort();
    for (uint32_t p : s.px)
        if (p > 0xFFFFFF) std::abort();
    return 0;
}
