// SPDX-License-Identifier: MIT
// menu.cpp: menu bars and their pop-ups. A menu object is a copy of one of the program's
// MenuDef tables; a top-level window shows its menu in the strip above its client area.
//
// An open menu is a small state machine inside the input routing rather than a loop of its
// own: while a menu is tracked, the mouse and the keyboard go to it (input.cpp asks here
// first) and every other message keeps being dispatched by whatever loop is running. Its
// state is the window whose bar is tracked, the selected bar item, the pop-up shown for that
// item (a top-level WS_POPUP window owned by the window) and the selected pop-up item.
// A choice ends the tracking and posts WM_COMMAND (wParam = item number, lParam = 0).
//
// Texts: "&x" shows x underlined and makes it the item's mnemonic, "&&" shows one '&'.
// Layout in pixels: a bar item is its text plus kBarPad on either side, the first starting
// at the strip's left edge; a pop-up item row is the font height plus 2, a separator (an
// empty text) kSeparator rows with a black line across its middle; pop-up texts start
// kPopupPad from the left, and the pop-up is its widest text plus twice that, plus its frame.
#include "font.h"
#include "user.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace w16 {
namespace {

constexpr int kBarPad = 8, kPopupPad = 16, kSeparator = 8;

struct Menu : Object {
    static constexpr Kind kKind = Kind::Menu;
    MenuDef def;
    explicit Menu(MenuDef d) : Object(Kind::Menu), def(std::move(d)) {}
};

struct Tracking {
    HWND owner = 0;   // the window whose bar is tracked; 0 while no menu is open
    int bar = -1;     // the selected bar item
    HWND popup = 0;   // the pop-up of the selected item, 0 when none is shown
    int item = -1;    // the selected item of the pop-up, -1 for none
    bool button = false;     // the left button went down on the menu and is still held
    bool dropped = false;    // the menus are down: each bar item reached shows its pop-up
    bool by_alt = false;     // lit by an Alt alone, and no input has come since
};
Tracking t;
bool alt_alone = false;  // Alt went down and no other key since

// Shown text and mnemonic of an item text: "&&" gives '&', "&x" gives x and marks its place.
struct Label {
    std::string text;
    int mark = -1;  // index in text of the underlined character
};

Label label_of(const std::string& s) {
    Label l;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && l.mark < 0) l.mark = int(l.text.size());
        }
        l.text += s[i];
    }
    return l;
}

char mnemonic(const std::string& s) {
    Label l = label_of(s);
    return l.mark < 0 ? 0 : char(std::tolower((unsigned char)l.text[size_t(l.mark)]));
}

// The item a letter picks: the one whose mnemonic it is, else the first item without a
// mnemonic whose text starts with that letter (so "File" opens with Alt+F as "&File" does).
int find_mnemonic(const std::vector<MenuItemDef>& items, char ch) {
    char c = char(std::tolower((unsigned char)ch));
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].text.empty() && mnemonic(items[i].text) == c) return int(i);
    for (size_t i = 0; i < items.size(); ++i) {
        Label l = label_of(items[i].text);
        if (!l.text.empty() && l.mark < 0 && std::tolower((unsigned char)l.text[0]) == c) return int(i);
    }
    return -1;
}

void draw_menu_text(Surface& s, const RECT& clip, int x, int y, const std::string& text, uint32_t colour) {
    Label l = label_of(text);
    draw_label(s, clip, x, y, l.text, colour);
    if (l.mark < 0) return;
    TEXTMETRIC tm;
    font_metrics(&tm);
    int ux = x + text_width(l.text.data(), l.mark);
    int uw = text_width(l.text.data() + l.mark, int(utf8_next(l.text, size_t(l.mark))) - l.mark);
    int uy = y + tm.tmAscent + 1;
    fill_rect(s, clip, RECT{int16_t(ux), int16_t(uy), int16_t(ux + uw), int16_t(uy + 1)}, colour);
}

Menu* menu_of(const Window* w) { return w ? get<Menu>(w->menu) : nullptr; }

// The strip in window coordinates.
RECT bar_in_window(const Window* w) {
    RECT area = surface_in_window(w);
    RECT c = client_in_window(w);
    int16_t f = frame_width(w);
    return RECT{int16_t(area.left + f), int16_t(c.top - kMenuBar), int16_t(area.right - f), c.top};
}

// Bar item i in window coordinates (the row of the black line left out).
RECT bar_item_in_window(const Window* w, const MenuDef& m, size_t i) {
    RECT strip = bar_in_window(w);
    int x = strip.left;
    for (size_t k = 0; k < i; ++k) x += label_width(label_of(m.items[k].text).text) + 2 * kBarPad;
    int width = label_width(label_of(m.items[i].text).text) + 2 * kBarPad;
    return RECT{int16_t(x), strip.top, int16_t(x + width), int16_t(strip.bottom - 1)};
}

