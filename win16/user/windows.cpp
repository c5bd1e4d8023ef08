// SPDX-License-Identifier: MIT
// windows.cpp: the window tree. Top-level windows are kept bottom to top in `tops`; each
// window keeps its children bottom to top (a new window goes on top). Every call takes the
// window through its handle again after sending a message, since the message may have
// destroyed it.
#include "user.h"

#include <algorithm>
#include <cstring>

namespace w16 {
namespace {

std::vector<HWND> tops;
int cascade = 0;

// WM_CREATE's lParam: the layer's handles are 16 bits and LPARAM 32, so the record cannot
// travel as a pointer. It travels as a key that is live only while WM_CREATE is being sent;
// w16::create_struct turns a live key back into the record and anything else into null.
struct LiveCreate { LPARAM key; const CREATESTRUCT* cs; };
std::vector<LiveCreate> live_creates;
LPARAM next_create_key = 0x43530000;

void erase_handle(std::vector<HWND>& v, HWND w) {
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Invalidates the part of a child's parent that the child covers, when it leaves or moves.
void expose_in_parent(Window* w) {
    if (is_top_level(w) || !shown(w)) return;
    Window* p = window(w->parent);
    RECT r = w->rect;
    invalidate(p, &r, TRUE);
}

void send_size(HWND w) {
    Window* win = window(w);
    if (!win) return;
    win->size_sent = true;
    RECT c = client_rect(win);
    SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELONG(WORD(c.right), WORD(c.bottom)));
}

void fit_surface(Window* w) {
    if (!is_top_level(w)) return;
    RECT s = surface_in_window(w);
    if (!w->surface) w->surface = std::make_unique<Surface>();
    w->surface->resize(s.right - s.left, s.bottom - s.top, kWhite);
    w->nc_dirty = true;
    w->dirty = true;
}

}  // namespace

const CREATESTRUCT* create_struct(LPARAM lp) {
    for (const LiveCreate& c : live_creates)
        if (c.key == lp) return c.cs;
    return nullptr;
}

Window* window(HWND w) { return get<Window>(w); }

bool is_top_level(const Window* w) { return !(w->style & WS_CHILD); }

Window* top_level(Window* w) {
    while (w && !is_top_level(w)) w = window(w->parent);
    return w;
}

bool shown(const Window* w) {
    for (; w; w = is_top_level(w) ? nullptr : window(w->parent))
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

bool enabled_path(const Window* w) {
    for (; w; w = is_top_level(w) ? nullptr : window(w->parent))
        if (w->style & WS_DISABLED) return false;
    return true;
}

const std::vector<HWND>& top_windows() { return tops; }

HWND find_top_window(const char* prefix) {
    size_t n = std::strlen(prefix);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = window(*it);
        if (w && (w->style & WS_VISIBLE) && w->title.compare(0, n, prefix) == 0) return *it;
    }
    return 0;
}

std::string window_class_name(HWND w) {
    Window* win = window(w);
    return win ? win->cls->name : std::string();
}

}  // namespace w16

using namespace w16;

