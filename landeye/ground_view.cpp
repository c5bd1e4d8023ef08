// SPDX-License-Identifier: MIT
// ground_view.cpp: the picture of the terrain. Every grid cell becomes a filled, black-
// outlined quadrilateral (or two triangles on a coast) coloured by its mean height, drawn
// from the far row to the near one into an off-screen surface the size of the client area.
// The surface is redrawn only when redraw_needed is set and copied to the window on every
// paint. A click near an edge of the client area turns the view by one step; the zoom
// scales the unzoomed picture about the centre of the client area, by steps or fitted to the
// window.
#include "ground.h"

#include "graph3.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint16_t kTilt = uint16_t(-5460); // about -30 degrees about x, after placing
constexpr uint16_t kTurnStep = 1820;        // about 10 degrees per click
constexpr int16_t kWater = 0;               // palette entry of the sea

HDC client_dc;
HBITMAP client_bitmap;
int16_t zoom_step = 0;     // the zoom's step while it is not fitted
bool zoom_fitted = false;  // the magnification follows the picture: fit_magnification
HBITMAP old_bitmap;
HPALETTE old_palette;

void clip_to(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    HRGN region = CreateRectRgn(left, top, right, bottom);
    SelectClipRgn(dc, region);
    DeleteObject(region);
}

// The grid's samples as one redraw sees them: height and screen point. Every cell corner is
// a sample shared by up to four cells, so each is projected once per redraw rather than
// once per cell; perspect gives the same point either way. Kept from redraw to redraw, so
// a redraw allocates nothing once the grid has been drawn at its size. Magnified, a point is
// perspect's scaled about the centre of the client area, in 32 bits.
struct Sample {
    int32_t height;
    int32_t x, y;
};
std::vector<Sample> samples;  // grid_width * grid_depth, row after row

void project_samples() {
    const int32_t cx = grid_width / 2;
    const int32_t cz = grid_depth / 2;
    const bool magnified = magnification != kUnitMagnification;
    samples.resize(size_t(grid_width) * size_t(grid_depth));
    Sample* s = samples.data();
    for (int16_t j = 0; j < grid_depth; ++j)
        for (int16_t i = 0; i < grid_width; ++i, ++s) {
            s->height = terrain_height(i, j);
            const point3 p{(i - cx) * kGridSpacing, s->height, (j - cz) * kGridSpacing};
            if (magnified) {
                perspect_magnified(p, s->x, s->y);
            } else {
                POINT screen;
                perspect(p, screen);
                s->x = screen.x;
                s->y = screen.y;
            }
        }
}

// A figure of a magnified picture, held to what the raster takes: one wholly outside the
// client area draws nothing there and is left out; one that reaches beyond kGuard pixels
// around it is clipped to that border (each side in turn), which leaves the pixels inside
// as they were, since the border and the edges it adds lie outside the client area.
constexpr int32_t kGuard = 256;
struct Point32 {
    int32_t x, y;
};

// The part of the figure on the inner side of one border line: `side` 0..3 is x >= lo,
// x <= hi, y >= lo, y <= hi. A crossing is placed at the nearest whole pixel on the line.
int clip_side(const Point32* in, int n, Point32* out, int side, int32_t limit) {
    auto inside = [&](const Point32& p) {
        switch (side) {
        case 0: return p.x >= limit;
        case 1: return p.x <= limit;
        case 2: return p.y >= limit;
        default: return p.y <= limit;
        }
    };
    auto crossing = [&](const Point32& a, const Point32& b) {
        const bool vertical = side < 2;  // the line is x = limit
        const int64_t a_along = vertical ? a.x : a.y, b_along = vertical ? b.x : b.y;
        const int64_t a_other = vertical ? a.y : a.x, b_other = vertical ? b.y : b.x;
        const double t = double(limit - a_along) / double(b_along - a_along);
        const int32_t other = int32_t(std::lround(double(a_other) + t * double(b_other - a_other)));
        return vertical ? Point32{limit, other} : Point32{other, limit};
    };
    int m = 0;
    for (int k = 0; k < n; ++k) {
        const Point32& a = in[k];
        const Point32& b = in[(k + 1) % n];
        const bool a_in = inside(a), b_in = inside(b);
        if (a_in) out[m++] = a;
        if (a_in != b_in) out[m++] = crossing(a, b);
    }
    return m;
}

