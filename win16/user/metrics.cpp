// SPDX-License-Identifier: MIT
// metrics.cpp: the VGA system metrics and the non-client layout that follows from them.
//
// A top-level window that is not a pop-up always has a caption; its caption and frame are
// the host's (drawn by the host, or by the headless compositor). Everything else of the
// non-client area is the layer's: the frame of pop-ups and children, the menu bar strip of a
// top-level window with a menu, and the scroll bar strips.
#include "user.h"

#include <algorithm>

namespace w16 {
namespace {

constexpr int16_t kFrame = 4, kCaption = 20, kBorder = 1, kIcon = 32;

bool has_caption(const Window* w) {
    if (is_top_level(w) && !(w->style & WS_POPUP)) return true;
    return (w->style & WS_CAPTION) == WS_CAPTION;
}

int16_t frame_of(const Window* w) {
    if (w->style & WS_THICKFRAME) return kFrame;
    // A dialog's modal frame: for pop-ups the low style bits are the dialog styles.
    if (is_top_level(w) && (w->style & WS_POPUP) && (w->style & DS_MODALFRAME)) return kFrame;
    if ((w->style & WS_CAPTION) == WS_DLGFRAME) return kFrame;
    if ((w->style & WS_BORDER) || has_caption(w)) return kBorder;
    return 0;
}

}  // namespace

Insets host_decor(const Window* w) {
    Insets in;
    if (!is_top_level(w) || !has_caption(w)) return in;
    int16_t f = frame_of(w);
    in.left = in.right = in.bottom = f;
    in.top = int16_t(f + kCaption);
    return in;
}

int16_t frame_width(const Window* w) {
    return is_top_level(w) && has_caption(w) ? 0 : frame_of(w);
}

bool has_menu_bar(const Window* w) {
    return is_top_level(w) && (w->menu != 0 || (w->cls && !w->cls->menu_name.empty()));
}

RECT surface_in_window(const Window* w) {
    Insets d = host_decor(w);
    int16_t width = int16_t(w->rect.right - w->rect.left), height = int16_t(w->rect.bottom - w->rect.top);
    RECT r{d.left, d.top, int16_t(width - d.right), int16_t(height - d.bottom)};
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

RECT client_in_window(const Window* w) {
    RECT r = surface_in_window(w);
    int16_t f = frame_width(w);
    r.left += f; r.top += f; r.right -= f; r.bottom -= f;
    if (has_menu_bar(w)) r.top += kMenuBar;
    if (w->style & WS_VSCROLL) r.right -= kScrollBar;
    if (w->style & WS_HSCROLL) r.bottom -= kScrollBar;
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

RECT client_rect(const Window* w) {
    RECT c = client_in_window(w);
    return RECT{0, 0, int16_t(c.right - c.left), int16_t(c.bottom - c.top)};
}

RECT window_on_surface(const Window* w) {
    int16_t width = int16_t(w->rect.right - w->rect.left), height = int16_t(w->rect.bottom - w->rect.top);
    if (is_top_level(w)) {
        Insets d = host_decor(w);
        return RECT{int16_t(-d.left), int16_t(-d.top), int16_t(width - d.left), int16_t(height - d.top)};
    }
    POINT o = client_origin_on_surface(window(w->parent));
    return offset(w->rect, o.x, o.y);
}

POINT client_origin_on_surface(const Window* w) {
    RECT outer = window_on_surface(w);
    RECT c = client_in_window(w);
    return POINT{int16_t(outer.left + c.left), int16_t(outer.top + c.top)};
}

RECT visible_on_surface(const Window* w) {
    if (is_top_level(w)) {
        return w->surface ? surface_rect(*w->surface) : RECT{0, 0, 0, 0};
    }
    const Window* p = window(w->parent);
    POINT o = client_origin_on_surface(p);
    RECT parent_client = offset(client_rect(p), o.x, o.y);
    return intersect(window_on_surface(w), intersect(parent_client, visible_on_surface(p)));
}

POINT client_origin_on_screen(const Window* w) {
    RECT c = client_in_window(w);
    if (is_top_level(w))
        return POINT{int16_t(w->rect.left + c.left), int16_t(w->rect.top + c.top)};
    POINT p = client_origin_on_screen(window(w->parent));
    return POINT{int16_t(p.x + w->rect.left + c.left), int16_t(p.y + w->rect.top + c.top)};
}

}  // namespace w16

using namespace w16;

int16_t GetSystemMetrics(int16_t index) {
    switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return int16_t(screen_width());
    case SM_CYSCREEN: return int16_t(screen_height());
    case SM_CYFULLSCREEN: return int16_t(screen_height() - kCaption);
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB:
    case SM_CYVSCROLL: case SM_CXHSCROLL: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER: case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: case SM_CXFRAME: case SM_CYFRAME: return kFrame;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return kIcon;
    case SM_CYMENU: return kMenuBar;
    default: return 0;
    }
}
