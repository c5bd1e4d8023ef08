// graph3_view.cpp: the graphics state and the way of a point through the current
// transform into eye space and onto the screen.
//
// Eye space: x right, y up, z away from the viewer, 1024 per object unit. Screen: pixels,
// x right, y down; the view axis meets it at (xcentre, ycentre) and the focal length is
// 2 to the power pshift pixels.
#include "graph3.h"

#include "wrap.h"

#include <algorithm>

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

// A magnified offset from the centre, X * magnification / (d * kUnitMagnification) rounded
// toward zero as the unmagnified division is, in 64 bits. The pixel is held to the 16-bit
// range instead of keeping its low bits: magnified, a point far outside the window would
// otherwise wrap round into it.
int16_t magnified(int32_t centre, int64_t v, int32_t d) {
    const int64_t num = v * magnification;
    const int64_t den = int64_t(d > 0 ? d : 1) * kUnitMagnification;
    return int16_t(std::clamp<int64_t>(centre + num / den, INT16_MIN, INT16_MAX));
}

// Kept out of line: the unmagnified projection, the common case, stays as small as it was.
[[gnu::noinline]] void project_magnified(const point3& e, int32_t d, POINT& dst) {
    dst.x = magnified(xcentre, e.x, d);
    dst.y = magnified(ycentre, -int64_t(e.y), d);
}

// Divides by the depth d = Z >> pshift when it is positive; a point behind, on or very near
// the eye plane is placed without division at the low 16 bits of X and Y.
void project(const point3& e, POINT& dst) {
    int32_t d = sar32(e.z, pshift);
    if (magnification != kUnitMagnification) [[unlikely]] {
        project_magnified(e, d, dst);
        return;
    }
    int32_t px = d > 0 ? e.x / d : e.x;
    int32_t py = d > 0 ? e.y / d : e.y;
    dst.x = lo16(xcentre + lo16(px));
    dst.y = lo16(ycentre - lo16(py));
}

}  // namespace

void trans_point(const point3& src, point3& dst) { dst = eye(src.x, src.y, src.z, true); }

void trans_sub(const spoint3& src, point3& dst) { dst = eye(src.x, src.y, src.z, true); }

int32_t perspect(const point3& src, POINT& dst) {
    point3 e = eye(src.x, src.y, src.z, true);
    project(e, dst);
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