HWND CreateWindow(const char* cls, const char* title, DWORD style, int16_t x, int16_t y,
                  int16_t w, int16_t h, HWND parent, HMENU menu_or_id, HINSTANCE inst,
                  void* create_data) {
    WindowClass* c = find_class(cls, inst);
    if (!c) return 0;
    bool child = style & WS_CHILD;
    if (child && !window(parent)) return 0;
    if (!child && parent && !window(parent)) return 0;
    if (child) {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (w == CW_USEDEFAULT) w = h = 0;
    } else {
        if (x == CW_USEDEFAULT) {
            x = y = int16_t(16 + 24 * (cascade % 8));
            ++cascade;
        }
        if (w == CW_USEDEFAULT) {
            w = int16_t(screen_width() * 3 / 4);
            h = int16_t(screen_height() * 3 / 4);
        }
    }
    auto obj = std::make_unique<Window>();
    Window* win = obj.get();
    HWND hwnd = handle_new(std::move(obj));
    if (!hwnd) return 0;
    win->self = hwnd;
    win->cls = c;
    win->proc = c->proc;
    win->style = style & ~DWORD(WS_VISIBLE);
    win->instance = inst;
    win->title = title ? title : "";
    win->rect = RECT{x, y, int16_t(x + std::max<int16_t>(w, 0)), int16_t(y + std::max<int16_t>(h, 0))};
    if (child) {
        win->parent = parent;
        win->id = menu_or_id;
        window(parent)->children.push_back(hwnd);
    } else {
        win->owner = parent;
        win->menu = menu_or_id;
        if (!win->menu && !c->menu_name.empty()) win->menu = LoadMenu(inst, c->menu_name.c_str());
        fit_surface(win);
        tops.push_back(hwnd);
    }
    ++c->windows;

    CREATESTRUCT cs{create_data, inst, menu_or_id, parent, h, w, y, x, style,
                    title ? title : "", c->name.c_str()};
    LPARAM key = next_create_key++;
    live_creates.push_back(LiveCreate{key, &cs});
    LRESULT r = SendMessage(hwnd, WM_CREATE, 0, key);
    live_creates.erase(std::remove_if(live_creates.begin(), live_creates.end(),
                                      [key](const LiveCreate& l) { return l.key == key; }),
                       live_creates.end());
    if (!window(hwnd)) return 0;
    if (r == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOWNORMAL);
    return window(hwnd) ? hwnd : 0;
}

BOOL DestroyWindow(HWND w) {
    Window* win = window(w);
    if (!win || win->destroying) return FALSE;
    win->destroying = true;
    expose_in_parent(win);
    win->style &= ~DWORD(WS_VISIBLE);
    if (is_top_level(win)) screen_window_changed(w);

    std::vector<HWND> owned;
    for (HWND t : tops)
        if (Window* o = window(t); o && o->owner == w) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
    std::vector<HWND> kids = win->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) DestroyWindow(*it);

    SendMessage(w, WM_DESTROY, 0, 0);
    win = window(w);
    window_gone(w);
    if (is_top_level(win)) {
        erase_handle(tops, w);
        screen_window_gone(w);
    } else if (Window* p = window(win->parent)) {
        erase_handle(p->children, w);
    }
    menu_window_gone(win);
    --win->cls->windows;
    handle_free(w);
    return TRUE;
}

BOOL ShowWindow(HWND w, int16_t show) {
    Window* win = window(w);
    if (!win) return FALSE;
    BOOL was = (win->style & WS_VISIBLE) ? TRUE : FALSE;
    if (show == SW_HIDE) {
        if (!was) return was;
        expose_in_parent(win);
        win->style &= ~DWORD(WS_VISIBLE);
        if (is_top_level(win)) screen_window_changed(w);
        return was;
    }
    if (!was) {
        win->style |= WS_VISIBLE;
        if (!win->size_sent) send_size(w);
        if (!(win = window(w))) return was;
        win->nc_dirty = true;
        invalidate(win, nullptr, TRUE);
        if (is_top_level(win)) screen_window_changed(w);
    }
    if (is_top_level(win) && show != SW_SHOWNOACTIVATE) activate(w);
    return was;
}

BOOL MoveWindow(HWND w, int16_t x, int16_t y, int16_t cx, int16_t cy, BOOL repaint) {
    Window* win = window(w);
    if (!win) return FALSE;
    cx = std::max<int16_t>(cx, 0);
    cy = std::max<int16_t>(cy, 0);
    bool resized = cx != win->rect.right - win->rect.left || cy != win->rect.bottom - win->rect.top;
    if (repaint) expose_in_parent(win);
    win->rect = RECT{x, y, int16_t(x + cx), int16_t(y + cy)};
    if (resized) fit_surface(win);
    win->nc_dirty = true;
    if (is_top_level(win)) screen_window_changed(w);
    if (resized && is_top_level(win)) {
        invalidate_tree(win);  // the surface was made anew
    } else if (repaint) {
        expose_in_parent(win);
        invalidate(win, nullptr, TRUE);
    }
    if (resized) send_size(w);
    return TRUE;
}

