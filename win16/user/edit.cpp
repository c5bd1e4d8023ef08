// SPDX-License-Identifier: MIT
// edit.cpp: the "edit" control, single line. The text is the window text, UTF-8; the selection
// runs from an anchor to the caret (equal: no selection), both byte positions that always
// stand at the start of a character, kept within the text whatever changed it. The caret
// moves, and Backspace and Delete remove, one whole character at a time. The field scrolls
// sideways so that the caret stays in view.
//
// Look: white field (the black 1-pixel border is the window's WS_BORDER frame), text in the
// system font kMargin pixels in from the left, centred in height; with the focus the
// selection is drawn white on dark blue and, without a selection, a steady 1-pixel black
// caret stands before the character at the caret. Disabled, the text is grey.
//
// Keys: printable characters replace the selection (a character of several bytes arrives as
// that many WM_CHARs, one byte each, and goes in whole once its last byte is there);
// Backspace and Delete remove it or the character before / after the caret; Left, Right,
// Home and End move the caret, extending the selection with Shift; Ctrl+C, Ctrl+X, Ctrl+V
// (and Ctrl+Insert, Shift+Delete, Shift+Insert) copy, cut and paste, with the text of the
// desktop's clipboard on a real screen. Gaining the focus selects the whole text, as the dialog manager of the
// platform has it; a click then places the caret, and dragging selects.
#include "font.h"
#include "user.h"

#include <algorithm>
#include <map>

