// SPDX-License-Identifier: MIT
// raster.cpp: the primitives, the only code of the layer that draws pixels (GDI and USER alike).
//
// Pixel rules:
//   - The origin is the top-left pixel; x grows to the right, y downwards.
//   - A RECT covers [left, right) x [top, bottom): the right column and bottom row are out.
//   - A line runs from its start point up to but not including its end point (integer
//     Bresenham), so the segments of a closed outline touch every pixel once and drawing the
//     outline twice with R2_XORPEN leaves no trace.
//   - A polygon fills the pixels whose centres (x + 0.5, y + 0.5) lie inside it by the
//     alternate (even-odd) rule; a centre exactly on a left or top edge is in, on a right or
//     bottom edge out. The outline, when there is one, is the closed figure drawn as lines.
//   - R2_COPYPEN writes the pen colour, R2_XORPEN xors it into the surface, R2_NOT inverts the
//     surface, R2_BLACK and R2_WHITE write black and white, R2_NOP writes nothing.
// Callers clip: every primitive writes only inside the clip rectangle it is given, which lies
// within the surface. Builds with assertions check that at every entry point.
#include "gdi.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace w16 {
namespace {

// Whether r lies within the surface, as the clip of every primitive must; an empty r lies
// anywhere, since it lets nothing through.
[[maybe_unused]] bool on(const Surface& s, const RECT& r) {
    return empty(r) || (r.left >= 0 && r.top >= 0 && r.right <= s.w && r.bottom <= s.h);
}

inline uint32_t mix(uint32_t dst, uint32_t px, int16_t rop) {
    switch (rop) {
    case R2_XORPEN: return dst ^ px;
    case R2_NOT: return ~dst & 0xFFFFFF;
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    case R2_NOP: return dst;
    default: return px;
    }
}

// n pixels of one value from p on: up to 64 stored one by one (a short span costs less so
// than a call), the rest copied from those in blocks of doubling size, since memcpy moves
// many pixels per instruction where a loop of stores moves one.
inline void fill_pixels(uint32_t* p, int n, uint32_t px) {
    if (n <= 64) {
        std::fill(p, p + n, px);
        return;
    }
    std::fill(p, p + 64, px);
    for (int done = 64; done < n;) {
        const int k = std::min(done, n - done);
        std::memcpy(p + done, p, size_t(k) * sizeof(uint32_t));
        done += k;
    }
}

void span(uint32_t* p, int n, uint32_t px, int16_t rop) {
    switch (rop) {
    case R2_COPYPEN: fill_pixels(p, n, px); break;
    case R2_BLACK: fill_pixels(p, n, 0u); break;
    case R2_WHITE: fill_pixels(p, n, 0xFFFFFFu); break;
    case R2_NOP: break;
    default:
        for (int i = 0; i < n; ++i) p[i] = mix(p[i], px, rop);
    }
}

// ceil(a / b) and floor(a / b) for b > 0, in 32 bits when a fits (the common case).
inline int32_t ceil_div(int32_t a, int32_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
inline int64_t ceil_div(int64_t a, int64_t b) {
    if (a == int32_t(a)) return ceil_div(int32_t(a), int32_t(b));
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}
inline int32_t floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The bounding box of a figure's points.
struct Bounds {
    int xmin, xmax, ymin, ymax;
};
inline Bounds bounds(const POINT* pts, int n) {
    Bounds b{pts[0].x, pts[0].x, pts[0].y, pts[0].y};
    for (int i = 1; i < n; ++i) {
        b.xmin = std::min<int>(b.xmin, pts[i].x);
        b.xmax = std::max<int>(b.xmax, pts[i].x);
        b.ymin = std::min<int>(b.ymin, pts[i].y);
        b.ymax = std::max<int>(b.ymax, pts[i].y);
    }
    return b;
}

// The fill rule. Edge i of a figure runs from point i to the next (the last back to the
// first). Taken from its upper end lo to its lower end hi (ey = hi.y - lo.y > 0,
// dx = hi.x - lo.x), it crosses the scan lines whose centres y + 0.5 lie in [lo.y, hi.y),
// top in, bottom out, on each at the first pixel x whose centre lies at or right of it:
//   (2x + 1) * ey >= 2 * lo.x * ey + (2 * (y - lo.y) + 1) * dx, that is
//   x(y) = ceil(crossing_numerator(y) / (2 * ey)). A level edge crosses none (false).
struct Slope {
    POINT lo;
    int32_t ey, dx;
};
inline bool edge_slope(const POINT* pts, int n, int i, Slope& e) {
    const POINT& a = pts[i];
    const POINT& b = pts[i + 1 < n ? i + 1 : 0];
    if (a.y == b.y) return false;
    e.lo = a.y < b.y ? a : b;
    const POINT& hi = a.y < b.y ? b : a;
    e.ey = hi.y - e.lo.y;
    e.dx = hi.x - e.lo.x;
    return true;
}
// T is the integer type the numerator is worked in: 32 bits where the coordinates are small.
template <class T> inline T crossing_numerator(T lo_x, T lo_y, T ey, T dx, T y) {
    return 2 * lo_x * ey + (2 * (y - lo_y) + 1) * dx - ey;
}

// Adds x to the c crossings of a scan line, kept in order: a scan line crosses few edges.
inline void add_crossing(int* xs, int& c, int x) {
    int j = c++;
    for (; j > 0 && xs[j - 1] > x; --j) xs[j] = xs[j - 1];
    xs[j] = x;
}

// One edge of a polygon as the scan lines cross it, by the fill rule above. The numerator
// grows by 2 * dx from one scan line to the next, so x steps by whole quotients with a
// remainder carried exactly: rem = x * d - numerator stays in [0, d), d = 2 * ey, and
// 2 * dx = step * d + frac.
struct Edge {
    int first, end;        // surface scan lines [first, end) that the edge crosses
    int x;                 // crossing on scan line `first`, polygon coordinates
    int32_t rem, d, step, frac;
};

// The edges of the polygon being filled and the crossings of one scan line, reused from call
// to call so that polygons cost no allocation.
std::vector<Edge> edges;
std::vector<int> crossings;

inline int crossing_step(Edge& e) {
    int x = e.x;
    if (e.frac > e.rem) {
        e.x += e.step + 1;
        e.rem += e.d - e.frac;
    } else {
        e.x += e.step;
        e.rem -= e.frac;
    }
    return x;
}

inline void put(uint32_t& p, uint32_t px, int16_t rop) { p = rop == R2_COPYPEN ? px : mix(p, px, rop); }

// A line that lies wholly inside the clip: the steps of raster_line without a clip test per
// pixel, and without a branch on each step's direction (masks instead), since those
// branches are a coin toss for a slanting line. One pixel per step of the longer axis,
// max(dx, -dy) in all, the first the start point; most edges of a small figure far from the
// viewer have only that one.
inline void line_inside(Surface& s, int x0, int y0, int x1, int y1, uint32_t px, int16_t rop) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;  // dy <= 0
    int n = std::max(dx, -dy);
    if (n == 0) return;
    uint32_t* p = s.row(y0) + x0;
    put(*p, px, rop);
    const ptrdiff_t across = x1 > x0 ? 1 : -1, down = (y1 > y0 ? 1 : -1) * ptrdiff_t(s.w);
    int err = dx + dy;
    while (--n > 0) {
        const int e2 = 2 * err;
        const int mx = -int(e2 >= dy), my = -int(e2 <= dx);
        err += (dy & mx) + (dx & my);
        p += (across & mx) + (down & my);
        put(*p, px, rop);
    }
}

// The pixels line_inside writes for a line of at most kReach steps each way, as offsets from
// its start point, worked out once by the same steps: an outline edge of a small figure is
// then a few stores, where line_inside's set-up alone costs more than its pixels.
constexpr int kReach = 6;
struct ShortLine {
    int8_t n = 0;                  // pixels, the start point first; none for a line of no length
    int8_t dx[kReach]{}, dy[kReach]{};
};
using ShortLines = std::array<std::array<ShortLine, 2 * kReach + 1>, 2 * kReach + 1>;
constexpr ShortLines short_lines_table() {
    ShortLines t{};
    for (int ly = -kReach; ly <= kReach; ++ly)
        for (int lx = -kReach; lx <= kReach; ++lx) {
            ShortLine& l = t[size_t(ly + kReach)][size_t(lx + kReach)];
            const int dx = lx > 0 ? lx : -lx, dy = ly > 0 ? -ly : ly;  // dy <= 0
            const int sx = lx > 0 ? 1 : -1, sy = ly > 0 ? 1 : -1;
            int x = 0, y = 0, err = dx + dy;
            l.n = int8_t(std::max(dx, -dy));
            for (int k = 0; k < l.n; ++k) {
                l.dx[k] = int8_t(x);
                l.dy[k] = int8_t(y);
                const int e2 = 2 * err;
                if (e2 >= dy) { err += dy; x += sx; }
                if (e2 <= dx) { err += dx; y += sy; }
            }
        }
    return t;
}
constexpr ShortLines kShortLines = short_lines_table();

// The same pixels as offsets into a surface of one width, made again when a figure is drawn
// on a surface of another width: a store each.
struct ShortRun {
    int n = 0;
    int32_t offset[kReach]{};
};
using ShortRuns = std::array<std::array<ShortRun, 2 * kReach + 1>, 2 * kReach + 1>;
ShortRuns short_runs;
int short_runs_width = -1;

const ShortRuns& short_runs_for(int width) {
    if (width != short_runs_width) {
        for (size_t j = 0; j < kShortLines.size(); ++j)
            for (size_t i = 0; i < kShortLines[j].size(); ++i) {
                const ShortLine& l = kShortLines[j][i];
                ShortRun& r = short_runs[j][i];
                r.n = l.n;
                for (int k = 0; k < l.n; ++k) r.offset[k] = l.dy[k] * width + l.dx[k];
            }
        short_runs_width = width;
    }
    return short_runs;
}

// A polygon of at most kSmallPoints points in R2_COPYPEN whose bounding box spans at most
// kSmall pixels each way and lies inside the clip: small convex figures of a few pixels
// each, drawn by the thousand (a mesh seen from afar). The general fill's set-up (an edge table, 64-bit steps with their
// remainders) costs more than such a figure has pixels, so each scan line here finds its
// crossings afresh by the formula of raster_polygon_fill, in coordinates relative to the
// box, where the products stay small; then the outline is drawn over the fill as lines,
// as raster_polygon_outline draws it. False, having drawn nothing, for any other polygon.
constexpr int kSmall = 16, kSmallPoints = 8;

// Draws such a figure, b its bounding box. Inlined into small_polygon, whose figures come by
// the thousand (the call alone costs a tenth of a figure).
[[gnu::always_inline]] inline void draw_small(Surface& s, const POINT* pts, int n, int ox, int oy,
                                              const Bounds& b, const uint32_t* fill,
                                              const uint32_t* pen) {
    const auto [xmin, xmax, ymin, ymax] = b;
    if (fill && n >= 3 && ymax > ymin) {  // a figure of one row of points fills nothing
        // The fill rule in box coordinates (scan line y of the box is ymin + y), where the
        // numerator on scan line y is k + y * dx2, k its value on the box's first line and
        // dx2 = 2 * dx. A crossing lies at or right of the box's left side, so the numerator
        // exceeds -d and its ceiling over d is the plain quotient of numerator + d - 1 >= 0;
        // k keeps the d - 1 added.
        struct { int ly, ey, dx2, k, d; } e[kSmallPoints];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            Slope sl;
            if (!edge_slope(pts, n, i, sl)) continue;
            const int ly = sl.lo.y - ymin;
            const int d = 2 * sl.ey;
            e[m] = {ly, sl.ey, 2 * sl.dx,
                    crossing_numerator<int>(sl.lo.x - xmin, ly, sl.ey, sl.dx, 0) + d - 1, d};
            ++m;
        }
        for (int y = 0; y < ymax - ymin; ++y) {
            int xs[kSmallPoints], c = 0;
            for (int i = 0; i < m; ++i) {
                if (unsigned(y - e[i].ly) >= unsigned(e[i].ey)) continue;
                add_crossing(xs, c, int(unsigned(e[i].k + y * e[i].dx2) / unsigned(e[i].d)));
            }
            uint32_t* row = s.row(ymin + oy + y) + xmin + ox;
            for (int i = 0; i + 1 < c; i += 2)  // the crossings lie within [0, w]
                fill_pixels(row + xs[i], xs[i + 1] - xs[i], *fill);
        }
    }
    if (pen) {
        const ShortRuns& runs = short_runs_for(s.w);
        const uint32_t px = *pen;
        for (int i = 0; i < n; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[i + 1 < n ? i + 1 : 0];
            const int dx = b.x - a.x, dy = b.y - a.y;
            if (unsigned(dx + kReach) <= 2 * kReach && unsigned(dy + kReach) <= 2 * kReach) {
                const ShortRun& r = runs[size_t(dy + kReach)][size_t(dx + kReach)];
                uint32_t* p = s.row(a.y + oy) + a.x + ox;
                for (int k = 0; k < r.n; ++k) p[r.offset[k]] = px;
            } else {
                line_inside(s, a.x + ox, a.y + oy, b.x + ox, b.y + oy, px, R2_COPYPEN);
            }
        }
    }
}

