// SPDX-License-Identifier: MIT
// wrap.h: the integer arithmetic of the 3D core, that of 16-bit integer code: 32-bit
// two's-complement products and sums that wrap, arithmetic right shifts, shift counts taken
// modulo 32, and 16-bit stores that keep the low 16 bits. Wrapping goes through unsigned
// arithmetic, so an overflowing sum is defined behaviour here.
#pragma once

#include <cstdint>

inline int32_t mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t shl32(int32_t v, int n) { return int32_t(uint32_t(v) << (n & 31)); }
inline int32_t sar32(int32_t v, int n) { return v >> (n & 31); }
inline int16_t lo16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// a * p + b * q + c * r, the three-term sum of every transform step.
inline int32_t dot32(int32_t a, int32_t p, int32_t b, int32_t q, int32_t c, int32_t r) {
    return add32(add32(mul32(a, p), mul32(b, q)), mul32(c, r));
}
