// SPDX-License-Identifier: MIT
// listbox.cpp: the "listbox" control: a column of text entries, one of them selected.
//
// Layout: entries are font_height() pixels high, from the top of the client area, text 2
// pixels in from the left. The selected entry is drawn white on dark blue; with the focus a
// dotted rectangle marks it, or, while none is selected, the first entry shown (the first
// row of an empty list), so that the focus can be seen. A typed character selects the next
// entry that begins with it, a directory entry "[name]" counting as beginning with its
// name's first character. A list box made with WS_VSCROLL shows its vertical scroll bar
// only while the entries do not all fit (range 0 to count - rows, position = the first entry
// shown). LBS_SORT keeps entries in case-insensitive order as they are added; LBS_NOTIFY
// sends LBN_SELCHANGE when a person changes the selection and LBN_DBLCLK for a second click
// on the same entry within kDoubleClickMs.
#include "font.h"
#include "user.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

namespace w16 {
namespace {

constexpr int kTextLeft = 2;
constexpr int kMaxEntries = 32767;  // indices are 16-bit signed
constexpr int kDoubleClickMs = 500;

struct ListBox {
    std::vector<std::string> items;
    int sel = -1, top = 0;
    bool focused = false, tracking = false;
    bool wants_bar = false;  // made with WS_VSCROLL
    HWND combo = 0;          // the combo box whose drop-down list this is
    int last_click = -1;
    std::string pending;  // the first bytes of a typed character still arriving
    std::chrono::steady_clock::time_point last_click_at;
};
std::map<HWND, ListBox> lists;

int count(const ListBox& lb) { return int(lb.items.size()); }

int rows(HWND h) {
    Window* w = window(h);
    int r = w ? client_rect(w).bottom / listbox_item_height() : 1;
    return std::max(r, 1);
}

// Puts the scroll bar and the first entry shown in line with the entries.
void layout(HWND h, ListBox& lb) {
    Window* w = window(h);
    if (!w) return;
    int n = rows(h);
    int last_top = std::max(count(lb) - n, 0);
    lb.top = std::clamp(lb.top, 0, last_top);
    if (lb.wants_bar) {
        bool need = count(lb) > n;
        if (need != bool(w->style & WS_VSCROLL)) {
            if (need) w->style |= WS_VSCROLL;
            else w->style &= ~DWORD(WS_VSCROLL);
            w->nc_dirty = true;
            invalidate(w, nullptr, true);
        }
        // Drawn with the next paint, after the parent's: drawn now, a pending erase of the
        // parent could cover it.
        SetScrollRange(h, SB_VERT, 0, int16_t(last_top), FALSE);
        SetScrollPos(h, SB_VERT, int16_t(lb.top), FALSE);
        invalidate(w, nullptr, false);
    }
}

void redraw(HWND h) { InvalidateRect(h, nullptr, FALSE); }

void show_entry(HWND h, ListBox& lb, int i) {
    if (i < 0) return;
    int n = rows(h);
    if (i < lb.top) lb.top = i;
    else if (i >= lb.top + n) lb.top = i - n + 1;
    layout(h, lb);
}

// Selects entry i (-1: none); by a person when `notify`, which tells the parent of a change.
void select(HWND h, ListBox& lb, int i, bool notify) {
    bool changed = i != lb.sel;
    lb.sel = i;
    show_entry(h, lb, i);
    redraw(h);
    Window* w = window(h);
    if (notify && changed && w && (w->style & LBS_NOTIFY)) notify_parent(h, LBN_SELCHANGE);
}

// The first entry after `start` that begins with `text`, wrapping round to `start` itself;
// from the top when start is not an entry. With `dir_names` a directory entry "[name]"
// begins as its name does. -1 when none does.
int find_prefix(const ListBox& lb, int start, const std::string& text, bool dir_names = false) {
    int n = count(lb);
    if (start < 0 || start >= n) start = n - 1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        const std::string& e = lb.items[size_t(i)];
        bool dir = dir_names && e.size() > 2 && e.front() == '[' && e.back() == ']';
        if (prefix_folded(text, dir ? e.substr(1) : e)) return i;
    }
    return -1;
}

LRESULT insert(HWND h, ListBox& lb, int at, const std::string& text) {
    if (count(lb) >= kMaxEntries) return LB_ERRSPACE;
    lb.items.insert(lb.items.begin() + at, text);
    if (lb.sel >= at) ++lb.sel;
    layout(h, lb);
    redraw(h);
    return at;
}

LRESULT add(HWND h, ListBox& lb, const std::string& text) {
    Window* w = window(h);
    int at = count(lb);
    if (w->style & LBS_SORT)
        at = int(std::upper_bound(lb.items.begin(), lb.items.end(), text,
                                  [](const std::string& a, const std::string& b) { return compare_folded(a, b) < 0; }) -
                 lb.items.begin());
    return insert(h, lb, at, text);
}

// A navigation key; the new selection, or the old one when the key is none of them.
int moved(HWND h, const ListBox& lb, WPARAM vk) {
    int n = count(lb), page = std::max(rows(h) - 1, 1), s = lb.sel;
    if (n == 0) return s;
    switch (vk) {
    case VK_UP: case VK_LEFT: return s < 0 ? 0 : std::max(s - 1, 0);
    case VK_DOWN: case VK_RIGHT: return s < 0 ? 0 : std::min(s + 1, n - 1);
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    case VK_PRIOR: return s < 0 ? 0 : std::max(s - page, 0);
    case VK_NEXT: return s < 0 ? 0 : std::min(s + page, n - 1);
    default: return s;
    }
}

void scroll(HWND h, ListBox& lb, WPARAM code, int pos) {
    int n = rows(h);
    switch (code) {
    case SB_LINEUP: --lb.top; break;
    case SB_LINEDOWN: ++lb.top; break;
    case SB_PAGEUP: lb.top -= n; break;
    case SB_PAGEDOWN: lb.top += n; break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK: lb.top = pos; break;
    case SB_TOP: lb.top = 0; break;
    case SB_BOTTOM: lb.top = count(lb); break;
    default: return;
    }
    layout(h, lb);
    redraw(h);
}

void paint(HWND h, const ListBox& lb) {
    ControlPaint cp;
    if (!begin_control_paint(h, cp)) return;
    bool enabled = IsWindowEnabled(h);
    int ih = listbox_item_height();
    fill_rect(*cp.canvas.s, cp.canvas.clip, cp.client, kWhite);
    RECT clip = intersect(cp.canvas.clip, cp.client);
    for (int i = lb.top; i < count(lb); ++i) {
        int y = cp.client.top + (i - lb.top) * ih;
        if (y >= cp.client.bottom) break;
        RECT row{cp.client.left, int16_t(y), cp.client.right, int16_t(y + ih)};
        uint32_t ink = enabled ? kBlack : kGrey;
        if (i == lb.sel) {
            fill_rect(*cp.canvas.s, clip, row, kHighlight);
            ink = kWhite;
        }
        draw_label(*cp.canvas.s, clip, row.left + kTextLeft, y, lb.items[size_t(i)], ink);
    }
    if (lb.focused) {  // the selected entry, else the first one shown
        int mark = lb.sel >= 0 ? lb.sel : lb.top;
        int y = cp.client.top + (mark - lb.top) * ih;
        draw_focus_rect(*cp.canvas.s, clip, RECT{cp.client.left, int16_t(y), cp.client.right, int16_t(y + ih)});
    }
    end_control_paint(h, cp);
}

void click(HWND h, ListBox& lb, int x, int y, bool first) {
    int i = listbox_item_at(h, x, y);
    if (i < 0) return;
    select(h, lb, i, true);
    if (!first) return;
    auto now = std::chrono::steady_clock::now();
    bool twice = i == lb.last_click &&
                 now - lb.last_click_at <= std::chrono::milliseconds(kDoubleClickMs);
    lb.last_click = twice ? -1 : i;
    lb.last_click_at = now;
    Window* w = window(h);
    if (twice && w && (w->style & LBS_NOTIFY)) notify_parent(h, LBN_DBLCLK);
}

}  // namespace