// A triangle or quadrilateral whose bounding box spans at most kTinySpan pixels each way (a
// convex figure of a pixel or two): its pixels depend only on where its points lie in
// the box, 9 places each, so draw_small works out once which pixels of the 3 x 3 box it
// fills and which it outlines, on a scratch surface, and the figure is then a lookup and a
// store per pixel. tiny_masks, one entry for every placing of three or four points, holds
// the fill mask in bits 0-8 (bit 3 * y + x of the box), the outline mask in bits 9-17 and
// kTinyKnown once worked out.
constexpr int kTinySpan = 2, kTinyPlaces = (kTinySpan + 1) * (kTinySpan + 1);
constexpr uint32_t kTinyKnown = 1u << 31;
uint32_t tiny_masks[kTinyPlaces * kTinyPlaces * kTinyPlaces * (1 + kTinyPlaces)];

uint32_t tiny_mask(const POINT* pts, int n, const Bounds& b) {
    size_t index = 0;  // the triangles first, then the quadrilaterals
    for (int i = 0; i < n; ++i) {
        const int place = (pts[i].y - b.ymin) * (kTinySpan + 1) + pts[i].x - b.xmin;
        index = index * kTinyPlaces + size_t(place);
    }
    if (n == 4) index += size_t(kTinyPlaces) * kTinyPlaces * kTinyPlaces;
    uint32_t& mask = tiny_masks[index];
    if (mask & kTinyKnown) return mask;
    POINT box[4];
    for (int i = 0; i < n; ++i)
        box[i] = POINT{int16_t(pts[i].x - b.xmin), int16_t(pts[i].y - b.ymin)};
    const Bounds bb{0, b.xmax - b.xmin, 0, b.ymax - b.ymin};
    Surface scratch;
    const uint32_t one = 1;
    mask = kTinyKnown;
    for (int part = 0; part < 2; ++part) {
        scratch.resize(kTinySpan + 1, kTinySpan + 1, 0);
        draw_small(scratch, box, n, 0, 0, bb, part == 0 ? &one : nullptr,
                   part == 1 ? &one : nullptr);
        for (int k = 0; k < kTinyPlaces; ++k)
            if (scratch.px[size_t(k)]) mask |= 1u << (k + part * kTinyPlaces);
    }
    return mask;
}

