// SPDX-License-Identifier: MIT
// trig.h: fixed-point trigonometry of the 3D core.
//
// Angles are binary: 16 bits, 65536 units to the full turn (0x4000 = 90 degrees); sums wrap.
// Sines, cosines, tangents and rotation elements are fixed point with 1.0 = 1024.
// The sine of angle a is sctab[a >> 4] and its cosine sctab[(a >> 4) + 1024], a read as
// unsigned; the low four bits of an angle are dropped.
#pragma once

#include <cstdint>

extern const int16_t sctab[5120];   // sine in steps of 1/4096 turn, one and a quarter turns
extern const uint16_t tantab[1024]; // tangent over the first quarter turn, same steps
extern const uint16_t atantab[256]; // atan(i / 256) in binary angle units

uint16_t fast_atan(int32_t y, int32_t x);
int16_t fast_tan(int16_t a);
