// SPDX-License-Identifier: MIT
// graph3_normals.cpp: approximate normalisation of 16-bit vectors, plane normals and the
// direction toward the sun.
#include "graph3.h"

#include "wrap.h"

spoint3 sun_position = {0, 1024, 0};  // straight up
int16_t sun_size = 35;

// Scales v to a length of about 1024 (between about 966 and 1182) without a square root: the
// length is estimated as the largest magnitude plus a quarter of each of the other two, all
// in 16 bits. Magnitudes are 16-bit negations, so that of -32768 stays -32768; a vector
// holding it can come out with components beyond 1024 or, when the estimate is not positive
// in 16 bits, stays as it is, as does the zero vector.
void s_normalise(spoint3& v) {
    int16_t a[3] = {v.x, v.y, v.z};
    for (int16_t& c : a)
        if (c < 0) c = lo16(-c);
    int big = 0;
    for (int i = 1; i < 3; ++i)
        if (a[i] > a[big]) big = i;
    int16_t len = a[big];
    for (int i = 0; i < 3; ++i)
        if (i != big) len = lo16(len + (a[i] >> 2));
    if (len <= 0) return;
    v = {lo16(mul32(v.x, 1024) / len), lo16(mul32(v.y, 1024) / len), lo16(mul32(v.z, 1024) / len)};
}

// The normalised cross product of (p2 - p0) and (p1 - p0); edges are normalised first so
// that the products stay within 32 bits.
void poly_normal(const spoint3& p0, const spoint3& p1, const spoint3& p2, spoint3& out) {
    spoint3 a = {lo16(p2.x - p0.x), lo16(p2.y - p0.y), lo16(p2.z - p0.z)};
    spoint3 b = {lo16(p1.x - p0.x), lo16(p1.y - p0.y), lo16(p1.z - p0.z)};
    s_normalise(a);
    s_normalise(b);
    auto cross = [](int16_t p, int16_t q, int16_t r, int16_t s) {
        return lo16(sar32(sub32(mul32(p, q), mul32(r, s)), 10));
    };
    out = {cross(a.y, b.z, a.z, b.y), cross(a.z, b.x, a.x, b.z), cross(a.x, b.y, a.y, b.x)};
    s_normalise(out);
}

// The sun's elevation (pitch above the x-z plane) and azimuth (yaw; 0 is toward +z, 0x4000
// toward -x) turn the vector (0, 0, 1024).
void set_sun_angle(uint16_t pitch, uint16_t yaw) {
    transform t = {};
    setup_trans({pitch, yaw, 0}, t);
    s_rot3d({0, 0, 1024}, sun_position, t);
}
