// SPDX-License-Identifier: MIT
// combobox.cpp: the "combobox" control in its drop-down list form (CBS_DROPDOWNLIST): a
// selection field showing the selected entry, with the drop-down button at its right, over
// a list that drops down below it. The entries live in that list, a pop-up "listbox" made
// with the combo box (LBS_SORT for CBS_SORT, the combo box's WS_VSCROLL); CB_ messages are
// handed to it as their LB_ counterparts. While the list is open the combo box keeps the
// focus and the capture, so every click comes here but those on the list's scroll bar,
// which the bar takes; the list never takes the activation, so the dialog stays active.
//
// Layout: the window is made field_height() pixels high; the height it was created with,
// less that, is the height of the list (at least one entry). The field has a black 1-pixel
// border; the button is the last kButton pixels of it; text starts kTextLeft pixels in. With
// the focus the text is drawn white on dark blue. The window text is the selected entry's.
#include "font.h"
#include "user.h"

#include <algorithm>
#include <map>

namespace w16 {
namespace {

constexpr int kButton = kScrollBar;  // the width of the drop-down button
constexpr int kTextLeft = 4;

struct Combo {
    HWND list = 0;
    int16_t list_height = 0;
    bool dropped = false, focused = false;
};
std::map<HWND, Combo> combos;

int16_t field_height() { return int16_t(font_height() + 6); }

std::string selected_text(const Combo& c) {
    LRESULT i = c.list ? SendMessage(c.list, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (i < 0) return "";
    std::string t(size_t(std::max<LRESULT>(SendMessage(c.list, LB_GETTEXTLEN, WPARAM(i), 0), 0)), '\0');
    SendMessage(c.list, LB_GETTEXT, WPARAM(i), pointer_key(t.data()));
    return t;
}

// After anything that may have changed the selection: the window text follows it.
void sync(HWND h, const Combo& c) {
    if (Window* w = window(h)) w->title = selected_text(c);
    InvalidateRect(h, nullptr, FALSE);
}

void close_list(HWND h, Combo& c) {
    if (!c.dropped) return;
    c.dropped = false;
    if (c.list) ShowWindow(c.list, SW_HIDE);
    ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
}

void drop(HWND h, Combo& c) {
    if (c.dropped || !c.list) return;
    notify_parent(h, CBN_DROPDOWN);
    if (!window(h) || !c.list) return;
    RECT r;
    GetWindowRect(h, &r);
    int16_t y = r.bottom;
    if (y + c.list_height > GetSystemMetrics(SM_CYSCREEN) && r.top - c.list_height >= 0)
        y = int16_t(r.top - c.list_height);  // no room below: above the field
    MoveWindow(c.list, r.left, y, int16_t(r.right - r.left), c.list_height, FALSE);
    LRESULT sel = SendMessage(c.list, LB_GETCURSEL, 0, 0);
    SendMessage(c.list, LB_SETCURSEL, WPARAM(sel), 0);  // brings the selection into view
    BringWindowToTop(c.list);
    ShowWindow(c.list, SW_SHOWNOACTIVATE);
    c.dropped = true;
    SetCapture(h);
    InvalidateRect(h, nullptr, FALSE);
}

// Hands a key to the list; a change of selection is the person's, told to the parent.
void key_to_list(HWND h, Combo& c, UINT msg, WPARAM wp) {
    if (!c.list) return;
    LRESULT before = SendMessage(c.list, LB_GETCURSEL, 0, 0);
    SendMessage(c.list, msg, wp, 0);
    LRESULT after = SendMessage(c.list, LB_GETCURSEL, 0, 0);
    if (after == before) return;
    sync(h, c);
    notify_parent(h, CBN_SELCHANGE);
}

// A click while the list is open, at a point in the combo box's client coordinates.
void press_open(HWND h, Combo& c, int x, int y) {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(h, &p);
    RECT lr;
    GetWindowRect(c.list, &lr);
    // On the list an entry is chosen when the button comes up over it (its scroll bar takes
    // its own clicks); on the field or anywhere else the click closes the list.
    if (!contains(lr, p.x, p.y)) close_list(h, c);
}

void release_open(HWND h, Combo& c, int x, int y) {
    POINT p{int16_t(x), int16_t(y)};
    ClientToScreen(h, &p);
    ScreenToClient(c.list, &p);
    int i = listbox_item_at(c.list, p.x, p.y);
    if (i < 0) return;
    LRESULT before = SendMessage(c.list, LB_GETCURSEL, 0, 0);
    SendMessage(c.list, LB_SETCURSEL, WPARAM(i), 0);
    sync(h, c);
    close_list(h, c);
    if (before != i) notify_parent(h, CBN_SELCHANGE);
}

void draw_arrow(Surface& s, const RECT& clip, const RECT& box) {
    // a solid triangle 7 pixels wide and 4 deep over a bar 7 pixels wide, centred
    int cx = (box.left + box.right) / 2, top = (box.top + box.bottom) / 2 - 3;
    for (int i = 0; i < 4; ++i)
        fill_rect(s, clip, RECT{int16_t(cx - 3 + i), int16_t(top + i), int16_t(cx + 4 - i), int16_t(top + i + 1)}, kBlack);
    fill_rect(s, clip, RECT{int16_t(cx - 3), int16_t(top + 5), int16_t(cx + 4), int16_t(top + 6)}, kBlack);
}

void paint(HWND h, const Combo& c) {
    ControlPaint cp;
    if (!begin_control_paint(h, cp)) return;
    Surface& s = *cp.canvas.s;
    RECT r = cp.client;
    bool enabled = IsWindowEnabled(h);
    fill_rect(s, cp.canvas.clip, r, kWhite);
    frame_rect(s, cp.canvas.clip, r, 1, kBlack);
    RECT button{int16_t(r.right - kButton), r.top, r.right, r.bottom};
    fill_rect(s, cp.canvas.clip, button, kLightGrey);
    frame_rect(s, cp.canvas.clip, button, 1, kBlack);
    RECT face = inset(button, 1);
    if (c.dropped) {  // pressed: shadow at the top and left only
        fill_rect(s, cp.canvas.clip, RECT{face.left, face.top, face.right, int16_t(face.top + 1)}, kGrey);
        fill_rect(s, cp.canvas.clip, RECT{face.left, face.top, int16_t(face.left + 1), face.bottom}, kGrey);
        draw_arrow(s, cp.canvas.clip, offset(face, 1, 1));
    } else {
        fill_rect(s, cp.canvas.clip, RECT{face.left, face.top, face.right, int16_t(face.top + 1)}, kWhite);
        fill_rect(s, cp.canvas.clip, RECT{face.left, face.top, int16_t(face.left + 1), face.bottom}, kWhite);
        fill_rect(s, cp.canvas.clip, RECT{int16_t(face.right - 2), face.top, face.right, face.bottom}, kGrey);
        fill_rect(s, cp.canvas.clip, RECT{face.left, int16_t(face.bottom - 2), face.right, face.bottom}, kGrey);
        draw_arrow(s, cp.canvas.clip, face);
    }
    RECT field{int16_t(r.left + 1), int16_t(r.top + 1), button.left, int16_t(r.bottom - 1)};
    RECT text_clip = intersect(cp.canvas.clip, field);
    uint32_t ink = enabled ? kBlack : kGrey;
    if (c.focused && enabled) {
        RECT hl = inset(field, 2);
        fill_rect(s, text_clip, hl, kHighlight);
        draw_focus_rect(s, text_clip, RECT{int16_t(hl.left - 1), int16_t(hl.top - 1), int16_t(hl.right + 1), int16_t(hl.bottom + 1)});
        ink = kWhite;
    }
    draw_label(s, text_clip, field.left + kTextLeft - 1, r.top + (r.bottom - r.top - font_height()) / 2,
               window(h)->title, ink);
    end_control_paint(h, cp);
}

// The LB_ message that does a CB_ message's work, 0 for none.
UINT list_message(UINT msg) {
    switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_DIR: return LB_DIR;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_RESETCONTENT: return LB_RESETCONTENT;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_SELECTSTRING: return LB_SELECTSTRING;
    case CB_SETCURSEL: return LB_SETCURSEL;
    default: return 0;
    }
}

bool navigation(WPARAM vk) {
    return vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME ||
           vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT;
}

LRESULT create(HWND h, LPARAM lparam) {
    Window* w = window(h);
    const CREATESTRUCT* cs = create_struct(lparam);
    Window* top = top_level(w);
    if (!cs || !top) return -1;
    // The scroll bar belongs to the list, and the field draws its own border.
    DWORD list_style = WS_POPUP | WS_BORDER | (w->style & WS_VSCROLL) | ((w->style & CBS_SORT) ? DWORD(LBS_SORT) : 0);
    w->style &= ~DWORD(WS_VSCROLL | WS_HSCROLL | WS_BORDER);
    Combo& c = combos[h] = Combo{};
    c.list_height = int16_t(std::max(cs->cy - field_height(), listbox_item_height() + 2));
    c.list = CreateWindow("listbox", "", list_style, 0, 0, cs->cx, c.list_height, top->self, 0,
                          cs->hInstance, nullptr);
    if (!c.list) {
        combos.erase(h);
        return -1;
    }
    listbox_attach(c.list, h);
    window(c.list)->never_active = true;
    MoveWindow(h, cs->x, cs->y, cs->cx, field_height(), FALSE);
    sync(h, combos[h]);
    return 0;
}

}  // namespace

void combobox_list_gone(HWND combo) {
    auto it = combos.find(combo);
    if (it == combos.end()) return;
    if (it->second.dropped) ReleaseCapture();
    it->second.list = 0;
    it->second.dropped = false;
}

LRESULT combobox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lparam) {
    if (msg == WM_CREATE) return create(h, lparam);
    auto it = combos.find(h);
    if (it == combos.end()) return DefWindowProc(h, msg, wp, lparam);
    Combo& c = it->second;
    if (UINT lb = list_message(msg)) {
        if (!c.list) return CB_ERR;
        LRESULT r = SendMessage(c.list, lb, wp, lparam);
        sync(h, c);
        return r;
    }
    int x = int16_t(LOWORD(DWORD(lparam))), y = int16_t(HIWORD(DWORD(lparam)));
    switch (msg) {
    case WM_DESTROY:
        close_list(h, c);
        if (c.list) {
            listbox_attach(c.list, 0);
            DestroyWindow(c.list);
        }
        combos.erase(h);
        return 0;
    case WM_PAINT:
        paint(h, c);
        return 0;
    case WM_SETFOCUS:
        c.focused = true;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        close_list(h, c);
        c.focused = false;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        if (!wp) close_list(h, c);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_GETTEXT:
        return text_out(window(h)->title, wp, lparam);
    case WM_GETTEXTLENGTH:
        return LRESULT(window(h)->title.size());
    case WM_SETTEXT: {
        // A drop-down list shows only entries: the text selects the entry that equals it.
        const char* text = pointer_of_key_as<const char>(lparam);
        LRESULT n = c.list ? SendMessage(c.list, LB_GETCOUNT, 0, 0) : 0;
        for (LRESULT i = 0; text && i < n; ++i) {
            std::string t(size_t(SendMessage(c.list, LB_GETTEXTLEN, WPARAM(i), 0)), '\0');
            SendMessage(c.list, LB_GETTEXT, WPARAM(i), pointer_key(t.data()));
            if (compare_folded(t, text) == 0) {
                SendMessage(c.list, LB_SETCURSEL, WPARAM(i), 0);
                sync(h, c);
                return TRUE;
            }
        }
        return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (wp) drop(h, c);
        else close_list(h, c);
        return TRUE;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        if (c.dropped) {
            press_open(h, c, x, y);
        } else {
            SetFocus(h);
            if (auto again = combos.find(h); again != combos.end()) drop(h, again->second);
        }
        return 0;
    case WM_LBUTTONUP:
        if (c.dropped) release_open(h, c, x, y);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_F4) {
            if (c.dropped) close_list(h, c);
            else drop(h, c);
        } else if (c.dropped && (wp == VK_RETURN || wp == VK_ESCAPE)) {
            close_list(h, c);
        } else if (navigation(wp)) {
            key_to_list(h, c, WM_KEYDOWN, wp);
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_DOWN || wp == VK_UP) {
            if (c.dropped) close_list(h, c);
            else drop(h, c);
            return 0;
        }
        return DefWindowProc(h, msg, wp, lparam);
    case WM_CHAR:
        if (BYTE(wp) >= 0x20) key_to_list(h, c, WM_CHAR, wp);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lparam);
    }
}

}  // namespace w16