int row_height(const MenuItemDef& item) {
    return item.text.empty() ? kSeparator : font_height() + 2;
}

// Pop-up item i in the pop-up's client coordinates.
RECT popup_item_rect(const Window* popup, const std::vector<MenuItemDef>& items, size_t i) {
    int y = 0;
    for (size_t k = 0; k < i; ++k) y += row_height(items[k]);
    return RECT{0, int16_t(y), client_rect(popup).right, int16_t(y + row_height(items[i]))};
}

const std::vector<MenuItemDef>* open_items() {
    Menu* m = menu_of(window(t.owner));
    if (!m || !window(t.popup) || t.bar < 0 || size_t(t.bar) >= m->def.items.size()) return nullptr;
    return &m->def.items[size_t(t.bar)].popup;
}

void redraw_bar() {
    Window* w = window(t.owner);
    if (w && shown(w)) draw_nonclient(w);
}

LRESULT popup_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT) return DefWindowProc(h, msg, wp, lp);
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    const std::vector<MenuItemDef>* items = h == t.popup ? open_items() : nullptr;
    Window* w = window(h);
    if (items && w->surface) {
        Surface& s = *w->surface;
        POINT o = client_origin_on_surface(w);
        RECT clip = intersect(visible_on_surface(w), offset(ps.rcPaint, o.x, o.y));
        for (size_t i = 0; i < items->size(); ++i) {
            RECT r = offset(popup_item_rect(w, *items, i), o.x, o.y);
            const MenuItemDef& item = (*items)[i];
            if (item.text.empty()) {
                int16_t mid = int16_t((r.top + r.bottom) / 2);
                fill_rect(s, clip, RECT{r.left, mid, r.right, int16_t(mid + 1)}, kBlack);
                continue;
            }
            bool lit = int(i) == t.item;
            fill_rect(s, clip, r, lit ? kHighlight : kWhite);
            draw_menu_text(s, clip, r.left + kPopupPad, r.top + 1, item.text, lit ? kWhite : kBlack);
        }
        w->dirty = true;
    }
    EndPaint(h, &ps);
    return 0;
}

void close_popup() {
    HWND p = t.popup;
    t.popup = 0;
    t.item = -1;
    if (window(p)) DestroyWindow(p);
}

void select_item(int i) {
    if (i == t.item) return;
    t.item = i;
    if (window(t.popup)) InvalidateRect(t.popup, nullptr, TRUE);
}

// Shows the pop-up of the selected bar item under it, its first item selected when `first`.
void open_popup(bool first) {
    Window* w = window(t.owner);
    Menu* m = menu_of(w);
    const std::vector<MenuItemDef>& items = m->def.items[size_t(t.bar)].popup;
    if (items.empty()) return;
    static WindowClass* cls = layer_class("#menu", popup_proc, HBRUSH(GetStockObject(WHITE_BRUSH)));
    int width = 0, height = 0;
    for (const MenuItemDef& item : items) {
        width = std::max(width, label_width(label_of(item.text).text));
        height += row_height(item);
    }
    RECT r = bar_item_in_window(w, m->def, size_t(t.bar));
    int x = w->rect.left + r.left, y = w->rect.top + r.bottom + 1;
    HWND p = CreateWindow(cls->name.c_str(), "", WS_POPUP | WS_BORDER, int16_t(x), int16_t(y),
                          int16_t(width + 2 * kPopupPad + 2), int16_t(height + 2), t.owner, 0, 0, nullptr);
    if (!p) return;
    // Part of its owner's menu bar: a host that focuses it must not take the focus from the
    // window's control (an edit field would lose its caret and selection).
    window(p)->never_active = true;
    t.popup = p;
    t.item = -1;
    if (first)
        for (size_t i = 0; i < items.size() && t.item < 0; ++i)
            if (!items[i].text.empty()) t.item = int(i);
    ShowWindow(p, SW_SHOWNOACTIVATE);
}

void end_menu() {
    close_popup();
    HWND owner = t.owner;
    t = Tracking{};
    if (Window* w = window(owner); w && shown(w)) draw_nonclient(w);
}

void choose(UINT id) {
    HWND owner = t.owner;
    end_menu();
    PostMessage(owner, WM_COMMAND, WPARAM(id), 0);
}

// Selects bar item i; opens its pop-up when `open` (with the first item selected when
// `first`).
void select_bar(int i, bool open, bool first) {
    close_popup();
    t.bar = i;
    t.dropped = open;
    redraw_bar();
    if (open) open_popup(first);
}

bool start(HWND owner) {
    Window* w = window(owner);
    Menu* m = menu_of(w);
    if (!m || m->def.items.empty() || !shown(w) || !enabled_path(w)) return false;
    if (t.owner) end_menu();
    t.owner = owner;
    return true;
}