void draw_figure(int n, const Point32* pts, int16_t colour) {
    POINT screen[16];
    if (magnification == kUnitMagnification) {
        for (int k = 0; k < n; ++k) screen[k] = POINT{int16_t(pts[k].x), int16_t(pts[k].y)};
        draw_polygon(int16_t(n), screen, colour);
        return;
    }
    int32_t left = pts[0].x, right = pts[0].x, top = pts[0].y, bottom = pts[0].y;
    for (int k = 1; k < n; ++k) {
        left = std::min(left, pts[k].x);
        right = std::max(right, pts[k].x);
        top = std::min(top, pts[k].y);
        bottom = std::max(bottom, pts[k].y);
    }
    if (right < 0 || left >= screen_width || bottom < 0 || top >= screen_height) return;
    Point32 a[16], b[16];
    std::copy(pts, pts + n, a);
    const int32_t limits[4] = {-kGuard, screen_width + kGuard, -kGuard, screen_height + kGuard};
    const bool beyond[4] = {left < limits[0], right > limits[1], top < limits[2], bottom > limits[3]};
    for (int side = 0; side < 4 && n > 0; ++side) {
        if (!beyond[side]) continue;
        n = clip_side(a, n, b, side, limits[side]);
        std::copy(b, b + n, a);
    }
    if (n < 3) return;
    for (int k = 0; k < n; ++k) screen[k] = POINT{int16_t(a[k].x), int16_t(a[k].y)};
    draw_polygon(int16_t(n), screen, colour);
}

// The cell whose south-west corner is sample (i, j). Corners run (i, j), (i, j + 1),
// (i + 1, j + 1), (i + 1, j); only height 0 is sea.
void draw_cell(int16_t i, int16_t j) {
    const Sample* near = &samples[size_t(j) * size_t(grid_width) + size_t(i)];
    const Sample* far = near + grid_width;
    const Sample* corner[4] = {near, far, far + 1, near + 1};

    int32_t h[4];
    Point32 screen[4];
    int32_t sum = 0;
    int zeros = 0;
    int land_corner = 0;
    for (int c = 0; c < 4; ++c) {
        h[c] = corner[c]->height;
        screen[c] = Point32{corner[c]->x, corner[c]->y};
        sum += h[c];
        if (h[c] == 0) ++zeros;
        else land_corner = c;
    }
    const int32_t mean = sum >> 2;  // rounds toward minus infinity
    int32_t band = 1 + (16 * (mean - min_height)) / (max_height - min_height);
    if (band > 15) band = 15;

    if (h[0] == h[1] && h[1] == h[2] && h[2] == h[3]) {
        draw_figure(4, screen, h[0] == 0 ? kWater : int16_t(band));
    } else if (zeros == 3) {
        // A coast: the land triangle round the one raised corner, then the water triangle
        // on the other side of the shared diagonal.
        const int k = land_corner;
        Point32 land[3] = {screen[(k + 3) % 4], screen[k], screen[(k + 1) % 4]};
        Point32 water[3] = {screen[(k + 1) % 4], screen[(k + 2) % 4], screen[(k + 3) % 4]};
        draw_figure(3, land, int16_t(band));
        draw_figure(3, water, kWater);
    } else {
        draw_figure(4, screen, int16_t(band));
    }
}

// The magnification of a step, four to a doubling.
int32_t step_magnification(double step) {
    return int32_t(std::lround(std::exp2(step / kZoomStepsPerDoubling) * kUnitMagnification));
}

// The magnification at which the unmagnified picture, scaled about the centre of the client
// area, reaches within a margin of its edges on the side where it comes nearest: the whole
// terrain fills the window. The samples are measured magnified by kMeasure, so that the
// fractions of pixels the fitted picture keeps are counted too. Held to the zoom's range;
// the unit magnification when there is nothing to fit.
constexpr int32_t kMeasure = 16;
int32_t fit_magnification() {
    magnification = kMeasure * kUnitMagnification;
    project_samples();
    if (samples.empty() || screen_width < 1 || screen_height < 1) return kUnitMagnification;
    int32_t left = samples[0].x, right = left, top = samples[0].y, bottom = top;
    for (const Sample& s : samples) {
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
    }
    const double margin = std::max(4, std::min<int>(screen_width, screen_height) / 20);
    const double cx = xcentre, cy = ycentre;
    // The room between the centre and each edge less the margin, over the picture's reach
    // there unmagnified.
    double f = INFINITY;
    auto limit = [&f](double room, double reach) {
        if (reach > 0) f = std::min(f, std::max(room, 0.0) * kMeasure / reach);
    };
    limit(cx - margin, cx - left);
    limit(screen_width - 1 - margin - cx, right - cx);
    limit(cy - margin, cy - top);
    limit(screen_height - 1 - margin - cy, bottom - cy);
    if (!std::isfinite(f)) return kUnitMagnification;
    const double least = step_magnification(kZoomOutSteps), most = step_magnification(kZoomInSteps);
    return int32_t(std::clamp(std::floor(f * kUnitMagnification), least, most));
}

