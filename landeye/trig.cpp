// SPDX-License-Identifier: MIT
// trig.cpp: the arctangent and tangent over the lookup tables. The tables themselves are
// generated at build time (gen/make_trig_tables.cpp).
#include "trig.h"

#include <cmath>

namespace {

// The angle of atan(a / b) for magnitudes a, b. Magnitudes are unsigned so that that of
// -2147483648 is representable; within the signed range the steps are those of 32-bit
// signed code.
uint16_t quadrant_atan(uint32_t a, uint32_t b) {
    if (a == 0) return 0;
    if (b == 0) return 0x4000;
    if (a == b) return 0x2000;
    // q = floor(256 * small / large); on the large-magnitude path it can reach 256 (45
    // degrees), one past the table.
    bool steep = a > b;
    uint32_t small = steep ? b : a, large = steep ? a : b;
    uint32_t q = large < 65536 ? (small * 32768) / (large * 128) : small / (large >> 8);
    uint16_t angle = q >= 256 ? 0x2000 : atantab[q];
    return steep ? uint16_t(0x4000 - angle) : angle;
}

uint32_t magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

}  // namespace

uint16_t fast_atan(int32_t y, int32_t x) {
    uint16_t q = quadrant_atan(magnitude(y), magnitude(x));
    if (x >= 0) return y >= 0 ? q : uint16_t(0 - q);
    return y >= 0 ? uint16_t(0x8000 - q) : uint16_t(0x8000 + q);
}

int16_t fast_tan(int16_t a) {
    int u = a < 0 ? -a : a;
    int t;
    if (u <= 9100) {
        t = tantab[u >> 4];
    } else if (u <= 16016) {
        // Linear interpolation between two entries; the table grows too fast here to drop
        // the low bits.
        int i = u >> 4, f = u & 15;
        int t0 = tantab[i], t1 = tantab[i + 1];
        t = t0 + ((t1 - t0) * f) / 16;
    } else {
        // Near and beyond a quarter turn, in floating point from the signed angle; the result
        // keeps the low 16 bits of the truncated value. The constant is radians per angle
        // unit.
        double v = std::trunc(std::tan(a * 9.587380981445312e-05) * 1024.0f);
        return int16_t(uint16_t(uint64_t(int64_t(v))));
    }
    return int16_t(a < 0 ? -t : t);
}
