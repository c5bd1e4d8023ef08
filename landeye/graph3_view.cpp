// SPDX-License-Identifier: MIT
// graph3_view.cpp: the graphics state and the way of a point through the current
// transform into eye space and onto the screen.
//
// Eye space: x right, y up, z away from the viewer, 1024 per object unit. Screen: pixels,
// x right, y down; the view axis meets it at (xcentre, ycentre) and the focal length is
// 2 to the power pshift pixels.
#include "graph3.h"

#include "wrap.h"


int16_t screen_width = 320, screen_height = 200;
int16_t xcentre = 160, ycentre = 100;
int16_t pshift = 8;
int16_t clockwise_test = 1;
int16_t clip_region[4] = {0, 319, 0, 199};  // left, right, top, bottom, inclusive
const point3 zero = {0, 0, 0};
const spoint3 szero = {0, 0, 0};
int16_t cols[256];
HDC graph_hdc = 0;
int32_t magnification = kUnitMagnification;

namespace {

inline point3 eye(int32_t x, int32_t y, int32_t z, bool with_translation) {
    const transform& t = *matrix;
    point3 e = {dot32(x, t.m[0], y, t.m[3], z, t.m[6]), dot32(x, t.m[1], y, t.m[4], z, t.m[7]),
                dot32(x, t.m[2], y, t.m[5], z, t.m[8])};
    if (with_translation) e = {add32(e.x, t.t[0]), add32(e.y, t.t[1]), add32(e.z, t.t[2])};
    return e;
}

inline int16_t lo16_64(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }

// Divides by the depth d = Z >> pshift when it is positive; a point behind, on or very near
// the eye plane is placed without division at the low 16 bits of X and Y.
void project(const point3& e, POINT& dst) {
    int32_t d = sar32(e.z, pshift);
    int32_t px = d > 0 ? e.x / d : e.x;
    int32_t py = d > 0 ? e.y / d : e.y;
    dst.x = lo16(xcentre + lo16(px));
    dst.y = lo16(ycentre - lo16(py));
}

// One coordinate of a magnified point: v / d placed about `centre` as project places it,
// 16-bit wrapping and all, then its offset from the centre multiplied by the magnification.
// The quotient is magnified before it is rounded toward zero, so a magnified picture is no
// coarser than its pixels, and the wrapping moves it by the magnified multiple of 65536 that
// it moved the unmagnified point by; the unit magnification gives project's point exactly.
int32_t magnified(int32_t centre, int64_t v, int32_t d) {
    const int64_t depth = d > 0 ? d : 1;
    const int64_t whole = v / depth;
    const int64_t wrap = int64_t(lo16_64(centre + lo16_64(whole))) - centre - whole;
    return int32_t(centre + v * magnification / (depth * kUnitMagnification) +
                   wrap * magnification / kUnitMagnification);
}

}  // namespace

void trans_point(const point3& src, point3& dst) { dst = eye(src.x, src.y, src.z, true); }

void trans_sub(const spoint3& src, point3& dst) { dst = eye(src.x, src.y, src.z, true); }

int32_t perspect(const point3& src, POINT& dst) {
    point3 e = eye(src.x, src.y, src.z, true);
    project(e, dst);
    return sar32(e.z, 10);
}

int32_t perspect_magnified(const point3& src, int32_t& x, int32_t& y) {
    point3 e = eye(src.x, src.y, src.z, true);
    const int32_t d = sar32(e.z, pshift);
    x = magnified(xcentre, e.x, d);
    y = magnified(ycentre, -int64_t(e.y), d);
    return sar32(e.z, 10);
}

int16_t fast_perspect(const spoint3& src, POINT& dst) {
    point3 e = eye(src.x, src.y, src.z, false);
    project(e, dst);
    return lo16(sar32(e.z, 10));
}

void zoom_view(int16_t zoom) {
    switch (zoom) {
    case 2: pshift = 9; break;
    case 4: pshift = 10; break;
    default: pshift = 8; break;  // 1 and anything else
    }
}

void setup_graphics2() {
    for (int i = 0; i < 256; ++i) cols[i] = int16_t(i);
}

void setup_graphics3() {
    reset_matrix();
    xcentre = int16_t(screen_width / 2);
    ycentre = int16_t(screen_height / 2);
}
