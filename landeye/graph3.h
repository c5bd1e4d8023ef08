// SPDX-License-Identifier: MIT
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

// The viewer draws with the first group of each section; the rest is the module's whole
// interface, kept and tested (tests/landeye/test_graph3*.cpp, test_shape.cpp) though the
// ground view calls none of it: shapes, the sun and the other ways of turning points.

// ---- matrix stack and rotations
extern transform* matrix;           // the current transform, &matrix_stack[matrix_depth]
void push_matrix();                 // a copy of the current transform on top (at most nine)
void pop_matrix();                  // back to the transform below (never below the base)
void translate(int32_t dx, int32_t dy, int32_t dz);  // moves the object space's origin
void rotx(uint16_t a);              // turns the object space about x (pitch)
void roty(uint16_t a);              // about y (yaw)
void rotz(uint16_t a);              // about z (roll)
// -- not called by the viewer
extern transform matrix_stack[10];  // the base transform and nine pushed copies
extern int16_t matrix_depth;        // slots in use above the base
extern const transform identity_matrix;
void zero_matrix();                 // the current transform becomes the identity
void reset_matrix();                // back to the base slot, made the identity
void scale_matrix(int16_t n);       // shifts the translation left by n bits (right for n < 0)
void rotate(const point3& src, point3& dst);          // a vector through the rotation
void invrotate(const point3& src, point3& dst);       // through its transpose (the inverse)
void coord_rotate(const spoint3& src, spoint3& dst);  // rotate, kept in 16 bits
void invrot3d(const point3& src, point3& dst, const transform& t);  // through t's rotation
void s_rot3d(const spoint3& src, spoint3& dst, const transform& t); // through t's transpose, 16 bits
void setup_trans(const angles3& angles, transform& out);  // the rotation of pitch, yaw, roll

// ---- graphics state, transformation and perspective
extern int16_t screen_width, screen_height;  // the picture's size in pixels
extern int16_t xcentre, ycentre;             // where the view axis meets the picture
extern int16_t clockwise_test;               // shapes keep only faces that run clockwise
extern int16_t cols[256];                    // palette entry of each colour number
extern HDC graph_hdc;                        // the DC the drawing goes to
int32_t perspect(const point3& src, POINT& dst);  // a point onto the screen; its depth >> 10
void setup_graphics2();                      // colour numbers stand for themselves
void setup_graphics3();                      // base transform, centre in the middle
// The picture's magnification about (xcentre, ycentre), in 1/kUnitMagnification:
// perspect_magnified places a point as perspect does (its 16-bit wrapping included), then
// multiplies its offset from the centre by magnification / kUnitMagnification, keeping the
// fraction of the division; the result is in 32 bits and may lie far outside the 16-bit
// range. At kUnitMagnification it is perspect's point. Returns what perspect returns.
constexpr int32_t kUnitMagnification = 4096;
extern int32_t magnification;
int32_t perspect_magnified(const point3& src, int32_t& x, int32_t& y);
// -- not called by the viewer
extern int16_t pshift;               // the focal length is 2 to the pshift pixels (8 to 10)
extern int16_t clip_region[4];       // left, right, top, bottom, inclusive
extern const point3 zero;
extern const spoint3 szero;
void trans_point(const point3& src, point3& dst);   // a point into eye space
void trans_sub(const spoint3& src, point3& dst);    // a 16-bit point into eye space
int16_t fast_perspect(const spoint3& src, POINT& dst);  // perspect without the translation
void zoom_view(int16_t zoom);        // the focal length for a zoom of 1, 2 or 4

// ---- normals and sun (not called by the viewer)
extern spoint3 sun_position;         // the direction toward the sun, length 1024
extern int16_t sun_size;             // the sun's size as drawn (35)
void s_normalise(spoint3& v);        // to a length of about 1024, without a square root
// The normalised cross product of (p2 - p0) and (p1 - p0).
void poly_normal(const spoint3& p0, const spoint3& p1, const spoint3& p2, spoint3& out);
void set_sun_angle(uint16_t pitch, uint16_t yaw);   // sun_position from two angles

// ---- shapes (not called by the viewer)
struct face { uint16_t unused; uint16_t colour; int16_t vertex_count; const int16_t* vertices; };
struct shape { int16_t point_count; const spoint3* points; int16_t face_count; const face* const* faces; };
extern POINT shape_points[3072];     // a shape's points as far_shape3 projected them, in 1/4 pixels
void far_shape3(const shape& s);     // projects the points once, then draws the faces in order
// The faces alone, over points projected already.
void draw_shape_faces(int16_t count, const face* const* faces, const POINT* projected);
