// SPDX-License-Identifier: MIT
// void_fill.cpp: voids of an elevation raster filled from the valid pixels on their rim.
//
// A pyramid of halved grids is built from the rim pixels alone (valid pixels next to a void):
// each coarser pixel holds the mean of the rim pixels below it and how many there are. Then,
// from the coarsest grid down, a pixel with no rim pixel below it takes the bilinear value of
// the grid above. Every filled value is so a weighted mean of rim pixels, within their range,
// whatever the size of the void, in time and memory proportional to the grid.
#include "world.h"

#include <algorithm>
#include <cmath>

namespace {

struct Level {
    int w = 0, h = 0;
    std::vector<float> value, weight;  // mean of the rim pixels below, and their number
    float& v(int c, int r) { return value[size_t(r) * size_t(w) + size_t(c)]; }
    float& n(int c, int r) { return weight[size_t(r) * size_t(w) + size_t(c)]; }
};

bool is_rim(const std::vector<float>& g, int w, int h, int c, int r) {
    if (std::isnan(g[size_t(r) * w + c])) return false;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            int cc = c + dc, rr = r + dr;
            if (cc >= 0 && cc < w && rr >= 0 && rr < h && std::isnan(g[size_t(rr) * w + cc])) return true;
        }
    return false;
}

// The bilinear value of a level at position (x, y) between its pixel centres, clamped.
float bilinear(Level& l, double x, double y) {
    x = std::clamp(x, 0.0, double(l.w - 1));
    y = std::clamp(y, 0.0, double(l.h - 1));
    int c0 = std::min(int(x), std::max(l.w - 2, 0)), r0 = std::min(int(y), std::max(l.h - 2, 0));
    int c1 = std::min(c0 + 1, l.w - 1), r1 = std::min(r0 + 1, l.h - 1);
    double fx = x - c0, fy = y - r0;
    return float((1 - fy) * ((1 - fx) * l.v(c0, r0) + fx * l.v(c1, r0)) + fy * ((1 - fx) * l.v(c0, r1) + fx * l.v(c1, r1)));
}

}  // namespace

float VoidFill::at(int c, int r) const {
    if (grid.empty()) return std::numeric_limits<float>::quiet_NaN();
    double x = std::clamp((c + 0.5 - c0) / step_x - 0.5, 0.0, double(w - 1));
    double y = std::clamp((r + 0.5 - r0) / step_y - 0.5, 0.0, double(h - 1));
    int gc0 = std::min(int(x), std::max(w - 2, 0)), gr0 = std::min(int(y), std::max(h - 2, 0));
    int gc1 = std::min(gc0 + 1, w - 1), gr1 = std::min(gr0 + 1, h - 1);
    double fx = x - gc0, fy = y - gr0;
    auto g = [&](int cc, int rr) { return double(grid[size_t(rr) * size_t(w) + size_t(cc)]); };
    return float((1 - fy) * ((1 - fx) * g(gc0, gr0) + fx * g(gc1, gr0)) + fy * ((1 - fx) * g(gc0, gr1) + fx * g(gc1, gr1)));
}

VoidFill fill_voids(std::vector<float> grid, int w, int h, int c0, int r0, double step_x, double step_y) {
    VoidFill fill;
    std::vector<Level> levels(1);  // the grid, then each coarser level
    Level& base = levels[0];        // valid until the first coarser level is added
    base.w = w;
    base.h = h;
    base.value.assign(size_t(w) * size_t(h), 0);
    base.weight.assign(size_t(w) * size_t(h), 0);
    bool any_rim = false;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (is_rim(grid, w, h, c, r)) {
                base.v(c, r) = grid[size_t(r) * w + c];
                base.n(c, r) = 1;
                any_rim = true;
            }
    if (!any_rim) {
        // No void at all, or no valid pixel: nothing to fill from.
        if (std::none_of(grid.begin(), grid.end(), [](float f) { return std::isnan(f); })) {
            fill.grid = std::move(grid);
            fill.w = w, fill.h = h, fill.c0 = c0, fill.r0 = r0, fill.step_x = step_x, fill.step_y = step_y;
        }
        return fill;
    }
    // Pull: each coarser level the weighted mean of the four pixels below.
    while (levels.back().w > 1 || levels.back().h > 1) {
        Level& fine = levels.back();
        Level coarse;
        coarse.w = (fine.w + 1) / 2;
        coarse.h = (fine.h + 1) / 2;
        coarse.value.assign(size_t(coarse.w) * size_t(coarse.h), 0);
        coarse.weight.assign(size_t(coarse.w) * size_t(coarse.h), 0);
        for (int r = 0; r < fine.h; ++r)
            for (int c = 0; c < fine.w; ++c) {
                float n = fine.n(c, r);
                if (n == 0) continue;
                coarse.v(c / 2, r / 2) += n * fine.v(c, r);
                coarse.n(c / 2, r / 2) += n;
            }
        for (size_t k = 0; k < coarse.value.size(); ++k)
            if (coarse.weight[k] > 0) coarse.value[k] /= coarse.weight[k];
        levels.push_back(std::move(coarse));
    }
    // Push: pixels with no rim below them take the level above, down to the grid itself.
    for (size_t l = levels.size() - 1; l-- > 0;) {
        Level& fine = levels[l];
        Level& coarse = levels[l + 1];
        for (int r = 0; r < fine.h; ++r)
            for (int c = 0; c < fine.w; ++c)
                if (fine.n(c, r) == 0) fine.v(c, r) = bilinear(coarse, (c + 0.5) / 2 - 0.5, (r + 0.5) / 2 - 0.5);
    }
    for (size_t k = 0; k < grid.size(); ++k)
        if (std::isnan(grid[k])) grid[k] = levels[0].value[k];
    fill.grid = std::move(grid);
    fill.w = w, fill.h = h, fill.c0 = c0, fill.r0 = r0, fill.step_x = step_x, fill.step_y = step_y;
    return fill;
}