// Bar item at the screen point of a tracked or trackable window; -1 for none.
int bar_item_at(const Window* w, int x, int y) {
    Menu* m = menu_of(w);
    if (!m || !has_menu_bar(w)) return -1;
    for (size_t i = 0; i < m->def.items.size(); ++i)
        if (contains(offset(bar_item_in_window(w, m->def, i), w->rect.left, w->rect.top), x, y)) return int(i);
    return -1;
}

bool on_bar(const Window* w, int x, int y) {
    return has_menu_bar(w) && contains(offset(bar_in_window(w), w->rect.left, w->rect.top), x, y);
}

bool on_popup(int x, int y) {
    Window* p = window(t.popup);
    return p && contains(p->rect, x, y);
}

// The pop-up item (not a separator) at the screen point, -1 for none.
int popup_item_at(int x, int y) {
    const std::vector<MenuItemDef>* items = open_items();
    if (!items) return -1;
    Window* p = window(t.popup);
    POINT o = client_origin_on_screen(p);
    for (size_t i = 0; i < items->size(); ++i)
        if (!(*items)[i].text.empty() && contains(popup_item_rect(p, *items, i), x - o.x, y - o.y))
            return int(i);
    return -1;
}

const MenuItemDef& bar_item(int i) { return menu_of(window(t.owner))->def.items[size_t(i)]; }

// Enter on a bar item, or its mnemonic: opens its pop-up, or chooses an item without one.
void enter_bar(int i) {
    if (bar_item(i).popup.empty()) choose(bar_item(i).id);
    else select_bar(i, true, true);
}

void step_item(int dir) {
    const std::vector<MenuItemDef>* items = open_items();
    if (!items) return;
    int n = int(items->size());
    int i = t.item;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (!(*items)[size_t(i)].text.empty()) break;
    }
    select_item(i);
}

// A key while a menu is open.
void tracked_key(WPARAM vk, char ch, int mods) {
    int n = int(menu_of(window(t.owner))->def.items.size());
    const std::vector<MenuItemDef>* items = open_items();
    switch (vk) {
    case VK_ESCAPE:
        if (items) select_bar(t.bar, false, false);
        else end_menu();
        return;
    case VK_F10: end_menu(); return;
    case VK_LEFT:
    case VK_RIGHT: select_bar((t.bar + (vk == VK_LEFT ? n - 1 : 1)) % n, t.dropped, true); return;
    case VK_DOWN:
        if (items) step_item(1);
        else if (!bar_item(t.bar).popup.empty()) select_bar(t.bar, true, true);
        return;
    case VK_UP:
        if (items) step_item(-1);
        return;
    case VK_RETURN:
        if (!items) enter_bar(t.bar);
        else if (t.item >= 0) choose((*items)[size_t(t.item)].id);
        return;
    default: break;
    }
    if (!ch) return;
    if (items && !(mods & kAlt)) {
        int i = find_mnemonic(*items, ch);
        if (i >= 0) choose((*items)[size_t(i)].id);
        return;
    }
    int i = find_mnemonic(menu_of(window(t.owner))->def.items, ch);
    if (i >= 0) enter_bar(i);
}

// The topmost visible top-level window at the screen point.
Window* top_at(int x, int y) {
    const std::vector<HWND>& tops = top_windows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = window(*it);
        if (w && (w->style & WS_VISIBLE) && contains(w->rect, x, y)) return w;
    }
    return nullptr;
}

}  // namespace

void draw_menu_bar(Surface& s, const RECT& clip, const Window* w) {
    RECT outer = window_on_surface(w);
    RECT strip = offset(bar_in_window(w), outer.left, outer.top);
    fill_rect(s, clip, strip, kWhite);
    fill_rect(s, clip, RECT{strip.left, int16_t(strip.bottom - 1), strip.right, strip.bottom}, kBlack);
    Menu* m = menu_of(w);
    if (!m) return;
    RECT inside = intersect(clip, RECT{strip.left, strip.top, strip.right, int16_t(strip.bottom - 1)});
    for (size_t i = 0; i < m->def.items.size(); ++i) {
        RECT r = offset(bar_item_in_window(w, m->def, i), outer.left, outer.top);
        bool lit = t.owner == w->self && t.bar == int(i);
        if (lit) fill_rect(s, inside, r, kHighlight);
        int y = r.top + (r.bottom - r.top - font_height()) / 2;
        draw_menu_text(s, inside, r.left + kBarPad, y, m->def.items[i].text, lit ? kWhite : kBlack);
    }
}

void menu_window_gone(Window* w) {
    if (w->self == t.owner) {
        t = Tracking{};  // its pop-up, an owned window, goes with it
    } else if (w->self == t.popup) {
        t.popup = 0;
        t.item = -1;
    }
    if (get<Menu>(w->menu)) handle_free(w->menu);
    w->menu = 0;
}