// Places the grid in front of the eye and draws its cells, far rows first. A fitted zoom is
// worked out first, for the view as it is turned now and for this window, and the samples
// are then placed at it.
void draw_terrain(const point3& offset, const angles3& angles) {
    push_matrix();
    rotx(kTilt);
    translate(offset.x, offset.y, offset.z);
    roty(uint16_t(-angles.yaw));
    rotx(uint16_t(-angles.pitch));
    rotz(uint16_t(-angles.roll));
    if (zoom_fitted) magnification = fit_magnification();
    project_samples();
    for (int16_t j = int16_t(grid_depth - 2); j >= 0; --j)
        for (int16_t i = 0; i <= grid_width - 2; ++i) draw_cell(i, j);
    pop_matrix();
}

void draw_view(HDC dc) {
    graph_hdc = dc;
    clockwise_test = 1;
    draw_terrain(view_offset, view_angles);
}

// The quarter lines of the client area are the thresholds; the comparisons are strict.
void turn_view(int16_t x, int16_t y) {
    if (y < ycentre / 2) view_angles.pitch = uint16_t(view_angles.pitch - kTurnStep);
    else if (y > (3 * ycentre) / 2) view_angles.pitch = uint16_t(view_angles.pitch + kTurnStep);
    if (x < xcentre / 2) view_angles.yaw = uint16_t(view_angles.yaw - kTurnStep);
    else if (x > (3 * xcentre) / 2) view_angles.yaw = uint16_t(view_angles.yaw + kTurnStep);
    redraw_needed = 1;
}

}  // namespace

void setup_ground() {
    setup_graphics2();
    setup_graphics3();
}

void create_client(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    HDC dc = GetDC(w);
    client_dc = CreateCompatibleDC(dc);
    clip_to(client_dc, r.left, r.top, r.right, r.bottom);
    client_bitmap = CreateCompatibleBitmap(dc, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
    old_bitmap = SelectObject(client_dc, client_bitmap);
    // A new DC holds the default palette; selecting it again hands it back to keep.
    old_palette = SelectPalette(client_dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    if (ground_palette) SelectPalette(client_dc, ground_palette, FALSE);
    ReleaseDC(w, dc);
    redraw_needed = 1;
}

void resize_client(HWND w, int16_t width, int16_t height) {
    screen_width = width;
    screen_height = height;
    xcentre = int16_t(width / 2);
    ycentre = int16_t(height / 2);
    HDC dc = GetDC(w);
    clip_to(client_dc, 0, 0, width, height);
    SelectObject(client_dc, old_bitmap);
    DeleteObject(client_bitmap);
    client_bitmap = CreateCompatibleBitmap(dc, width, height);
    SelectObject(client_dc, client_bitmap);
    SelectPalette(client_dc, ground_palette, FALSE);
    ReleaseDC(w, dc);
    redraw_needed = 1;
}

void redraw_client(HDC dc, const RECT& rect) {
    HPALETTE previous = SelectPalette(dc, ground_palette, FALSE);
    RealizePalette(dc);
    if (redraw_needed) {
        HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
        FillRect(client_dc, &rect, HBRUSH(GetStockObject(WHITE_BRUSH)));
        draw_view(client_dc);
        SetCursor(cursor);
        redraw_needed = 0;
    }
    BitBlt(dc, rect.left, rect.top, int16_t(rect.right - rect.left), int16_t(rect.bottom - rect.top),
           client_dc, 0, 0, SRCCOPY);
    SelectPalette(dc, previous, FALSE);
}

void mouse_down(HWND w, int16_t x, int16_t y) {
    RECT r;
    GetClientRect(w, &r);
    turn_view(x, y);
    InvalidateRect(w, &r, FALSE);
    UpdateWindow(w);
}

namespace {

void show_zoom(HWND w) {
    redraw_needed = 1;
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
}

void set_zoom(HWND w, int step) {
    zoom_fitted = false;
    zoom_step = int16_t(std::clamp(step, int(kZoomOutSteps), int(kZoomInSteps)));
    magnification = step_magnification(zoom_step);
    show_zoom(w);
}

}  // namespace

// From a fitted zoom a step goes to the next step of the zoom beyond the fitted one, in the
// step's direction.
void zoom_by(HWND w, int16_t steps) {
    if (!zoom_fitted) return set_zoom(w, zoom_step + steps);
    const double at = kZoomStepsPerDoubling * std::log2(double(magnification) / kUnitMagnification);
    const double from = steps > 0 ? std::floor(at + 1e-6) : std::ceil(at - 1e-6);
    set_zoom(w, int(from) + steps);
}
void zoom_reset(HWND w) { set_zoom(w, 0); }
void zoom_fit(HWND w) {
    zoom_fitted = true;
    show_zoom(w);
}

void mouse_moved(HWND, int16_t, int16_t) {}
void mouse_up(HWND, int16_t, int16_t) {}

void tidyup_ground() {
    SelectObject(client_dc, old_bitmap);
    DeleteObject(client_bitmap);
    SelectPalette(client_dc, old_palette, FALSE);
    RealizePalette(client_dc);
    DeleteObject(ground_palette);
    DeleteDC(client_dc);
    client_dc = 0;
    client_bitmap = 0;
    ground_palette = 0;
}