void SetWindowText(HWND w, const char* text) {
    Window* win = window(w);
    if (!win) return;
    win->title = text ? text : "";
    if (is_top_level(win)) screen_window_changed(w);
    else invalidate(win, nullptr, TRUE);
}

int16_t GetWindowText(HWND w, char* buf, int16_t max) {
    Window* win = window(w);
    if (!buf || max <= 0) return 0;
    buf[0] = '\0';
    if (!win) return 0;
    size_t n = utf8_fit(win->title.data(), win->title.size(), size_t(max - 1));
    std::memcpy(buf, win->title.data(), n);
    buf[n] = '\0';
    return int16_t(n);
}

int16_t GetWindowTextLength(HWND w) {
    Window* win = window(w);
    return win ? int16_t(std::min<size_t>(win->title.size(), 0x7FFF)) : 0;
}

void GetClientRect(HWND w, RECT* r) {
    Window* win = window(w);
    if (!r) return;
    *r = win ? client_rect(win) : RECT{0, 0, 0, 0};
}

void GetWindowRect(HWND w, RECT* r) {
    Window* win = window(w);
    if (!r) return;
    if (!win) {
        *r = RECT{0, 0, 0, 0};
    } else if (is_top_level(win)) {
        *r = win->rect;
    } else {
        POINT o = client_origin_on_screen(window(win->parent));
        *r = offset(win->rect, o.x, o.y);
    }
}

// A top-level window comes to the top with the windows it owns (its dialogs, their boxes, a
// menu's pop-up) above it, in their order: a dialog never ends up under the window it is for.
void BringWindowToTop(HWND w) {
    Window* win = window(w);
    if (!win) return;
    if (is_top_level(win)) {
        auto owned_by_w = [w](HWND t) {
            for (Window* o = window(window(t) ? window(t)->owner : 0); o; o = window(o->owner))
                if (o->self == w) return true;
            return false;
        };
        std::vector<HWND> raised{w};
        for (HWND t : tops)
            if (owned_by_w(t)) raised.push_back(t);
        for (HWND t : raised) {
            erase_handle(tops, t);
            tops.push_back(t);
        }
        for (HWND t : raised) {
            screen_window_changed(t);
            screen_raise(t);
        }
    } else {
        Window* p = window(win->parent);
        erase_handle(p->children, w);
        p->children.push_back(w);
        invalidate(win, nullptr, TRUE);
    }
}

BOOL IsWindow(HWND w) { return window(w) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND w) {
    Window* win = window(w);
    return win && shown(win) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND w) {
    Window* win = window(w);
    return win && !(win->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND w, BOOL enable) {
    Window* win = window(w);
    if (!win) return FALSE;
    BOOL was_disabled = (win->style & WS_DISABLED) ? TRUE : FALSE;
    if (bool(enable) == !was_disabled) return was_disabled;
    if (enable) {
        win->style &= ~DWORD(WS_DISABLED);
    } else {
        win->style |= WS_DISABLED;
        for (Window* f = window(GetFocus()); f; f = is_top_level(f) ? nullptr : window(f->parent))
            if (f == win) {
                SetFocus(0);
                break;
            }
    }
    SendMessage(w, WM_ENABLE, enable ? 1 : 0, 0);
    return was_disabled;
}

void ClientToScreen(HWND w, POINT* p) {
    Window* win = window(w);
    if (!win || !p) return;
    POINT o = client_origin_on_screen(win);
    p->x = int16_t(p->x + o.x);
    p->y = int16_t(p->y + o.y);
}

void ScreenToClient(HWND w, POINT* p) {
    Window* win = window(w);
    if (!win || !p) return;
    POINT o = client_origin_on_screen(win);
    p->x = int16_t(p->x - o.x);
    p->y = int16_t(p->y - o.y);
}
