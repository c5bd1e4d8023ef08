// SPDX-License-Identifier: MIT
// recording.h: drawing back-ends that record what reaches them instead of drawing. A test
// file that includes this header (one per test program) replaces the ground view's
// back-ends, so it can check the polygons and lines that the drawing code hands over.
#pragma once

#include "ground.h"

#include <vector>

struct Drawn {
    bool line;
    std::vector<POINT> points;
    int16_t colour;
};

std::vector<Drawn> drawn;

void draw_polygon(int16_t count, const POINT* points, int16_t colour) {
    drawn.push_back({false, std::vector<POINT>(points, points + count), colour});
}

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    drawn.push_back({true, {POINT{x1, y1}, POINT{x2, y2}}, colour});
}

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