// Offsets of the 3 x 3 box's pixels on a surface of one width, made again for another width.
int32_t tiny_offsets[kTinyPlaces];
int tiny_offsets_width = -1;

void draw_tiny(Surface& s, const RECT& clip, const POINT* pts, int n, int ox, int oy,
               const Bounds& b, const uint32_t* fill, const uint32_t* pen) {
    uint32_t mask = tiny_mask(pts, n, b);
    if (s.w != tiny_offsets_width) {
        for (int k = 0; k < kTinyPlaces; ++k)
            tiny_offsets[k] = (k / (kTinySpan + 1)) * s.w + k % (kTinySpan + 1);
        tiny_offsets_width = s.w;
    }
    const int x = b.xmin + ox, y = b.ymin + oy;
    uint32_t* p = s.row(y) + x;
    const uint32_t fill_mask = fill ? mask & 0x1FF : 0;
    const uint32_t pen_mask = pen ? mask >> kTinyPlaces & 0x1FF : 0;
    if (x + kTinySpan < clip.right && y + kTinySpan < clip.bottom) {
        // The whole 3 x 3 box lies within the clip: every pixel of it is read and written
        // back, changed or not, so that the loop has a fixed length and no branch on the
        // mask. Such a figure's count of pixels varies too much from one to the next for a
        // branch to guess, and in a picture of a mesh seen from afar it is the commonest.
        const uint32_t f = fill ? *fill : 0, q = pen ? *pen : 0;
        for (int k = 0; k < kTinyPlaces; ++k) {
            uint32_t& px = p[tiny_offsets[k]];
            uint32_t v = px;
            v = fill_mask >> k & 1 ? f : v;
            v = pen_mask >> k & 1 ? q : v;
            px = v;
        }
        return;
    }
    // By the clip's right or bottom edge only the figure's own pixels are touched.
    for (uint32_t m = fill_mask; m; m &= m - 1) p[tiny_offsets[__builtin_ctz(m)]] = *fill;
    for (uint32_t m = pen_mask; m; m &= m - 1) p[tiny_offsets[__builtin_ctz(m)]] = *pen;
}

