// SPDX-License-Identifier: MIT
// status.cpp: the panel picture and the status line under the map: the start tile's
// longitude and latitude at (20, 235) and its position in kilometres at (200, 235), black on
// the window's grey.
#include "project.h"

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr int16_t kGeoX = 20, kPositionX = 200, kStatusY = 235;
constexpr int16_t kPanelX = 5, kPanelY = 10, kPanelW = 150, kPanelH = 220;

// One text at x, and the rest of its part of the line, up to `end`, cleared in the window's
// grey (the stock light grey brush): the padding alone leaves pixels of a longer earlier
// text, as a blank is narrower than a digit.
void draw_text(HDC dc, int16_t x, int16_t end, const char* text, int16_t length) {
    TextOut(dc, x, kStatusY, text, length);
    const DWORD extent = GetTextExtent(dc, text, length);
    const RECT rest{int16_t(x + LOWORD(extent)), kStatusY, end, int16_t(kStatusY + HIWORD(extent))};
    if (rest.left < rest.right) FillRect(dc, &rest, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
}

void draw_texts(HDC dc, int16_t right, bool padded) {
    char text[kStatusSize];
    SetBkColor(dc, kGrey);
    draw_text(dc, kPositionX, right, text, position_text(text, padded));
    draw_text(dc, kGeoX, kPositionX, text, geographic_text(text));
}

}  // namespace

// Outside painting, while the user moves the start tile: the position text padded, and the
// rest of the line cleared of a longer earlier one.
void draw_status() {
    RECT client;
    GetClientRect(main_window, &client);
    HDC dc = GetDC(main_window);
    draw_texts(dc, client.right, true);
    ReleaseDC(main_window, dc);
}

void paint_panel(HDC dc, const RECT& client) {
    BitBlt(dc, int16_t(client.left + kPanelX), int16_t(client.top + kPanelY), kPanelW, kPanelH, panel_dc,
           0, 0, SRCCOPY);
    draw_texts(dc, client.right, false);
}
