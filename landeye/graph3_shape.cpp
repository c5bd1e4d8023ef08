// SPDX-License-Identifier: MIT
// graph3_shape.cpp: the shape drawer. A shape's points are projected once each, in quarter
// pixels, into shape_points; its faces then follow in list order: two-vertex faces are
// lines, faces of three or more vertices polygons that the winding test keeps only when
// they run clockwise on the screen. Drawing goes to the ground view's back-ends.
#include "graph3.h"

#include "ground.h"
#include "wrap.h"

POINT shape_points[3072];

namespace {

constexpr int16_t kMaxPoints = 3072;
constexpr int16_t kMaxPolygon = 16;


// The face loop; `limit` is how many entries of P hold projected points, and a face that
// names a vertex outside them, or has more vertices than a polygon may, is skipped.
void draw_faces(int16_t count, const face* const* faces, const POINT* P, int32_t limit) {
    for (int16_t f = 0; f < count; ++f) {
        const face* fc = faces[f];
        if (!fc || fc->vertex_count < 2 || fc->vertex_count > kMaxPolygon || !fc->vertices) continue;
        const int16_t n = fc->vertex_count;
        bool inside = true;
        for (int16_t j = 0; j < n; ++j)
            if (fc->vertices[j] < 0 || fc->vertices[j] >= limit) inside = false;
        if (!inside) continue;
        const POINT* v0 = &P[fc->vertices[0]];
        const POINT* v1 = &P[fc->vertices[1]];
        if (n == 2) {
            draw_line(int16_t(v0->x >> 2), int16_t(v0->y >> 2), int16_t(v1->x >> 2),
                      int16_t(v1->y >> 2), int16_t(fc->colour));
            continue;
        }
        if (clockwise_test) {
            const POINT* v2 = &P[fc->vertices[2]];
            const int32_t lhs = int32_t(int16_t(v1->x - v0->x)) * int16_t(v2->y - v1->y);
            const int32_t rhs = int32_t(int16_t(v1->y - v0->y)) * int16_t(v2->x - v1->x);
            if (!(lhs > rhs)) continue;
        }
        POINT outline[kMaxPolygon];
        for (int16_t j = 0; j < n; ++j) {
            const POINT& p = P[fc->vertices[j]];
            outline[j] = POINT{int16_t(p.x >> 2), int16_t(p.y >> 2)};
        }
        draw_polygon(n, outline, int16_t(fc->colour));
    }
}

}  // namespace

void far_shape3(const shape& s) {
    const int16_t cx4 = int16_t(xcentre * 4);
    const int16_t cy4 = int16_t(ycentre * 4);
    const int k = pshift + 2;
    const int16_t count = s.point_count < kMaxPoints ? s.point_count : kMaxPoints;
    for (int16_t i = 0; i < count; ++i) {
        point3 e;
        trans_sub(s.points[i], e);
        const int32_t d = sar32(e.z, k);
        if (d > 0)
            shape_points[i] = POINT{lo16(add32(cx4, e.x / d)), lo16(sub32(cy4, e.y / d))};
        else
            shape_points[i] = POINT{lo16(add32(cx4, e.x)), lo16(sub32(cy4, e.y))};
    }
    draw_faces(s.face_count, s.faces, shape_points, count > 0 ? count : 0);
}

void draw_shape_faces(int16_t count, const face* const* faces, const POINT* projected) {
    draw_faces(count, faces, projected, kMaxPoints);
}