int listbox_item_height() { return std::max<int>(font_height(), 1); }

int listbox_item_at(HWND h, int x, int y) {
    Window* w = window(h);
    auto it = lists.find(h);
    if (!w || it == lists.end() || !contains(client_rect(w), x, y)) return -1;
    int i = it->second.top + y / listbox_item_height();
    return i < count(it->second) ? i : -1;
}

void listbox_attach(HWND list, HWND combo) {
    auto it = lists.find(list);
    if (it != lists.end()) it->second.combo = combo;
}

LRESULT listbox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) {
        ListBox& lb = lists[h] = ListBox{};
        lb.wants_bar = window(h)->style & WS_VSCROLL;
        layout(h, lb);
        return 0;
    }
    auto it = lists.find(h);
    if (it == lists.end()) return DefWindowProc(h, msg, wp, lp);
    ListBox& lb = it->second;
    int16_t index = int16_t(wp);
    bool in_range = index >= 0 && index < count(lb);
    switch (msg) {
    case WM_DESTROY: {
        HWND combo = lb.combo;
        lists.erase(it);
        if (combo) combobox_list_gone(combo);
        return 0;
    }
    case WM_PAINT:
        paint(h, lb);
        return 0;
    case WM_SIZE:
        layout(h, lb);
        return 0;
    case WM_SETFOCUS: case WM_KILLFOCUS:
        lb.focused = msg == WM_SETFOCUS;
        redraw(h);
        return 0;
    case WM_ENABLE:
        redraw(h);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETTEXT:
        SetWindowText(h, pointer_of_key_as<const char>(lp));
        return TRUE;
    case WM_GETTEXT:
        return text_out(window(h)->title, wp, lp);
    case WM_GETTEXTLENGTH:
        return LRESULT(window(h)->title.size());
    case WM_KEYDOWN: {
        int to = moved(h, lb, wp);
        if (to != lb.sel) select(h, lb, to, true);
        return 0;
    }
    case WM_CHAR: {
        std::string c(1, char(wp));
        if (BYTE(wp) >= 0x80) {
            if (!gather_char(lb.pending, BYTE(wp), &c)) return 0;
        } else {
            lb.pending.clear();
            if (BYTE(wp) < 0x20) return 0;
        }
        int i = count(lb) ? find_prefix(lb, lb.sel, c, c != "[") : -1;
        if (i >= 0) select(h, lb, i, true);
        return 0;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        if (lb.combo) return 0;  // the combo box handles its list's clicks
        SetFocus(h);
        SetCapture(h);
        lb.tracking = true;
        click(h, lb, int16_t(LOWORD(DWORD(lp))), int16_t(HIWORD(DWORD(lp))), true);
        if (msg == WM_LBUTTONDBLCLK && (window(h)->style & LBS_NOTIFY) && lb.last_click >= 0) {
            lb.last_click = -1;
            notify_parent(h, LBN_DBLCLK);
        }
        return 0;
    case WM_MOUSEMOVE: {
        if (!lb.tracking) return 0;
        int y = int16_t(HIWORD(DWORD(lp)));
        int bottom = client_rect(window(h)).bottom;
        if (y < 0 && lb.sel > 0) select(h, lb, lb.sel - 1, true);
        else if (y >= bottom && lb.sel + 1 < count(lb)) select(h, lb, lb.sel + 1, true);
        else click(h, lb, 0, y, false);
        return 0;
    }
    case WM_LBUTTONUP:
        if (lb.tracking) ReleaseCapture();
        lb.tracking = false;
        return 0;
    case WM_VSCROLL:
        scroll(h, lb, wp, int16_t(LOWORD(DWORD(lp))));
        return 0;

    case LB_ADDSTRING: {
        const char* text = pointer_of_key_as<const char>(lp);
        return text ? add(h, lb, text) : LB_ERR;
    }
    case LB_INSERTSTRING: {
        const char* text = pointer_of_key_as<const char>(lp);
        if (!text || index < -1 || index > count(lb)) return LB_ERR;
        return insert(h, lb, index == -1 ? count(lb) : index, text);
    }
    case LB_DELETESTRING:
        if (!in_range) return LB_ERR;
        lb.items.erase(lb.items.begin() + index);
        if (lb.sel == index) lb.sel = -1;
        else if (lb.sel > index) --lb.sel;
        layout(h, lb);
        redraw(h);
        return count(lb);
    case LB_RESETCONTENT:
        lb.items.clear();
        lb.sel = -1;
        lb.top = 0;
        layout(h, lb);
        redraw(h);
        return LB_OKAY;
    case LB_GETCOUNT:
        return count(lb);
    case LB_GETCURSEL:
        return lb.sel >= 0 ? lb.sel : LB_ERR;
    case LB_SETCURSEL:
        select(h, lb, in_range ? index : -1, false);
        return in_range ? LRESULT(index) : LB_ERR;
    case LB_GETTEXT: {
        // As on the platform the buffer has no size: the caller makes it LB_GETTEXTLEN + 1.
        char* out = pointer_of_key_as<char>(lp);
        if (!in_range || !out) return LB_ERR;
        const std::string& t = lb.items[size_t(index)];
        std::memcpy(out, t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    case LB_GETTEXTLEN:
        return in_range ? LRESULT(lb.items[size_t(index)].size()) : LB_ERR;
    case LB_FINDSTRING: case LB_SELECTSTRING: {
        const char* text = pointer_of_key_as<const char>(lp);
        if (!text || count(lb) == 0) return LB_ERR;
        int i = find_prefix(lb, index, text);
        if (i < 0) return LB_ERR;
        if (msg == LB_SELECTSTRING) select(h, lb, i, false);
        return i;
    }
    case LB_DIR: {
        std::vector<std::string> names;
        if (!dir_list(pointer_of_key_as<const char>(lp), wp, names)) return LB_ERR;
        LRESULT last = LB_ERR;
        for (const std::string& n : names)
            if ((last = add(h, lb, n)) == LB_ERRSPACE) break;
        return last;
    }
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace w16