bool small_polygon(Surface& s, const RECT& clip, const POINT* pts, int n, int ox, int oy,
                   const uint32_t* fill, const uint32_t* pen, int16_t rop) {
    if (rop != R2_COPYPEN || n > kSmallPoints) return false;
    const Bounds b = bounds(pts, n);
    if (b.xmax - b.xmin > kSmall || b.ymax - b.ymin > kSmall || b.xmin + ox < clip.left ||
        b.xmax + ox >= clip.right || b.ymin + oy < clip.top || b.ymax + oy >= clip.bottom)
        return false;
    if ((n == 3 || n == 4) && b.xmax - b.xmin <= kTinySpan && b.ymax - b.ymin <= kTinySpan)
        draw_tiny(s, clip, pts, n, ox, oy, b, fill, pen);
    else
        draw_small(s, pts, n, ox, oy, b, fill, pen);
    return true;
}

}  // namespace

void raster_fill(Surface& s, const RECT& r, uint32_t px, int16_t rop) {
    assert(on(s, r));
    if (empty(r)) return;
    const int w = r.right - r.left;
    const bool uniform = rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE;
    for (int y = r.top; y < r.bottom; ++y) {
        // Where every pixel becomes one value, the rows after the first are copies of it.
        if (uniform && y > r.top)
            std::memcpy(s.row(y) + r.left, s.row(r.top) + r.left, size_t(w) * sizeof(uint32_t));
        else
            span(s.row(y) + r.left, w, px, rop);
    }
}

