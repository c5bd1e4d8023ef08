// SPDX-License-Identifier: MIT
// tile_window.cpp: the start-tile map window. It draws the world's tile grid with the two
// axes darker, outlines the start tile, scrolls by whole tiles, and moves the start tile with
// the left mouse button: while the button is held the outline follows the pointer by XOR,
// and on release, wherever the pointer is then, the selection is fixed and the map
// repainted. With the focus (by Tab from the main window's tool buttons) it shows a dotted
// frame inside its border, and the arrow keys move the start tile.
//
// Map coordinates: a pixel offset v east or north of the world origin lies at client pixel
// (origin_x + v, origin_y - v); a tile boundary i has the offset i * cell_size, a world
// coordinate c in metres the offset c * cell_size / 50 000.
#include "project.h"
#include "tile.h"

LRESULT WNDPROCE(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr const char* kClassName = "QOR Start Tile";
constexpr int16_t kChildId = 2005;
constexpr int32_t kTile = 50000;  // metres to a tile side
constexpr int16_t kViewCentre = 100;
constexpr int16_t kPageTiles = 5;

int16_t marker_x, marker_y;  // centre of the outline as last drawn
int16_t dragging;
HPEN grid_pen, axis_pen;

int16_t screen_x(int16_t v) { return int16_t(origin_x + v); }
int16_t screen_y(int16_t v) { return int16_t(origin_y - v); }
int16_t offset_of(int32_t metres) { return int16_t(metres * cell_size / kTile); }
int32_t pixel_to_x(int16_t px) { return int32_t(int16_t(px - origin_x)) * kTile / cell_size; }
int32_t pixel_to_z(int16_t py) { return int32_t(int16_t(origin_y - py)) * kTile / cell_size; }

void draw_grid(HDC dc) {
    HGDIOBJ previous = SelectObject(dc, grid_pen);
    const int16_t xlo = lower_edge(width), xhi = upper_edge(width);
    const int16_t zlo = lower_edge(height), zhi = upper_edge(height);
    for (int16_t i = xlo; i <= xhi; ++i) {
        SelectObject(dc, i == 0 ? axis_pen : grid_pen);
        const int16_t x = screen_x(int16_t(i * cell_size));
        MoveTo(dc, x, screen_y(int16_t(zhi * cell_size)));
        LineTo(dc, x, screen_y(int16_t(zlo * cell_size)));
    }
    for (int16_t j = zlo; j <= zhi; ++j) {
        SelectObject(dc, j == 0 ? axis_pen : grid_pen);
        const int16_t y = screen_y(int16_t(j * cell_size));
        MoveTo(dc, screen_x(int16_t(xlo * cell_size)), y);
        LineTo(dc, screen_x(int16_t(xhi * cell_size)), y);
    }
    SelectObject(dc, previous);
}

// Each LineTo leaves out its end point, so the closed square touches every pixel once and a
// second XOR drawing removes it exactly.
void draw_square(HDC dc, int16_t cx, int16_t cy, int16_t h) {
    MoveTo(dc, int16_t(cx - h), int16_t(cy - h));
    LineTo(dc, int16_t(cx - h), int16_t(cy + h));
    LineTo(dc, int16_t(cx + h), int16_t(cy + h));
    LineTo(dc, int16_t(cx + h), int16_t(cy - h));
    LineTo(dc, int16_t(cx - h), int16_t(cy - h));
}

// The start tile's outline: in paint mode black; in drag mode white by XOR, first over the
// outline drawn last (which removes it), then at the new place.
void draw_marker(HDC dc, bool paint_mode) {
    const int16_t h = int16_t(cell_size / 2);
    const int16_t cx = int16_t(screen_x(offset_of(x_sel)) + h);
    const int16_t cy = int16_t(screen_y(offset_of(z_sel)) - h);
    HGDIOBJ previous_pen;
    int16_t previous_rop = 0;
    if (paint_mode) {
        previous_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    } else {
        previous_pen = SelectObject(dc, GetStockObject(WHITE_PEN));
        previous_rop = SetROP2(dc, R2_XORPEN);
        draw_square(dc, marker_x, marker_y, h);
    }
    draw_square(dc, cx, cy, h);
    if (!paint_mode) SetROP2(dc, previous_rop);
    SelectObject(dc, previous_pen);
    marker_x = cx;
    marker_y = cy;
}

// The focus frame lies one pixel inside the map's border, while the map has the focus.
RECT focus_frame(const RECT& client) {
    return RECT{int16_t(client.left + 1), int16_t(client.top + 1), int16_t(client.right - 1), int16_t(client.bottom - 1)};
}

void redraw_client(HDC dc, const RECT& rect) {
    FillRect(dc, &rect, HBRUSH(GetStockObject(WHITE_BRUSH)));
    draw_grid(dc);
    draw_marker(dc, true);
    if (GetFocus() == tile_window) {
        const RECT frame = focus_frame(rect);
        DrawFocusRect(dc, &frame);
    }
}

void refresh_tile_window() {
    RECT r;
    GetClientRect(tile_window, &r);
    InvalidateRect(tile_window, &r, FALSE);
    UpdateWindow(tile_window);
}

void scroll_client(HWND, int16_t dx, int16_t dz) {
    origin_x = int16_t(kViewCentre - (width % 2 * cell_size) / 2 - dx * cell_size);
    origin_y = int16_t(kViewCentre + (height % 2 * cell_size) / 2 - dz * cell_size);
    refresh_tile_window();
}

void select_at(int16_t px, int16_t py) {
    x_sel = pixel_to_x(px);
    z_sel = pixel_to_z(py);
    clamp_selection();
}

void mouse_move(HWND window, int16_t px, int16_t py) {
    select_at(px, py);
    HDC dc = GetDC(window);
    draw_marker(dc, false);
    ReleaseDC(window, dc);
    draw_status();
}

void mouse_click(HWND, int16_t px, int16_t py) {
    select_at(px, py);
    refresh_tile_window();
    draw_status();
}

LRESULT scroll(HWND window, UINT message, WPARAM code, LPARAM lParam);

// Scrolls the map by whole tiles, as far as the bars go, until the start tile's outline
// (cell_size + 1 pixels each way from its south-west corner up and right) is inside the
// client area. A scroll toward the east or south is made only when the outline's other side
// stays in sight, so an outline wider than the map cannot make the view swing back and forth.
void keep_in_sight(HWND window) {
    RECT c;
    GetClientRect(window, &c);
    for (;;) {
        const int16_t left = screen_x(offset_of(x_sel)), bottom = screen_y(offset_of(z_sel));
        const int16_t right = int16_t(left + cell_size), top = int16_t(bottom - cell_size);
        if (left < c.left && hscroll_pos > 0)
            scroll(window, WM_HSCROLL, SB_LINEUP, 0);
        else if (right >= c.right && left - cell_size >= c.left && hscroll_pos < width)
            scroll(window, WM_HSCROLL, SB_LINEDOWN, 0);
        else if (top < c.top && vscroll_pos > 0)
            scroll(window, WM_VSCROLL, SB_LINEUP, 0);
        else if (bottom >= c.bottom && top - cell_size >= c.top && vscroll_pos < height)
            scroll(window, WM_VSCROLL, SB_LINEDOWN, 0);
        else
            return;
    }
}

// The arrow keys move the start tile as a click would place it: by a kilometre, with Shift
// by a tile, kept inside the world; the view follows. False for any other key.
bool move_by_key(HWND window, WPARAM key) {
    const int32_t step = GetKeyState(VK_SHIFT) < 0 ? kTile : 1000;
    switch (key) {
    case VK_LEFT: x_sel -= step; break;
    case VK_RIGHT: x_sel += step; break;
    case VK_UP: z_sel += step; break;
    case VK_DOWN: z_sel -= step; break;
    default: return false;
    }
    clamp_selection();
    keep_in_sight(window);
    refresh_tile_window();
    draw_status();
    return true;
}

// One scroll message: the new position of that bar, kept within the world, and the view
// moved to it. SB_THUMBTRACK leaves everything to the default handling.
LRESULT scroll(HWND window, UINT message, WPARAM code, LPARAM lParam) {
    const bool horizontal = message == WM_HSCROLL;
    int16_t& pos = horizontal ? hscroll_pos : vscroll_pos;
    const int16_t limit = horizontal ? width : height;
    switch (code) {
    case SB_LINEUP: pos = int16_t(pos - 1); break;
    case SB_LINEDOWN: pos = int16_t(pos + 1); break;
    case SB_PAGEUP: pos = int16_t(pos - kPageTiles); break;
    case SB_PAGEDOWN: pos = int16_t(pos + kPageTiles); break;
    case SB_THUMBPOSITION: pos = int16_t(LOWORD(DWORD(lParam))); break;
    case SB_THUMBTRACK: return DefWindowProc(window, message, code, lParam);
    default: break;
    }
    if (pos < 0) pos = 0;
    if (pos > limit) pos = limit;
    SetScrollPos(window, horizontal ? SB_HORZ : SB_VERT, pos, TRUE);
    scroll_client(window, int16_t(hscroll_pos - hscroll_ref), int16_t(vscroll_pos - vscroll_ref));
    return 0;
}

BOOL register_tile_class(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WNDPROCE;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc);
}

}  // namespace

