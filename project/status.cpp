// status.cpp: the panel picture and the status line under the map: the start tile's
// longitude and latitude at (20, 235) and its position in kilometres at (200, 235), black on
// the window's grey.
#include "project.h"

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr int16_t kGeoX = 20, kPositionX = 200, kStatusY = 235;
constexpr int16_t kPanelX = 5, kPanelY = 10, kPanelW = 150, kPanelH = 220;

void draw_texts(HDC dc, bool padded) {
    char text[STATUS_SIZE];
    SetBkColor(dc, kGrey);
    TextOut(dc, kPositionX, kStatusY, text, position_text(text, padded));
    TextOut(dc, kGeoX, kStatusY, text, geographic_text(text));
}

}  // namespace

// Outside painting, while the user moves the start tile: the padded position text covers
// what is left of a longer earlier one.
void draw_status() {
    HDC dc = GetDC(main_window);
    draw_texts(dc, true);
    ReleaseDC(main_window, dc);
}

void paint_panel(HDC dc, const RECT& client) {
    BitBlt(dc, int16_t(client.left + kPanelX), int16_t(client.top + kPanelY), kPanelW, kPanelH, panel_dc,
           0, 0, SRCCOPY);
    draw_texts(dc, false);
}
