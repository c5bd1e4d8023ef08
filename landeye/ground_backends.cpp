// SPDX-License-Identifier: MIT
// ground_backends.cpp: the two drawing back-ends of the 3D core, which draw into the
// current target graph_hdc in a colour of the ground palette. They live apart from the
// ground view so that a test can put recording back-ends in their place.
#include "ground.h"

#include "graph3.h"

namespace {

COLORREF palette_colour(int16_t colour) { return PALETTEINDEX(uint16_t(colour)); }

}  // namespace

// Both back-ends make their brush or pen afresh on every call; when that fails the stock
// black one stands in and is not deleted.
void draw_polygon(int16_t count, const POINT* points, int16_t colour) {
    HBRUSH brush = CreateSolidBrush(palette_colour(colour));
    const bool made = brush != 0;
    if (!made) brush = HBRUSH(GetStockObject(BLACK_BRUSH));
    HGDIOBJ previous = SelectObject(graph_hdc, brush);
    Polygon(graph_hdc, points, count);
    SelectObject(graph_hdc, previous);
    if (made) DeleteObject(brush);
}

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, palette_colour(colour));
    const bool made = pen != 0;
    if (!made) pen = HPEN(GetStockObject(BLACK_PEN));
    HGDIOBJ previous = SelectObject(graph_hdc, pen);
    MoveTo(graph_hdc, x1, y1);
    LineTo(graph_hdc, x2, y2);
    SelectObject(graph_hdc, previous);
    if (made) DeleteObject(pen);
}
