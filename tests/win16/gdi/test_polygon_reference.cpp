// SPDX-License-Identifier: MIT
// Polygon and LineTo against a brute-force statement of the pixel rules: for every pixel of a
// small picture, whether its centre lies inside the figure (alternate rule, left and top
// edges in) and which pixels the integer Bresenham line of each edge touches, end point out.
// Many seeded random figures of every size, from a few pixels to far outside the picture,
// with a clip region, the XOR mode and a hollow brush, so that any faster drawing must keep
// every pixel.
#include "gdi_canvas.h"

#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr int16_t kW = 80, kH = 60;
const RECT kClip{5, 4, 71, 53};  // the clip region of the second pass
const COLORREF kFill = RGB(0, 128, 255), kPen = RGB(200, 30, 0);

// Pixels as surface values 0x00RRGGBB would be; here plain COLORREFs, row after row.
using Pixels = std::vector<COLORREF>;

bool inside(const std::vector<POINT>& pts, int x, int y) {
    // Crossings of the scan line through the centre (x + 0.5, y + 0.5) at or left of it.
    bool in = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        POINT a = pts[i], b = pts[(i + 1) % pts.size()];
        if (a.y == b.y) continue;
        POINT lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
        if (y < lo.y || y >= hi.y) continue;
        int64_t ey = hi.y - lo.y;
        // centre x >= lo.x + (y + 0.5 - lo.y) * (hi.x - lo.x) / ey, times 2 * ey
        if ((2 * int64_t(x) + 1) * ey >= 2 * int64_t(lo.x) * ey + (2 * int64_t(y - lo.y) + 1) * (hi.x - lo.x))
            in = !in;
    }
    return in;
}

void line(Pixels& p, const RECT& clip, POINT a, POINT b, COLORREF c, bool xor_mode) {
    int x = a.x, y = a.y, dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = b.x > a.x ? 1 : -1, sy = b.y > a.y ? 1 : -1, err = dx + dy;
    while (x != b.x || y != b.y) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            COLORREF& q = p[size_t(y) * kW + size_t(x)];
            q = xor_mode ? q ^ c : c;
        }
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

Pixels expected(const Pixels& before, const std::vector<POINT>& pts, const RECT& clip, bool brush,
                bool pen, bool xor_mode) {
    Pixels p = before;
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x)
            if (brush && inside(pts, x, y)) {
                COLORREF& q = p[size_t(y) * kW + size_t(x)];
                q = xor_mode ? q ^ kFill : kFill;
            }
    if (pen)
        for (size_t i = 0; i < pts.size(); ++i)
            line(p, clip, pts[i], pts[(i + 1) % pts.size()], kPen, xor_mode);
    return p;
}

Pixels read(const Canvas& c) {
    Pixels p;
    for (int16_t y = 0; y < kH; ++y)
        for (int16_t x = 0; x < kW; ++x) p.push_back(GetPixel(c.dc, x, y));
    return p;
}

// A random figure of 3 to 7 points spread over `reach` pixels around a point of the picture.
std::vector<POINT> figure(std::mt19937& rng, int reach) {
    std::uniform_int_distribution<int> count(3, 7), cx(-10, kW + 10), cy(-10, kH + 10);
    std::uniform_int_distribution<int> d(-reach, reach);
    int x0 = cx(rng), y0 = cy(rng);
    std::vector<POINT> pts(size_t(count(rng)));
    for (POINT& p : pts)
        p = POINT{int16_t(std::clamp(x0 + d(rng), -32000, 32000)),
                  int16_t(std::clamp(y0 + d(rng), -32000, 32000))};
    return pts;
}

TEST(PolygonReference, RandomFiguresOfEverySizeKeepEveryPixel) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> background(0, 0xFFFFFF);
    Canvas c(kW, kH);
    HBRUSH brush = CreateSolidBrush(kFill);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HGDIOBJ old_brush = SelectObject(c.dc, brush);
    HGDIOBJ old_pen = SelectObject(c.dc, pen);
    // Reach 1 keeps figures within a box of two pixels each way, like far terrain cells.
    const int reaches[] = {1, 2, 4, 8, 30, 100, 3000, 30000};
    const int r = int(std::size(reaches));
    int failures = 0;
    for (int round = 0; round < 100 * r && failures < 5; ++round) {
        const int reach = reaches[round % r];
        const bool clipped = round / r % 2 == 1, with_pen = round / (2 * r) % 2 == 0;
        const bool xor_mode = round / (4 * r) % 3 == 2;
        // Every other block of 12 * r rounds (each block all the kinds above) outlines the
        // figures that have a pen without filling them.
        const bool with_brush = !with_pen || round / (12 * r) % 2 == 0;
        std::vector<POINT> pts = figure(rng, reach);
        c.clear(COLORREF(background(rng)));
        HRGN region = clipped ? CreateRectRgn(kClip.left, kClip.top, kClip.right, kClip.bottom) : 0;
        SelectClipRgn(c.dc, region);
        if (region) DeleteObject(region);
        SelectObject(c.dc, with_pen ? pen : GetStockObject(NULL_PEN));
        SelectObject(c.dc, with_brush ? brush : GetStockObject(NULL_BRUSH));
        SetROP2(c.dc, xor_mode ? R2_XORPEN : R2_COPYPEN);
        Pixels before = read(c);
        ASSERT_TRUE(Polygon(c.dc, pts.data(), int16_t(pts.size())));
        RECT clip = clipped ? kClip : RECT{0, 0, kW, kH};
        if (read(c) != expected(before, pts, clip, with_brush, with_pen, xor_mode)) {
            ++failures;
            std::string points;
            for (POINT p : pts) points += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
            ADD_FAILURE() << "round " << round << (clipped ? " clipped" : "")
                          << (with_pen ? " pen" : "") << (with_brush ? "" : " hollow")
                          << (xor_mode ? " xor" : "") << ":" << points;
        }
        SelectClipRgn(c.dc, 0);
        SetROP2(c.dc, R2_COPYPEN);
    }
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

}  // namespace