void setup_tile() {
    axis_pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    grid_pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
}

HWND create_tile_window(HWND parent, HINSTANCE inst, int16_t x, int16_t y, int16_t w, int16_t h) {
    if (!register_tile_class(inst)) return 0;
    tile_window = CreateWindow(kClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                               x, y, w, h, parent, HMENU(kChildId), inst, nullptr);
    return tile_window;
}

void tidyup_tile() {
    DeleteObject(axis_pen);
    DeleteObject(grid_pen);
    UnregisterClass(kClassName, hInst);
}

LRESULT WNDPROCE(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int16_t px = int16_t(LOWORD(DWORD(lParam)));
    const int16_t py = int16_t(HIWORD(DWORD(lParam)));
    switch (message) {
    case WM_CREATE:
        // Provisional bars until the first resize lays the map out for the world.
        SetScrollRange(window, SB_VERT, 0, 100, FALSE);
        SetScrollRange(window, SB_HORZ, 0, 100, FALSE);
        hscroll_ref = hscroll_pos = vscroll_ref = vscroll_pos = 50;
        SetScrollPos(window, SB_HORZ, 50, TRUE);
        SetScrollPos(window, SB_VERT, 50, TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        redraw_client(dc, r);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        return scroll(window, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        refresh_tile_window();  // the focus frame comes or goes
        return 0;
    case WM_KEYDOWN:
        if (move_by_key(window, wParam)) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (dragging == 1) mouse_move(window, px, py);
        return 0;
    // The drag holds the mouse: a release outside the map still reaches it, ends the drag
    // and repaints the map, where the outline drawn by XOR would otherwise stay.
    case WM_LBUTTONDOWN:
        dragging = 1;
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        if (dragging) ReleaseCapture();
        dragging = 0;
        mouse_click(window, px, py);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}
