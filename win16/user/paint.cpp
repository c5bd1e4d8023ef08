// SPDX-License-Identifier: MIT
// paint.cpp: update regions and the paint cycle. The update region of a window is kept as
// one bounding rectangle in client coordinates. A window DC draws into the top-level
// surface at the window's client origin, clipped to the client area inside every ancestor;
// for a window with WS_CLIPCHILDREN the pixels of its visible children are kept aside while
// its DC is out and put back when it is released, so the parent's drawing never shows over
// them.
#include "gdi.h"
#include "user.h"

#include <algorithm>

namespace w16 {
namespace {

struct SavedPixels {
    RECT r;     // where they lie on the surface
    Surface px;
};

struct OpenDC {
    HDC dc;
    HWND w;
    Surface* surface;
    std::vector<SavedPixels> saved;
};

std::vector<OpenDC> open_dcs;
Surface desktop;  // what GetDC(0) draws into; not shown

RECT bounding(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

void save_children(Window* w, Surface& s, const RECT& clip, std::vector<SavedPixels>& out) {
    if (!(w->style & WS_CLIPCHILDREN)) return;
    for (HWND c : w->children) {
        Window* child = window(c);
        if (!child || !(child->style & WS_VISIBLE)) continue;
        RECT r = intersect(intersect(window_on_surface(child), visible_on_surface(child)), clip);
        if (empty(r)) continue;
        SavedPixels sp{r, {}};
        sp.px.resize(r.right - r.left, r.bottom - r.top);
        raster_blit(sp.px, 0, 0, s, r.left, r.top, sp.px.w, sp.px.h, BlitMode{});
        out.push_back(std::move(sp));
    }
}

void restore(OpenDC& o) {
    for (const SavedPixels& sp : o.saved)
        raster_blit(*o.surface, sp.r.left, sp.r.top, sp.px, 0, 0, sp.px.w, sp.px.h, BlitMode{});
}

// A DC on a window's client area, clipped further to `limit` (client coordinates).
HDC open_window_dc(Window* w, const RECT& limit) {
    Window* top = top_level(w);
    if (!top || !top->surface) return 0;
    Surface* s = top->surface.get();
    POINT o = client_origin_on_surface(w);
    RECT clip = intersect(visible_on_surface(w), offset(intersect(client_rect(w), limit), o.x, o.y));
    OpenDC rec{0, w->self, s, {}};
    save_children(w, *s, clip, rec.saved);
    rec.dc = dc_for_surface(s, o, clip, w->cls->name);
    if (!rec.dc) return 0;
    top->dirty = true;
    open_dcs.push_back(std::move(rec));
    return open_dcs.back().dc;
}

bool close_dc(HDC dc) {
    for (size_t i = 0; i < open_dcs.size(); ++i) {
        if (open_dcs[i].dc != dc) continue;
        OpenDC o = std::move(open_dcs[i]);
        open_dcs.erase(open_dcs.begin() + long(i));
        dc_free(dc);
        if (window(o.w)) restore(o);
        return true;
    }
    return false;
}

HWND first_to_paint(HWND h) {
    Window* w = window(h);
    if (!w || !(w->style & WS_VISIBLE)) return 0;
    if (w->has_update) return h;
    for (HWND c : w->children)
        if (HWND p = first_to_paint(c)) return p;
    return 0;
}

void paint_tree(HWND h) {
    Window* w = window(h);
    if (!w || !shown(w)) return;
    if (w->has_update) {
        repaint_nonclient(w);
        SendMessage(h, WM_PAINT, 0, 0);
    }
    if (!(w = window(h))) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) paint_tree(c);
}

}  // namespace

void invalidate(Window* w, const RECT* r, bool erase) {
    RECT all = client_rect(w);
    RECT add = r ? intersect(*r, all) : all;
    if (!empty(add)) {
        w->update = w->has_update ? bounding(w->update, add) : add;
        w->has_update = true;
        w->update_erase = w->update_erase || erase;
    }
    if (w->style & WS_CLIPCHILDREN) return;
    for (HWND c : w->children) {
        Window* child = window(c);
        if (!child) continue;
        RECT cc = client_in_window(child);
        int dx = child->rect.left + cc.left, dy = child->rect.top + cc.top;
        RECT in_child = offset(add, -dx, -dy);
        if (!empty(intersect(add, child->rect))) child->nc_dirty = true;
        if (!empty(intersect(in_child, client_rect(child)))) invalidate(child, &in_child, erase);
    }
}

void invalidate_tree(Window* w) {
    invalidate(w, nullptr, true);
    w->nc_dirty = true;
    for (HWND c : w->children)
        if (Window* child = window(c)) invalidate_tree(child);
}

void repaint_nonclient(Window* w) {
    if (w->nc_dirty) draw_nonclient(w);
}

HWND next_paint_window() {
    for (HWND t : top_windows())
        if (HWND p = first_to_paint(t)) return p;
    return 0;
}

bool paint_pending() { return next_paint_window() != 0; }

}  // namespace w16

using namespace w16;

void InvalidateRect(HWND w, const RECT* r, BOOL erase) {
    if (Window* win = window(w)) invalidate(win, r, erase);
}

void UpdateWindow(HWND w) { paint_tree(w); }

HDC BeginPaint(HWND w, PAINTSTRUCT* ps) {
    Window* win = window(w);
    if (!win || !ps) return 0;
    *ps = PAINTSTRUCT{};
    repaint_nonclient(win);
    RECT area = win->has_update ? win->update : RECT{0, 0, 0, 0};
    bool erase = win->has_update && win->update_erase;
    win->has_update = false;
    win->update_erase = false;
    HDC dc = open_window_dc(win, area);
    if (!dc) return 0;
    ps->hdc = dc;
    ps->rcPaint = area;
    if (erase) ps->fErase = SendMessage(w, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

// Each finished paint of a top-level window is traced as "Paint <class>", so that a watcher
// knows when a picture is on the screen (the reload benchmark waits for it).
void EndPaint(HWND w, const PAINTSTRUCT* ps) {
    if (!ps) return;
    close_dc(ps->hdc);
    if (tracing() && window(w) && is_top_level(window(w))) trace({"Paint", window_class_name(w)});
}

HDC GetDC(HWND w) {
    if (w == 0) {
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        if (desktop.w != sw || desktop.h != sh) desktop.resize(sw, sh, kDesktop);
        HDC dc = dc_for_surface(&desktop, POINT{0, 0}, surface_rect(desktop), "");
        if (dc) open_dcs.push_back(OpenDC{dc, 0, &desktop, {}});
        return dc;
    }
    Window* win = window(w);
    return win ? open_window_dc(win, client_rect(win)) : 0;
}

int16_t ReleaseDC(HWND, HDC dc) { return close_dc(dc) ? 1 : 0; }
