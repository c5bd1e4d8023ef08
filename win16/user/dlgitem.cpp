// SPDX-License-Identifier: MIT
// dlgitem.cpp: the calls on a dialog's items. An item is a child of the dialog window with
// that id; its text is read and written through WM_GETTEXT and WM_SETTEXT, so every control
// class keeps its text its own way.
//
// Numbers: GetDlgItemInt takes blanks, an optional '-' (only when a signed number is asked
// for), one or more decimal digits and blanks, nothing else; the value must fit 16 bits
// (0 to 65535 unsigned, -32768 to 32767 signed). Anything else fails: 0, with FALSE in the
// success flag.
#include "user.h"

#include <algorithm>
#include <cstring>

namespace w16 {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

bool parse_number(const char* p, bool is_signed, long* out) {
    while (blank(*p)) ++p;
    bool negative = false;
    if (*p == '-') {
        if (!is_signed) return false;
        negative = true;
        ++p;
    }
    if (!digit(*p)) return false;
    long v = 0;
    for (; digit(*p); ++p) v = std::min(v * 10 + (*p - '0'), 100000L);  // past any 16-bit value
    while (blank(*p)) ++p;
    if (*p) return false;
    if (negative) v = -v;
    if (is_signed ? (v < -32768 || v > 32767) : v > 65535) return false;
    *out = v;
    return true;
}

}  // namespace

}  // namespace w16

using namespace w16;

HWND GetDlgItem(HWND dlg, int16_t id) {
    Window* d = window(dlg);
    if (!d) return 0;
    for (HWND c : d->children)
        if (Window* w = window(c); w && w->id == UINT(uint16_t(id))) return c;
    return 0;
}

void SetDlgItemText(HWND dlg, int16_t id, const char* text) {
    if (HWND c = GetDlgItem(dlg, id)) SendMessage(c, WM_SETTEXT, 0, pointer_key(text ? text : ""));
}

int16_t GetDlgItemText(HWND dlg, int16_t id, char* buf, int16_t max) {
    if (!buf || max <= 0) return 0;
    buf[0] = '\0';
    HWND c = GetDlgItem(dlg, id);
    if (!c) return 0;
    SendMessage(c, WM_GETTEXT, WPARAM(max), pointer_key(buf));
    buf[max - 1] = '\0';
    return int16_t(strnlen(buf, size_t(max)));
}

void SetDlgItemInt(HWND dlg, int16_t id, UINT value, BOOL is_signed) {
    char text[8];
    if (is_signed) std::snprintf(text, sizeof text, "%d", int(int16_t(value)));
    else std::snprintf(text, sizeof text, "%u", unsigned(value));
    SetDlgItemText(dlg, id, text);
}

UINT GetDlgItemInt(HWND dlg, int16_t id, BOOL* translated, BOOL is_signed) {
    if (translated) *translated = FALSE;
    HWND c = GetDlgItem(dlg, id);
    if (!c) return 0;
    LRESULT len = std::clamp<LRESULT>(SendMessage(c, WM_GETTEXTLENGTH, 0, 0), 0, 0x7FFE);
    std::vector<char> text(size_t(len) + 1, '\0');
    SendMessage(c, WM_GETTEXT, WPARAM(text.size()), pointer_key(text.data()));
    text.back() = '\0';
    long v = 0;
    if (!parse_number(text.data(), is_signed, &v)) return 0;
    if (translated) *translated = TRUE;
    return UINT(uint16_t(v));
}

LRESULT SendDlgItemMessage(HWND dlg, int16_t id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, wp, lp) : 0;
}
