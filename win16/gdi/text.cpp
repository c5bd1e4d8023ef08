// SPDX-License-Identifier: MIT
// text.cpp: TextOut, GetTextExtent and GetTextMetrics over the system font of font.h. Every
// DC uses the system font (the only font there is). A text's cell is text_width x font_height
// pixels with its top-left at the point given.
#include "font.h"
#include "gdi.h"

using namespace w16;

BOOL TextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t len) {
    DC* d = get<DC>(dc);
    const Target* target = d ? dc_target(*d) : nullptr;
    if (!target || len < 0 || (len > 0 && !text)) return FALSE;
    const Target& t = *target;
    if (tracing())
        trace({"TextOut", d->window ? d->window_class : std::string("memory"),
               std::to_string(x), std::to_string(y), std::string(text ? text : "", size_t(len))});
    if (len == 0) return TRUE;
    int sx = x + t.ox, sy = y + t.oy;
    if (d->bk_mode == OPAQUE) {
        RECT cell = clamped_rect(sx, sy, sx + text_width(text, len), sy + font_height());
        raster_fill(*t.s, intersect(cell, t.clip), dc_pixel(*d, t, d->bk), R2_COPYPEN);
    }
    draw_text(*t.s, t.clip, sx, sy, text, len, dc_pixel(*d, t, d->text));
    return TRUE;
}

DWORD GetTextExtent(HDC dc, const char* text, int16_t len) {
    if (!get<DC>(dc) || len < 0 || (len > 0 && !text)) return 0;
    int16_t w = len ? text_width(text, len) : 0;
    return DWORD(MAKELONG(WORD(w), WORD(font_height())));
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    if (!get<DC>(dc) || !tm) return FALSE;
    font_metrics(tm);
    return TRUE;
}