bool menu_active() { return window(t.owner) != nullptr; }

bool menu_mouse_move(int x, int y) {
    Window* w = window(t.owner);
    if (!w) return false;
    int i = bar_item_at(w, x, y);
    if (i >= 0) {
        if (i != t.bar && (t.dropped || t.button)) select_bar(i, true, false);
    } else if (on_popup(x, y)) {
        select_item(popup_item_at(x, y));
    } else if (t.button) {
        select_item(-1);
    }
    return true;
}

bool menu_mouse_button(int x, int y, bool left, bool down) {
    Window* w = window(t.owner);
    if (!w) {
        if (!left || !down) return false;
        Window* top = top_at(x, y);
        if (!top || !on_bar(top, x, y)) return false;
        if (!enabled_path(top)) return true;
        activate(top->self);
        int i = bar_item_at(top, x, y);
        if (i >= 0 && start(top->self)) {
            t.button = true;
            select_bar(i, true, false);
        }
        return true;
    }
    t.by_alt = false;
    if (!left) return true;
    int i = bar_item_at(w, x, y);
    if (down) {
        t.button = true;
        if (i >= 0) {
            if (i == t.bar && t.popup) end_menu();
            else select_bar(i, true, false);
        } else if (on_popup(x, y)) {
            select_item(popup_item_at(x, y));
        } else {
            end_menu();  // a click elsewhere closes the menu and is spent on it
        }
        return true;
    }
    if (!t.button) return true;
    t.button = false;
    if (i >= 0) {
        if (bar_item(i).popup.empty()) choose(bar_item(i).id);
    } else if (on_popup(x, y)) {
        int k = popup_item_at(x, y);
        if (k >= 0) choose((*open_items())[size_t(k)].id);
    } else {
        end_menu();
    }
    return true;
}

bool menu_key(WPARAM vk, char ch, int mods, bool down) {
    if (vk == VK_MENU) {  // the window sees Alt unless a menu was open
        bool was_open = menu_active();
        if (down) {
            alt_alone = true;
        } else if (alt_alone) {
            alt_alone = false;
            if (was_open) {
                end_menu();
            } else if (start(active_window())) {
                select_bar(0, false, false);
                t.by_alt = true;
            }
        }
        return was_open;
    }
    if (down) alt_alone = false;
    if (menu_active()) {
        if (down) {
            t.by_alt = false;
            tracked_key(vk, ch, mods);
        }
        return true;
    }
    if (!down || (mods & kCtrl)) return false;
    if (vk == VK_F10 && !(mods & kShift)) {
        if (!start(active_window())) return false;
        select_bar(0, false, false);
        return true;
    }
    if ((mods & kAlt) && ch) {
        Menu* m = menu_of(window(active_window()));
        int i = m ? find_mnemonic(m->def.items, ch) : -1;
        if (i < 0 || !start(active_window())) return false;
        enter_bar(i);
        return true;
    }
    return false;
}

void menu_focus_moved(bool lost) {
    alt_alone = false;
    if (lost && t.by_alt && menu_active()) end_menu();
}

bool menu_bar_point(HWND w, const std::string& text, POINT* p) {
    Window* win = window(w);
    Menu* m = menu_of(win);
    if (!m || !has_menu_bar(win)) return false;
    for (size_t i = 0; i < m->def.items.size(); ++i) {
        if (m->def.items[i].text.empty() || label_of(m->def.items[i].text).text != text) continue;
        RECT r = offset(bar_item_in_window(win, m->def, i), win->rect.left, win->rect.top);
        *p = POINT{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
        return true;
    }
    return false;
}

bool menu_open_on(HWND w, const std::string& text) {
    return t.owner == w && window(t.popup) && label_of(bar_item(t.bar).text).text == text;
}

bool menu_popup_point(const std::string& text, POINT* p) {
    const std::vector<MenuItemDef>* items = open_items();
    if (!items) return false;
    Window* pw = window(t.popup);
    POINT o = client_origin_on_screen(pw);
    for (size_t i = 0; i < items->size(); ++i) {
        if ((*items)[i].text.empty() || label_of((*items)[i].text).text != text) continue;
        RECT r = offset(popup_item_rect(pw, *items, i), o.x, o.y);
        *p = POINT{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
        return true;
    }
    return false;
}

}  // namespace w16

using namespace w16;

HMENU LoadMenu(HINSTANCE inst, const char* name) {
    const Resources* res = program_resources();
    if (!get<Instance>(inst) || !res || !name) return 0;
    for (const auto& m : res->menus)
        if (strcasecmp(m.first.c_str(), name) == 0) return handle_new(std::make_unique<Menu>(m.second));
    return 0;
}