void raster_dotted_frame(Surface& s, const RECT& clip, const RECT& r, uint32_t px, int16_t rop) {
    assert(on(s, clip));
    if (empty(r)) return;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && contains(clip, x, y)) put(s.row(y)[x], px, rop);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
}

void raster_mask(Surface& s, const RECT& clip, int x, int y, const uint8_t* mask, int w, int h,
                 uint32_t px) {
    assert(on(s, clip));
    const int c0 = std::max(0, clip.left - x), c1 = std::min(w, clip.right - x);
    const int r0 = std::max(0, clip.top - y), r1 = std::min(h, clip.bottom - y);
    for (int r = r0; r < r1; ++r) {
        uint32_t* row = s.row(y + r);
        const uint8_t* m = mask + size_t(r) * size_t(w);
        for (int c = c0; c < c1; ++c)
            if (m[c]) row[x + c] = px;
    }
}

void raster_line(Surface& s, const RECT& clip, int x0, int y0, int x1, int y1, uint32_t px,
                 int16_t rop) {
    assert(on(s, clip));
    if (rop == R2_NOP || empty(clip)) return;
    if (std::max(x0, x1) < clip.left || std::min(x0, x1) >= clip.right ||
        std::max(y0, y1) < clip.top || std::min(y0, y1) >= clip.bottom)
        return;
    if (std::min(x0, x1) >= clip.left && std::max(x0, x1) < clip.right &&
        std::min(y0, y1) >= clip.top && std::max(y0, y1) < clip.bottom)
        return line_inside(s, x0, y0, x1, y1, px, rop);
    int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x1 > x0 ? 1 : -1;
    int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y1 > y0 ? 1 : -1;  // dy <= 0
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            put(s.row(y)[x], px, rop);
        }
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

