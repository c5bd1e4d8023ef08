// SPDX-License-Identifier: MIT
// compose.cpp: the desktop picture of the visible top-level windows, each with the caption
// and frame the host would draw around it, bottom to top, on the desktop colour.
#include "user.h"

namespace w16 {
namespace {

void put_window(Surface& out, const Window* w, int x, int y, bool active) {
    const RECT all = surface_rect(out);
    draw_decor(out, all, w, x, y, active);
    Insets d = host_decor(w);
    if (w->surface) blit(out, x + d.left, y + d.top, *w->surface, all);
}

}  // namespace

void compose_screen(Surface& out, int width, int height) {
    out.resize(width, height, kDesktop);
    for (HWND t : top_windows()) {
        const Window* w = window(t);
        if (w && (w->style & WS_VISIBLE)) put_window(out, w, w->rect.left, w->rect.top, t == active_window());
    }
}

bool compose_window(HWND h, Surface& out) {
    const Window* w = window(h);
    if (!w || !is_top_level(w)) return false;
    out.resize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top, kDesktop);
    put_window(out, w, 0, 0, h == active_window());
    return true;
}

}  // namespace w16
