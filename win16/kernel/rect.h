// SPDX-License-Identifier: MIT
// rect.h: the layer's rectangle vocabulary, used alike by GDI, USER and the backends.
// A RECT covers [left, right) x [top, bottom); it is empty when right <= left or
// bottom <= top. Coordinates are 16-bit: what would leave that range is clamped to it, so
// that a far-off rectangle stays far off instead of wrapping round onto the surface.
// Inline, because every drawing call finds its clip with these.
#pragma once

#include "win16.h"

#include <algorithm>
#include <cstdint>

namespace w16 {

inline int16_t clamp16(int v) { return int16_t(std::clamp(v, -0x8000, 0x7FFF)); }

// A rectangle of int coordinates, each clamped to 16 bits.
inline RECT clamped_rect(int left, int top, int right, int bottom) {
    return RECT{clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)};
}

inline bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline bool contains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The common part; when there is none, an empty rectangle (right = left or bottom = top,
// never inverted).
inline RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

inline RECT offset(const RECT& r, int dx, int dy) {
    return clamped_rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// r with every side moved `by` pixels inwards (outwards for a negative `by`).
inline RECT inset(const RECT& r, int by) {
    return clamped_rect(r.left + by, r.top + by, r.right - by, r.bottom - by);
}

}  // namespace w16
