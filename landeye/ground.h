// SPDX-License-Identifier: MIT
// ground.h: the terrain model, the colour file and palette, and the ground view.
//
// The terrain is a square grid of 16-bit heights, kGridSpacing world units apart, height 0
// being sea level. Colour numbers are entries of the 16-entry ground palette: 0 water, 1 to
// 15 height bands, lowest first.
//
// Map of the files:
//   ground_terrain.cpp   the terrain model and its hand-over file (load_terrain)
//   ground_colours.cpp   the colour file (colour_table)
//   ground_palette.cpp   the 16-entry ground palette from the colour file
//   ground_view.cpp      the picture: grid cells as outlined polygons, far row first, into an
//                        off-screen surface shown in the viewer's client area
//   ground_backends.cpp  the two drawing back-ends of the 3D core (lines and polygons in a
//                        palette colour), apart so that tests can record instead
#pragma once

#include "graph3.h"
#include "win16.h"

#include <cstdint>

extern int16_t grid_width, grid_depth, min_height, max_height, redraw_needed;
extern point3 view_offset;
extern angles3 view_angles;
extern HPALETTE ground_palette;

// ---- terrain model
constexpr int32_t kGridSpacing = 500;  // world units between neighbouring samples
int16_t load_terrain(const char* path);
int16_t terrain_height(int16_t i, int16_t j);

// ---- colour file and palette
struct colour_entry { uint8_t red, green, blue, unused; };
extern colour_entry colour_table[256];
void load_colours(const char* project_dir);
int16_t read_colour_file(const char* path);
void make_palette(const char* path);

// ---- ground view
void setup_ground();
void create_client(HWND w);
void resize_client(HWND w, int16_t width, int16_t height);
void redraw_client(HDC dc, const RECT& rect);
void mouse_down(HWND w, int16_t x, int16_t y);
void mouse_moved(HWND w, int16_t x, int16_t y);
void mouse_up(HWND w, int16_t x, int16_t y);
void tidyup_ground();
// Zoom about the centre of the client area in steps, four to a doubling, from a half
// (kZoomOutSteps) to eight times (kZoomInSteps); step 0, the start, is the unzoomed picture.
constexpr int16_t kZoomStepsPerDoubling = 4, kZoomOutSteps = -4, kZoomInSteps = 12;
void zoom_by(HWND w, int16_t steps);
void zoom_reset(HWND w);
// Fits the picture to the window: the zoom at which the whole terrain, as it is turned now,
// fills the client area but for a margin, within the zoom's range. It stays fitted through
// resizes, turns and reloads, until a step or the reset.
void zoom_fit(HWND w);
void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void draw_polygon(int16_t count, const POINT* points, int16_t colour);