void raster_polygon_fill(Surface& s, const RECT& clip, const POINT* pts, int n, int ox, int oy,
                         uint32_t px, int16_t rop) {
    assert(on(s, clip));
    if (n < 3 || empty(clip)) return;
    const auto [xmin, xmax, ymin, ymax] = bounds(pts, n);
    int top = std::max(ymin + oy, int(clip.top)), bottom = std::min(ymax + oy, int(clip.bottom));
    if (top >= bottom || xmax + ox < clip.left || xmin + ox >= clip.right) return;
    if (edges.size() < size_t(n)) edges.resize(size_t(n));
    int m = 0;
    for (int i = 0; i < n; ++i) {
        Slope sl;
        if (!edge_slope(pts, n, i, sl)) continue;
        const int32_t ey = sl.ey, dx = sl.dx;
        Edge& e = edges[size_t(m)];
        e.first = std::max(sl.lo.y + oy, top);
        e.end = std::min(sl.lo.y + ey + oy, bottom);
        if (e.first >= e.end) continue;
        e.d = 2 * ey;
        const int64_t num = crossing_numerator<int64_t>(sl.lo.x, sl.lo.y, ey, dx, e.first - oy);
        e.x = int(ceil_div(num, int64_t(e.d)));  // between the edge's ends, so it fits
        e.rem = int32_t(int64_t(e.x) * e.d - num);
        if (e.end - e.first > 1) {
            e.step = floor_div(2 * dx, e.d);
            e.frac = 2 * dx - e.step * e.d;
        }
        ++m;
    }
    int local[8];
    if (crossings.size() < size_t(n)) crossings.resize(size_t(n));
    int* xs = n <= 8 ? local : crossings.data();
    for (int sy = top; sy < bottom; ++sy) {
        int k = 0;
        for (int i = 0; i < m; ++i) {
            Edge& e = edges[size_t(i)];
            if (sy >= e.first && sy < e.end) add_crossing(xs, k, crossing_step(e));
        }
        uint32_t* row = s.row(sy);
        for (int i = 0; i + 1 < k; i += 2) {
            int l = std::max(xs[i] + ox, int(clip.left));
            int r = std::min(xs[i + 1] + ox, int(clip.right));
            if (l < r) span(row + l, r - l, px, rop);
        }
    }
}

void raster_polygon_outline(Surface& s, const RECT& clip, const POINT* pts, int n, int ox,
                            int oy, uint32_t px, int16_t rop) {
    assert(on(s, clip));
    if (n < 1 || rop == R2_NOP) return;
    const auto [xmin, xmax, ymin, ymax] = bounds(pts, n);
    // A figure inside the clip (most are) has every edge inside it too.
    const bool inside = xmin + ox >= clip.left && xmax + ox < clip.right &&
                        ymin + oy >= clip.top && ymax + oy < clip.bottom;
    for (int i = 0; i < n; ++i) {
        const POINT& a = pts[i];
        const POINT& b = pts[i + 1 < n ? i + 1 : 0];
        if (inside) line_inside(s, a.x + ox, a.y + oy, b.x + ox, b.y + oy, px, rop);
        else raster_line(s, clip, a.x + ox, a.y + oy, b.x + ox, b.y + oy, px, rop);
    }
}

void raster_polygon(Surface& s, const RECT& clip, const POINT* pts, int n, int ox, int oy,
                    const uint32_t* fill, const uint32_t* pen, int16_t rop) {
    assert(on(s, clip));
    if (n < 1 || empty(clip) || small_polygon(s, clip, pts, n, ox, oy, fill, pen, rop)) return;
    if (fill) raster_polygon_fill(s, clip, pts, n, ox, oy, *fill, rop);
    if (pen) raster_polygon_outline(s, clip, pts, n, ox, oy, *pen, rop);
}

void raster_blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h,
                 const BlitMode& mode) {
    if (w <= 0 || h <= 0) return;
    assert(on(dst, clamped_rect(dx, dy, dx + w, dy + h)) && on(src, clamped_rect(sx, sy, sx + w, sy + h)));
    // Rows run upwards when the destination lies below the source on the same surface, so
    // that an overlapping copy reads every row before it is overwritten.
    bool up = &dst == &src && dy > sy;
    for (int i = 0; i < h; ++i) {
        int r = up ? h - 1 - i : i;
        uint32_t* d = dst.row(dy + r) + dx;
        const uint32_t* s = src.row(sy + r) + sx;
        switch (mode.kind) {
        case BlitMode::Copy: std::memmove(d, s, size_t(w) * sizeof(uint32_t)); break;
        case BlitMode::ToMono:
            for (int j = 0; j < w; ++j) d[j] = s[j] == mode.key ? 0xFFFFFF : 0;
            break;
        case BlitMode::FromMono:
            for (int j = 0; j < w; ++j) d[j] = s[j] ? mode.bg : mode.fg;
            break;
        }
    }
}

}  // namespace w16
