// SPDX-License-Identifier: MIT
// face.cpp: the 3D look of the layer's controls, drawn straight onto the top-level surface
// while a control paints (between BeginPaint and EndPaint).
#include "gdi.h"
#include "user.h"

namespace w16 {

Canvas canvas(Window* w, const RECT& area) {
    Canvas c;
    Window* top = top_level(w);
    if (!top || !top->surface) return c;
    c.s = top->surface.get();
    c.o = client_origin_on_surface(w);
    c.clip = intersect(visible_on_surface(w), c.at(intersect(client_rect(w), area)));
    top->dirty = true;
    return c;
}

RECT draw_button_face(const Canvas& c, RECT r, bool pressed, bool thick) {
    Surface& s = *c.s;
    RECT o = c.at(r);
    // The black frame leaves its four corner pixels to the background: rounded corners.
    fill_rect(s, c.clip, RECT{int16_t(o.left + 1), o.top, int16_t(o.right - 1), int16_t(o.top + 1)}, kBlack);
    fill_rect(s, c.clip, RECT{int16_t(o.left + 1), int16_t(o.bottom - 1), int16_t(o.right - 1), o.bottom}, kBlack);
    fill_rect(s, c.clip, RECT{o.left, int16_t(o.top + 1), int16_t(o.left + 1), int16_t(o.bottom - 1)}, kBlack);
    fill_rect(s, c.clip, RECT{int16_t(o.right - 1), int16_t(o.top + 1), o.right, int16_t(o.bottom - 1)}, kBlack);
    RECT in = inset(o, 1);
    if (thick) {
        frame_rect(s, c.clip, in, 1, kBlack);
        in = inset(in, 1);
    }
    fill_rect(s, c.clip, in, kLightGrey);
    if (pressed) {
        fill_rect(s, c.clip, RECT{in.left, in.top, in.right, int16_t(in.top + 1)}, kGrey);
        fill_rect(s, c.clip, RECT{in.left, in.top, int16_t(in.left + 1), in.bottom}, kGrey);
    } else {
        fill_rect(s, c.clip, RECT{in.left, in.top, int16_t(in.right - 1), int16_t(in.top + 1)}, kWhite);
        fill_rect(s, c.clip, RECT{in.left, in.top, int16_t(in.left + 1), int16_t(in.bottom - 1)}, kWhite);
        fill_rect(s, c.clip, RECT{in.left, int16_t(in.bottom - 1), in.right, in.bottom}, kGrey);
        fill_rect(s, c.clip, RECT{int16_t(in.left + 1), int16_t(in.bottom - 2), in.right, int16_t(in.bottom - 1)}, kGrey);
        fill_rect(s, c.clip, RECT{int16_t(in.right - 1), in.top, in.right, in.bottom}, kGrey);
        fill_rect(s, c.clip, RECT{int16_t(in.right - 2), int16_t(in.top + 1), int16_t(in.right - 1), in.bottom}, kGrey);
    }
    // The label's room, one pixel down and right when pressed.
    RECT label{int16_t(in.left + 1), int16_t(in.top + 1), int16_t(in.right - 2), int16_t(in.bottom - 2)};
    if (pressed) label = offset(label, 1, 1);
    return offset(label, -c.o.x, -c.o.y);
}

void draw_focus_dots(const Canvas& c, RECT r) {
    if (c.s) raster_dotted_frame(*c.s, on_surface(*c.s, c.clip), c.at(r), kBlack, R2_COPYPEN);
}

}  // namespace w16
