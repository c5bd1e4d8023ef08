// SPDX-License-Identifier: MIT
// graph3.cpp: the matrix stack, the operations that change the current transform, the
// rotation of vectors and the transform built from three angles.
//
// The stack holds the base transform (slot 0) and at most nine pushed copies; `matrix` is
// always &matrix_stack[matrix_depth] after a push or pop. A push beyond the top or a pop
// below the base is reported through stop() and refused, leaving the stack as it was, so
// that the drawing pass that goes on until the program ends stays inside the ten slots.
#include "graph3.h"

#include "landeye.h"
#include "trig.h"
#include "wrap.h"

constexpr int16_t kStackSlots = 10;

transform matrix_stack[kStackSlots];  // zeros, not the identity, until reset_matrix
transform* matrix = &matrix_stack[0];
int16_t matrix_depth = 0;
const transform identity_matrix = {{1024, 0, 0, 0, 1024, 0, 0, 0, 1024}, {0, 0, 0}};

namespace {

int16_t sine(uint16_t a) { return sctab[a >> 4]; }
int16_t cosine(uint16_t a) { return sctab[(a >> 4) + 1024]; }

// Rows r and q of the current rotation become (c * row r + s * row q) >> 10 and
// (c * row q - s * row r) >> 10, element by element. All six new elements are formed before
// any is stored.
void turn_rows(int r, int q, int16_t c, int16_t s) {
    int16_t* m = matrix->m;
    int16_t nr[3], nq[3];
    for (int j = 0; j < 3; ++j) {
        nr[j] = lo16(sar32(add32(mul32(c, m[3 * r + j]), mul32(s, m[3 * q + j])), 10));
        nq[j] = lo16(sar32(sub32(mul32(c, m[3 * q + j]), mul32(s, m[3 * r + j])), 10));
    }
    for (int j = 0; j < 3; ++j) {
        m[3 * r + j] = nr[j];
        m[3 * q + j] = nq[j];
    }
}

// Component i of v through the rotation m, by columns (rotate) or by rows (the transpose).
int32_t by_column(const int16_t* m, int i, int32_t x, int32_t y, int32_t z) {
    return sar32(dot32(x, m[i], y, m[3 + i], z, m[6 + i]), 10);
}
int32_t by_row(const int16_t* m, int i, int32_t x, int32_t y, int32_t z) {
    return sar32(dot32(x, m[3 * i], y, m[3 * i + 1], z, m[3 * i + 2]), 10);
}

}  // namespace

void zero_matrix() { *matrix = identity_matrix; }

void reset_matrix() {
    matrix = &matrix_stack[0];
    zero_matrix();
}

void push_matrix() {
    if (matrix_depth >= kStackSlots - 1) {
        stop("Matrix stack overflow");
        return;
    }
    matrix_depth++;
    matrix_stack[matrix_depth] = matrix_stack[matrix_depth - 1];
    matrix = &matrix_stack[matrix_depth];
}

void pop_matrix() {
    if (matrix_depth <= 0) {
        stop("Matrix stack underflow");
        return;
    }
    matrix_depth--;
    matrix = &matrix_stack[matrix_depth];
}

void scale_matrix(int16_t n) {
    for (int32_t& t : matrix->t) t = n >= 0 ? shl32(t, n) : sar32(t, -n);
}

void translate(int32_t dx, int32_t dy, int32_t dz) {
    const int16_t* m = matrix->m;
    for (int j = 0; j < 3; ++j)
        matrix->t[j] = add32(matrix->t[j], dot32(dx, m[j], dy, m[3 + j], dz, m[6 + j]));
}

// Each turns the object space about one axis: an object point is turned first, then mapped
// by the transform as it was. Only a = 0 skips the work; angles 1..15 fall on table step 0
// and recompute the rows unchanged.
void rotx(uint16_t a) {
    if (a) turn_rows(1, 2, cosine(a), sine(a));
}

void roty(uint16_t a) {
    // row 0 = c * row 0 - s * row 2 and row 2 = c * row 2 + s * row 0: the sine negated.
    if (a) turn_rows(0, 2, cosine(a), lo16(-sine(a)));
}

void rotz(uint16_t a) {
    if (a) turn_rows(0, 1, cosine(a), sine(a));
}

void rotate(const point3& src, point3& dst) {
    const int16_t* m = matrix->m;
    point3 v = src;
    dst = {by_column(m, 0, v.x, v.y, v.z), by_column(m, 1, v.x, v.y, v.z),
           by_column(m, 2, v.x, v.y, v.z)};
}

void invrotate(const point3& src, point3& dst) {
    const int16_t* m = matrix->m;
    point3 v = src;
    dst = {by_row(m, 0, v.x, v.y, v.z), by_row(m, 1, v.x, v.y, v.z), by_row(m, 2, v.x, v.y, v.z)};
}

void coord_rotate(const spoint3& src, spoint3& dst) {
    const int16_t* m = matrix->m;
    spoint3 v = src;
    dst = {lo16(by_column(m, 0, v.x, v.y, v.z)), lo16(by_column(m, 1, v.x, v.y, v.z)),
           lo16(by_column(m, 2, v.x, v.y, v.z))};
}

void invrot3d(const point3& src, point3& dst, const transform& t) {
    point3 v = src;
    dst = {by_column(t.m, 0, v.x, v.y, v.z), by_column(t.m, 1, v.x, v.y, v.z),
           by_column(t.m, 2, v.x, v.y, v.z)};
}

void s_rot3d(const spoint3& src, spoint3& dst, const transform& t) {
    spoint3 v = src;
    dst = {lo16(by_row(t.m, 0, v.x, v.y, v.z)), lo16(by_row(t.m, 1, v.x, v.y, v.z)),
           lo16(by_row(t.m, 2, v.x, v.y, v.z))};
}

void setup_trans(const angles3& angles, transform& out) {
    int16_t sp = sine(angles.pitch), cp = cosine(angles.pitch);
    int16_t sy = sine(angles.yaw), cy = cosine(angles.yaw);
    int16_t sr = sine(angles.roll), cr = cosine(angles.roll);
    int16_t t = lo16(sar32(mul32(sy, sp), 10));
    int16_t u = lo16(sar32(mul32(cy, sp), 10));
    auto shifted = [](int32_t v) { return lo16(sar32(v, 10)); };
    int16_t* m = out.m;
    m[0] = shifted(sub32(mul32(cy, cr), mul32(t, sr)));
    m[1] = shifted(add32(mul32(cy, sr), mul32(t, cr)));
    m[2] = shifted(mul32(lo16(-sy), cp));
    m[3] = shifted(mul32(lo16(-cp), sr));
    m[4] = shifted(mul32(cp, cr));
    m[5] = sp;
    m[6] = shifted(add32(mul32(sy, cr), mul32(u, sr)));
    m[7] = shifted(sub32(mul32(sy, sr), mul32(u, cr)));
    m[8] = shifted(mul32(cy, cp));
}
