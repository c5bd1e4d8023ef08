// graph3.h: the 3D core of the viewer: the matrix stack and rotations, point transformation
// and perspective with the graphics state, normals and the sun, and the shape drawer.
//
// Map of the files:
//   graph3.cpp          the matrix stack, the operations on the current transform, rotations
//   graph3_view.cpp     the graphics state; a point through the transform into eye space and
//                       onto the screen
//   graph3_normals.cpp  approximate normalisation, plane normals, the direction of the sun
//   graph3_shape.cpp    the shape drawer: points projected once, faces in list order
//
// Arithmetic is that of 16-bit integer code: products of 16-bit elements are formed in
// 32 bits and wrap there, ">> n" is an arithmetic shift, and a value stored into 16 bits keeps
// its low 16 bits. Angles and the 1024 unit scale are those of trig.h.
#pragma once

#include "win16.h"

#include <cstdint>

struct point3 { int32_t x, y, z; };
struct spoint3 { int16_t x, y, z; };
struct angles3 { uint16_t pitch, yaw, roll; };
struct transform { int16_t m[9]; int32_t t[3]; };  // rotation rows, then translation

// ---- matrix stack and rotations
extern transform matrix_stack[10];
extern transform* matrix;
extern int16_t matrix_depth;
extern const transform identity_matrix;
void zero_matrix();
void reset_matrix();
void push_matrix();
void pop_matrix();
void scale_matrix(int16_t n);
void translate(int32_t dx, int32_t dy, int32_t dz);
void rotx(uint16_t a);
void roty(uint16_t a);
void rotz(uint16_t a);
void rotate(const point3& src, point3& dst);
void invrotate(const point3& src, point3& dst);
void coord_rotate(const spoint3& src, spoint3& dst);
void invrot3d(const point3& src, point3& dst, const transform& t);
void s_rot3d(const spoint3& src, spoint3& dst, const transform& t);
void setup_trans(const angles3& angles, transform& out);

// ---- graphics state, transformation and perspective
extern int16_t screen_width, screen_height, xcentre, ycentre, pshift, clockwise_test;
extern int16_t clip_region[4];
extern const point3 zero;
extern const spoint3 szero;
extern int16_t cols[256];
extern HDC graph_hdc;
void trans_point(const point3& src, point3& dst);
void trans_sub(const spoint3& src, point3& dst);
int32_t perspect(const point3& src, POINT& dst);
int16_t fast_perspect(const spoint3& src, POINT& dst);
void zoom_view(int16_t zoom);
// The picture's magnification about (xcentre, ycentre), in 1/kUnitMagnification:
// perspect_magnified places a point as perspect does (its 16-bit wrapping included), then
// multiplies its offset from the centre by magnification / kUnitMagnification, keeping the
// fraction of the division; the result is in 32 bits and may lie far outside the 16-bit
// range. At kUnitMagnification it is perspect's point. Returns what perspect returns.
constexpr int32_t kUnitMagnification = 4096;
extern int32_t magnification;
int32_t perspect_magnified(const point3& src, int32_t& x, int32_t& y);
void setup_graphics2();
void setup_graphics3();

// ---- normals and sun
extern spoint3 sun_position;
extern int16_t sun_size;
void s_normalise(spoint3& v);
void poly_normal(const spoint3& p0, const spoint3& p1, const spoint3& p2, spoint3& out);
void set_sun_angle(uint16_t pitch, uint16_t yaw);

// ---- shapes
struct face { uint16_t unused; uint16_t colour; int16_t vertex_count; const int16_t* vertices; };
struct shape { int16_t point_count; const spoint3* points; int16_t face_count; const face* const* faces; };
extern POINT shape_points[3072];
void far_shape3(const shape& s);
void draw_shape_faces(int16_t count, const face* const* faces, const POINT* projected);