namespace w16 {
namespace {

constexpr int kMargin = 2;
constexpr int kMaxLimit = 32767;  // positions are 16-bit signed in EM_SETSEL
constexpr int kDefaultLimit = 30000;

struct Edit {
    int anchor = 0, caret = 0;
    int first = 0;  // the first character shown
    int limit = kDefaultLimit;
    bool focused = false, dragging = false;
    std::string pending;  // the first bytes of a character still arriving
};
std::map<HWND, Edit> edits;

std::string& text_of(HWND h) { return window(h)->title; }

int width_of(const std::string& t, int from, int to) {
    return text_width(t.data() + from, to - from);
}

void clamp(HWND h, Edit& e) {
    const std::string& t = text_of(h);
    int n = int(t.size());
    for (int* p : {&e.anchor, &e.caret, &e.first}) *p = int(utf8_start(t, size_t(std::clamp(*p, 0, n))));
}

int next(HWND h, int i) { return int(utf8_next(text_of(h), size_t(i))); }
int prev(HWND h, int i) { return int(utf8_prev(text_of(h), size_t(i))); }

// The text cut to the most bytes that fit, at a character's end.
void fit(std::string& t, int bytes) { t.resize(utf8_fit(t.data(), t.size(), size_t(std::max(bytes, 0)))); }

int lo(const Edit& e) { return std::min(e.anchor, e.caret); }
int hi(const Edit& e) { return std::max(e.anchor, e.caret); }

int room(HWND h) { return std::max(client_rect(window(h)).right - 2 * kMargin, 1); }

// Scrolls so that the caret is in view, showing as much of the text as fits.
void show_caret(HWND h, Edit& e) {
    clamp(h, e);
    const std::string& t = text_of(h);
    int avail = room(h);
    if (e.caret < e.first) e.first = e.caret;
    while (e.first < e.caret && width_of(t, e.first, e.caret) > avail) e.first = next(h, e.first);
    while (e.first > 0 && width_of(t, prev(h, e.first), int(t.size())) <= avail) e.first = prev(h, e.first);
    InvalidateRect(h, nullptr, FALSE);
}

// The character position nearest to a client x.
int position_at(HWND h, const Edit& e, int x) {
    const std::string& t = text_of(h);
    int px = kMargin, n = int(t.size());
    if (x <= px) {
        // left of the text shown: the characters before it, one at a time while dragging
        return x < 0 ? prev(h, e.first) : e.first;
    }
    for (int i = e.first; i < n; i = next(h, i)) {
        int w = width_of(t, i, next(h, i));
        if (x < px + (w + 1) / 2) return i;
        px += w;
    }
    return n;
}

void changed(HWND h) { notify_parent(h, EN_CHANGE); }

// Puts `s` in place of the selection, within the limit; true when the text changed.
bool replace_selection(HWND h, Edit& e, std::string s) {
    clamp(h, e);
    std::string& t = text_of(h);
    int keep = int(t.size()) - (hi(e) - lo(e));
    if (keep + int(s.size()) > e.limit) fit(s, e.limit - keep);
    if (s.empty() && lo(e) == hi(e)) return false;
    int at = lo(e);
    t.replace(size_t(at), size_t(hi(e) - at), s);
    e.anchor = e.caret = at + int(s.size());
    show_caret(h, e);
    changed(h);
    return true;
}

void copy(HWND h, const Edit& e) {
    if (lo(e) < hi(e)) clipboard_put(text_of(h).substr(size_t(lo(e)), size_t(hi(e) - lo(e))));
}

void paste(HWND h, Edit& e) {
    std::string s = clipboard_get();
    s = s.substr(0, s.find_first_of("\r\n"));  // one line: up to the first line break
    std::string line;  // without control characters and bytes that are no character
    for (size_t i = 0; i < s.size(); i = utf8_next(s, i)) {
        int len;
        uint32_t c = utf8_decode(s.data() + i, s.size() - i, &len);
        if (c != kNotChar && (c >= 0x20 || c == '\t') && c != 0x7F) line.append(s, i, size_t(len));
    }
    if (!line.empty()) replace_selection(h, e, line);
}

void move_caret(HWND h, Edit& e, int to, bool extend) {
    e.caret = to;
    if (!extend) e.anchor = to;
    show_caret(h, e);
}

void key(HWND h, Edit& e, WPARAM vk, LPARAM lp) {
    bool shift = lp & kKeyShift, ctrl = lp & kKeyCtrl;
    clamp(h, e);
    int n = int(text_of(h).size());
    switch (vk) {
    case VK_LEFT:
        if (shift) move_caret(h, e, prev(h, e.caret), true);
        else move_caret(h, e, lo(e) < hi(e) ? lo(e) : prev(h, e.caret), false);
        break;
    case VK_RIGHT:
        if (shift) move_caret(h, e, next(h, e.caret), true);
        else move_caret(h, e, lo(e) < hi(e) ? hi(e) : next(h, e.caret), false);
        break;
    case VK_HOME: move_caret(h, e, 0, shift); break;
    case VK_END: move_caret(h, e, n, shift); break;
    case VK_DELETE:
        if (shift) {
            copy(h, e);
        } else if (lo(e) == hi(e)) {
            if (e.caret >= n) break;
            e.anchor = next(h, e.caret);
        }
        replace_selection(h, e, "");
        break;
    case VK_INSERT:
        if (ctrl) copy(h, e);
        else if (shift) paste(h, e);
        break;
    default: break;
    }
}

void character(HWND h, Edit& e, BYTE c) {
    if (c >= 0x80) {
        std::string ch;
        if (gather_char(e.pending, c, &ch)) replace_selection(h, e, ch);
        return;
    }
    e.pending.clear();
    switch (c) {
    case 0x03: copy(h, e); return;                                      // Ctrl+C
    case 0x18: copy(h, e); replace_selection(h, e, ""); return;         // Ctrl+X
    case 0x16: paste(h, e); return;                                     // Ctrl+V
    case 0x01: e.anchor = 0; e.caret = int(text_of(h).size()); show_caret(h, e); return;  // Ctrl+A
    case 0x08:                                                          // Backspace
        clamp(h, e);
        if (lo(e) == hi(e)) {
            if (e.caret == 0) return;
            e.anchor = prev(h, e.caret);
        }
        replace_selection(h, e, "");
        return;
    default:
        if (c >= 0x20 && c != 0x7F) replace_selection(h, e, std::string(1, char(c)));
    }
}

void paint(HWND h, Edit& e) {
    ControlPaint cp;
    if (!begin_control_paint(h, cp)) return;
    clamp(h, e);
    Surface& s = *cp.canvas.s;
    const std::string& t = text_of(h);
    fill_rect(s, cp.canvas.clip, cp.client, kWhite);
    RECT clip = intersect(cp.canvas.clip, cp.client);
    bool enabled = IsWindowEnabled(h);
    int fh = font_height();
    int y = cp.client.top + (cp.client.bottom - cp.client.top - fh) / 2;
    int x = cp.client.left + kMargin;
    bool show_sel = e.focused && enabled && lo(e) < hi(e);
    int a = show_sel ? std::max(lo(e), e.first) : int(t.size()), b = show_sel ? hi(e) : int(t.size());
    uint32_t ink = enabled ? kBlack : kGrey;
    draw_label(s, clip, x, y, t.substr(size_t(e.first), size_t(std::max(a - e.first, 0))), ink);
    x += width_of(t, e.first, std::max(a, e.first));
    if (show_sel && b > a) {
        int w = width_of(t, a, b);
        fill_rect(s, clip, RECT{int16_t(x), int16_t(y), int16_t(x + w), int16_t(y + fh)}, kHighlight);
        draw_label(s, clip, x, y, t.substr(size_t(a), size_t(b - a)), kWhite);
        x += w;
    }
    if (b < int(t.size())) draw_label(s, clip, x, y, t.substr(size_t(b)), ink);
    if (e.focused && enabled && lo(e) == hi(e)) {
        int cx = cp.client.left + kMargin + width_of(t, e.first, e.caret);
        fill_rect(s, clip, RECT{int16_t(cx), int16_t(y), int16_t(cx + 1), int16_t(y + fh)}, kBlack);
    }
    end_control_paint(h, cp);
}

LRESULT set_selection(HWND h, Edit& e, LPARAM lp) {
    int16_t start = int16_t(LOWORD(DWORD(lp))), end = int16_t(HIWORD(DWORD(lp)));
    clamp(h, e);
    int n = int(text_of(h).size());
    if (start < 0) {
        e.anchor = e.caret;  // no selection
    } else {
        e.anchor = std::min<int>(start, n);
        e.caret = end < 0 ? n : std::min<int>(end, n);
    }
    show_caret(h, e);
    return TRUE;
}

}  // namespace

LRESULT edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) {
        edits[h] = Edit{};
        fit(text_of(h), kMaxLimit);
        return 0;
    }
    auto it = edits.find(h);
    if (it == edits.end()) return DefWindowProc(h, msg, wp, lp);
    Edit& e = it->second;
    switch (msg) {
    case WM_DESTROY:
        if (e.dragging) ReleaseCapture();
        edits.erase(it);
        return 0;
    case WM_PAINT:
        paint(h, e);
        return 0;
    case WM_SIZE:
        show_caret(h, e);
        return 0;
    case WM_SETFOCUS:
        e.focused = true;
        e.anchor = 0;
        e.caret = int(text_of(h).size());
        show_caret(h, e);
        return 0;
    case WM_KILLFOCUS:
        e.focused = false;
        e.pending.clear();
        if (e.dragging) ReleaseCapture();
        e.dragging = false;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
        const char* text = pointer_of_key_as<const char>(lp);
        std::string t = text ? text : "";
        fit(t, kMaxLimit);
        text_of(h) = t;
        e.anchor = e.caret = e.first = 0;
        show_caret(h, e);
        changed(h);
        return TRUE;
    }
    case WM_GETTEXT:
        return text_out(text_of(h), wp, lp);
    case WM_GETTEXTLENGTH:
        return LRESULT(text_of(h).size());
    case WM_KEYDOWN:
        key(h, e, wp, lp);
        return 0;
    case WM_CHAR:
        character(h, e, BYTE(wp));
        return 0;
    case WM_LBUTTONDOWN: {
        if (!e.focused) SetFocus(h);
        auto again = edits.find(h);
        if (again == edits.end()) return 0;
        Edit& f = again->second;
        move_caret(h, f, position_at(h, f, int16_t(LOWORD(DWORD(lp)))), wp & MK_SHIFT);
        f.dragging = true;
        SetCapture(h);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        e.anchor = 0;
        e.caret = int(text_of(h).size());
        show_caret(h, e);
        return 0;
    case WM_MOUSEMOVE:
        if (e.dragging) move_caret(h, e, position_at(h, e, int16_t(LOWORD(DWORD(lp)))), true);
        return 0;
    case WM_LBUTTONUP:
        if (e.dragging) ReleaseCapture();
        e.dragging = false;
        return 0;
    case WM_COPY:
        clamp(h, e);
        copy(h, e);
        return 0;
    case WM_CUT:
        clamp(h, e);
        copy(h, e);
        replace_selection(h, e, "");
        return 0;
    case WM_PASTE:
        paste(h, e);
        return 0;
    case WM_CLEAR:
        replace_selection(h, e, "");
        return 0;
    case EM_GETSEL:
        clamp(h, e);
        return MAKELONG(WORD(lo(e)), WORD(hi(e)));
    case EM_SETSEL:
        return set_selection(h, e, lp);
    case EM_LIMITTEXT:
        e.limit = wp == 0 ? kMaxLimit : std::min<int>(wp, kMaxLimit);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace w16
