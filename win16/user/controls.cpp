// SPDX-License-Identifier: MIT
// controls.cpp: the layer's controls as classes every program can use, and what they share:
// notifying the parent, answering WM_GETTEXT, and painting straight onto
// the top-level surface inside BeginPaint/EndPaint (the layer's own drawing, so it leaves no
// TextOut lines in the trace).
#include "gdi.h"
#include "user.h"

#include <algorithm>
#include <cstring>

namespace w16 {

void register_controls() {
    // Buttons and statics stand on the dialog grey; the fields are white.
    HBRUSH grey = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    layer_class("button", button_proc, grey);
    layer_class("static", static_proc, grey);
    layer_class("edit", edit_proc, HBRUSH(GetStockObject(WHITE_BRUSH)));
    layer_class("listbox", listbox_proc, HBRUSH(GetStockObject(WHITE_BRUSH)));
    layer_class("combobox", combobox_proc, 0);  // paints every pixel itself
}

void notify_parent(HWND control, WORD code) {
    Window* w = window(control);
    if (!w || is_top_level(w) || !window(w->parent)) return;
    SendMessage(w->parent, WM_COMMAND, WPARAM(w->id), MAKELONG(control, code));
}

LRESULT text_out(const std::string& text, WPARAM max, LPARAM buf) {
    char* out = pointer_of_key_as<char>(buf);
    if (!out || max == 0) return 0;
    size_t n = utf8_fit(text.data(), text.size(), size_t(max - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return LRESULT(n);
}

bool begin_control_paint(HWND h, ControlPaint& cp) {
    if (!BeginPaint(h, &cp.ps)) return false;
    Window* w = window(h);
    cp.canvas = canvas(w, cp.ps.rcPaint);
    if (!cp.canvas.s) {  // nothing to draw on: the paint still ends
        EndPaint(h, &cp.ps);
        return false;
    }
    cp.client = cp.canvas.at(client_rect(w));
    return true;
}

void end_control_paint(HWND h, ControlPaint& cp) { EndPaint(h, &cp.ps); }

void draw_focus_rect(Surface& s, const RECT& clip, const RECT& r) {
    raster_dotted_frame(s, on_surface(s, clip), r, kWhite, R2_XORPEN);
}

}  // namespace w16
