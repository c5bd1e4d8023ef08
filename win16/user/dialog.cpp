// SPDX-License-Identifier: MIT
// dialog.cpp: modal dialogs. DialogBox finds the template by name among the program's
// resources, makes the dialog window (a pop-up of the layer's dialog class: its own host
// window, owned by the owner's top-level window) and a control for each item, sends
// WM_INITDIALOG and runs the modal loop until EndDialog.
//
// Placement: the template's x, y, cx and cy are dialog units; the client area is cx x cy and
// its top-left corner lies (x, y) from the owner's client origin (from the screen's origin
// without an owner); the outer rectangle adds the caption and frame around it.
//
// The dialog window hands every message to the dialog procedure first; what the procedure
// leaves (returns FALSE for) gets the dialog's own handling: WM_CLOSE becomes WM_COMMAND
// IDCANCEL, the background is the dialog grey, the focused control is remembered while
// another window is active and given the focus back after. Before a key message is
// dispatched the dialog's keyboard sees it: Tab and Shift+Tab move the focus between the
// visible, enabled WS_TABSTOP controls in template order, wrapping around; Enter gives
// WM_COMMAND with the default id (dialog_default_id) and Escape WM_COMMAND IDCANCEL; a control
// keeps these keys for itself when its WM_GETDLGCODE says so (DLGC_WANTALLKEYS, or
// DLGC_WANTTAB for Tab). The commands carry lParam MAKELONG(control of that id, BN_CLICKED)
// and are not given while that control is disabled.
#include "font.h"
#include "user.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace w16 {
namespace {

constexpr const char* kClass = "w16 dialog";

struct Dialog {
    DialogProc proc = nullptr;
    bool ended = false;
    int16_t result = 0;
    HWND saved_focus = 0;  // the focused control while the dialog is not active
};
std::map<HWND, Dialog> dialogs;

// units * num / den, rounded to the nearest (halves away from zero).
int16_t scale(int16_t units, int num, int den) {
    long v = long(units) * num;
    long r = (v >= 0 ? v + den / 2 : v - den / 2) / den;
    return int16_t(std::clamp<long>(r, INT16_MIN, INT16_MAX));
}

// The child of the dialog that is or holds the window w, 0 when w lies outside the dialog.
HWND control_of(HWND dlg, HWND w) {
    for (Window* x = window(w); x && !is_top_level(x); x = window(x->parent))
        if (x->parent == dlg) return x->self;
    return 0;
}

bool can_tab_to(HWND c) {
    const Window* w = window(c);
    return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

HWND first_tab_stop(HWND dlg) {
    for (HWND c : window(dlg)->children)
        if (can_tab_to(c)) return c;
    return 0;
}

// Focus to a control the way the dialog manager gives it: an edit field gets its whole text
// selected.
void focus_control(HWND c) {
    if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(c, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    SetFocus(c);
}

void tab(HWND dlg, bool back) {
    const std::vector<HWND>& kids = window(dlg)->children;
    size_t n = kids.size();
    if (n == 0) return;
    HWND cur = control_of(dlg, GetFocus());
    size_t at = std::find(kids.begin(), kids.end(), cur) - kids.begin();
    if (at == n) at = back ? 0 : n - 1;  // from no control, forward lands on the first one
    for (size_t k = 1; k <= n; ++k) {
        HWND c = kids[back ? (at + n - k) % n : (at + k) % n];
        if (can_tab_to(c)) {
            if (c != cur) focus_control(c);
            return;
        }
    }
}

void command(HWND dlg, int16_t id) {
    HWND ctl = GetDlgItem(dlg, id);
    if (ctl && !IsWindowEnabled(ctl)) return;
    SendMessage(dlg, WM_COMMAND, WPARAM(id), MAKELONG(ctl, BN_CLICKED));
}

bool is_push_button(HWND c) {
    return c && (SendMessage(c, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// The control id that Enter gives: the focused push button, else the first BS_DEFPUSHBUTTON,
// else IDOK.
int16_t dialog_default_id(HWND dlg) {
    HWND focused = control_of(dlg, GetFocus());
    if (is_push_button(focused)) return int16_t(window(focused)->id);
    for (HWND c : window(dlg)->children)
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return int16_t(window(c)->id);
    return IDOK;
}

bool dialog_keys(HWND dlg, const MSG& m) {
    if (m.message != WM_KEYDOWN) return false;
    if (m.wParam != VK_TAB && m.wParam != VK_RETURN && m.wParam != VK_ESCAPE) return false;
    if (m.hwnd != dlg && !control_of(dlg, m.hwnd)) return false;
    LRESULT code = m.hwnd == dlg ? 0 : SendMessage(m.hwnd, WM_GETDLGCODE, m.wParam, pointer_key(&m));
    if (code & DLGC_WANTALLKEYS) return false;
    switch (m.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        tab(dlg, m.lParam & kKeyShift);
        return true;
    case VK_RETURN:
        command(dlg, dialog_default_id(dlg));
        return true;
    default:
        command(dlg, IDCANCEL);
        return true;
    }
}

LRESULT dialog_window_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = dialogs.find(h);
    DialogProc proc = it != dialogs.end() ? it->second.proc : nullptr;
    BOOL handled = proc ? proc(h, msg, wp, lp) : FALSE;
    if (msg == WM_DESTROY) {
        dialogs.erase(h);
        return 0;
    }
    if (handled) return handled;
    switch (msg) {
    case WM_CLOSE:
        command(h, IDCANCEL);
        return 0;
    case WM_ACTIVATE:
        if (it = dialogs.find(h); it != dialogs.end() && wp == 0) it->second.saved_focus = control_of(h, GetFocus());
        return 0;
    case WM_SETFOCUS:
        if (it = dialogs.find(h); it != dialogs.end() && control_of(h, it->second.saved_focus))
            SetFocus(it->second.saved_focus);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

const DialogDef* find_template(const char* name) {
    const Resources* res = program_resources();
    if (!res || !name) return nullptr;
    for (const auto& d : res->dialogs)
        if (strcasecmp(d.first.c_str(), name) == 0) return &d.second;
    return nullptr;
}

}  // namespace

// The horizontal base unit is the mean width of the 52 letters of the alphabet, upper and
// lower case, rather than tmAveCharWidth: the templates were laid out for a font whose
// capitals, digits and signs are narrow beside its lower case, and our font's are not, so
// an average of the lower case alone leaves their labels no room.
int16_t dialog_x(int16_t units) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return scale(units, text_width(letters, 52), 52 * 4);
}

int16_t dialog_y(int16_t units) {
    TEXTMETRIC tm;
    font_metrics(&tm);
    return scale(units, tm.tmHeight, 8);
}

RECT dialog_outer(DWORD style, RECT client) {
    // The non-client parts follow from the style alone: measure them on a model window.
    Window model;
    model.style = (style & ~DWORD(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    model.rect = RECT{0, 0, 1000, 1000};
    RECT in = client_in_window(&model);
    return RECT{int16_t(client.left - in.left), int16_t(client.top - in.top),
                int16_t(client.right + (1000 - in.right)), int16_t(client.bottom + (1000 - in.bottom))};
}

HWND dialog_create(const char* caption, DWORD style, RECT client, HWND owner, DialogProc proc) {
    layer_class(kClass, dialog_window_proc, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    style = (style & ~DWORD(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    const RECT outer = dialog_outer(style, client), area = screen_work_area();
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    // Inside the work area where it fits, else from its top-left corner.
    const int x = std::max<int>(area.left, std::min<int>(outer.left, area.right - w));
    const int y = std::max<int>(area.top, std::min<int>(outer.top, area.bottom - h));
    HWND dlg = CreateWindow(kClass, caption, style, int16_t(x), int16_t(y), int16_t(w), int16_t(h), owner, 0, 0,
                            nullptr);
    if (dlg) dialogs[dlg].proc = proc;
    return dlg;
}

int16_t dialog_run(HWND dlg, HWND owner, LPARAM init, int16_t gone) {
    auto ended = [dlg](int16_t* result) {
        auto it = dialogs.find(dlg);
        if (it == dialogs.end() || !it->second.ended) return false;
        *result = it->second.result;
        return true;
    };
    HWND first = first_tab_stop(dlg);
    BOOL set_focus = BOOL(SendMessage(dlg, WM_INITDIALOG, first, init));
    int16_t result = gone;
    if (!is_dialog(dlg)) return gone;
    if (!ended(&result)) {
        if (set_focus && control_of(dlg, first)) focus_control(first);
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (!is_dialog(dlg)) return gone;
        if (!ended(&result)) return modal_run(dlg, owner, gone, dialog_keys);
    }
    DestroyWindow(dlg);
    return result;
}

bool is_dialog(HWND w) { return w && dialogs.count(w) && window(w); }

}  // namespace w16

using namespace w16;

int16_t DialogBox(HINSTANCE inst, const char* name, HWND owner, DialogProc proc) {
    const DialogDef* def = find_template(name);
    if (!def || !proc) return -1;
    Window* o = window(owner);
    if (owner && !o) return -1;
    HWND owner_top = o ? top_level(o)->self : 0;
    POINT origin = o ? client_origin_on_screen(o) : POINT{0, 0};
    int16_t x = int16_t(origin.x + dialog_x(def->x)), y = int16_t(origin.y + dialog_y(def->y));
    RECT client{x, y, int16_t(x + dialog_x(def->cx)), int16_t(y + dialog_y(def->cy))};
    HWND dlg = dialog_create(def->caption.c_str(), def->style, client, owner_top, proc);
    if (!dlg) return -1;
    for (const DialogItemDef& item : def->items) {
        DWORD style = (item.style & ~DWORD(WS_POPUP)) | WS_CHILD;
        HWND c = CreateWindow(item.cls.c_str(), item.text.c_str(), style, dialog_x(item.x), dialog_y(item.y),
                              dialog_x(item.cx), dialog_y(item.cy), dlg, UINT(uint16_t(item.id)), inst, nullptr);
        if (!c) {
            // A dialog without one of its controls is no use to its procedure: none at all.
            dialogs[dlg].proc = nullptr;
            DestroyWindow(dlg);
            return -1;
        }
    }
    return dialog_run(dlg, owner_top, 0, 0);
}

void EndDialog(HWND dlg, int16_t result) {
    auto it = dialogs.find(dlg);
    if (it == dialogs.end()) return;
    it->second.ended = true;
    it->second.result = result;
    modal_end(dlg, result);
}

DialogProc MakeProcInstance(DialogProc proc, HINSTANCE) { return proc; }

void FreeProcInstance(DialogProc) {}
