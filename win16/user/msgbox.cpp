// SPDX-License-Identifier: MIT
// msgbox.cpp: MessageBox. Every box is traced. Headless with no script running nobody could
// answer it, so it gives its first button at once. Otherwise it is a dialog of the layer's
// own, centred over the owner's top-level window (on the screen when it has none) and inside
// the screen's work area, with the caption and a modal frame, owned by that window, which is
// disabled meanwhile and which the host keeps it above: the icon of the style at the top
// left, the text beside it wrapped at five eighths of the screen's width, and a centred row
// of push buttons below, the first one the default and focused. Return gives the focused button,
// a click the button clicked, Escape and the close box the cancelling one: Cancel, No, or OK
// when it stands alone. The dialog manager gives Tab between the buttons.
#include "font.h"
#include "user.h"

#include <algorithm>
#include <map>

namespace w16 {
namespace {

constexpr int kMargin = 12, kIcon = 32, kIconGap = 16, kTextMargin = 16;
constexpr UINT kIconMask = 0x00F0, kButtonMask = 0x000F;

struct Box {
    UINT icon;
    int16_t cancel;  // what Escape and the close box give
};
std::map<HWND, Box> boxes;

std::vector<std::pair<int16_t, const char*>> buttons_of(UINT style) {
    switch (style & kButtonMask) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    default: return {{IDOK, "OK"}};
    }
}

// The icons, 32 x 32, drawn from a few shapes: a disc with a 2-pixel black rim and a sign on
// it. Exclamation: a black "!" on yellow. Information: a blue "i" on white. Question: a blue
// "?" on white. Stop: a white bar on red.
void draw_icon(const Canvas& c, int left, int top, UINT icon) {
    uint32_t disc = icon == MB_ICONSTOP ? 0xFF0000 : icon == MB_ICONEXCLAMATION ? 0xFFFF00 : kWhite;
    uint32_t sign = icon == MB_ICONEXCLAMATION ? kBlack : icon == MB_ICONSTOP ? kWhite : 0x0000FF;
    RECT all = c.at(RECT{int16_t(left), int16_t(top), int16_t(left + kIcon), int16_t(top + kIcon)});
    RECT clip = intersect(c.clip, all);
    // Each row of the disc is a span: the pixels whose centres lie within 15 pixels of the
    // icon's centre, black, then those within 13, the disc's colour. Distances are in half
    // pixels.
    auto half_width = [](int dy, int radius) {  // pixels each side of the centre line
        int i = 0;
        while (i < kIcon / 2 && (2 * i + 1) * (2 * i + 1) + dy * dy <= radius * radius) ++i;
        return i;
    };
    for (int y = 0; y < kIcon; ++y) {
        const int dy = 2 * y + 1 - kIcon, row = all.top + y, mid = all.left + kIcon / 2;
        const int rim = half_width(dy, 30), inside = half_width(dy, 26);
        fill_rect(*c.s, clip, RECT{int16_t(mid - rim), int16_t(row), int16_t(mid + rim), int16_t(row + 1)}, kBlack);
        fill_rect(*c.s, clip, RECT{int16_t(mid - inside), int16_t(row), int16_t(mid + inside), int16_t(row + 1)}, disc);
    }
    auto bar = [&](int x0, int y0, int x1, int y1) {
        fill_rect(*c.s, clip, RECT{int16_t(all.left + x0), int16_t(all.top + y0), int16_t(all.left + x1),
                                   int16_t(all.top + y1)}, sign);
    };
    switch (icon) {
    case MB_ICONEXCLAMATION:
        bar(14, 6, 18, 20);
        bar(14, 23, 18, 27);
        break;
    case MB_ICONINFORMATION:
        bar(14, 6, 18, 10);
        bar(12, 13, 18, 16);
        bar(14, 13, 18, 26);
        bar(12, 23, 20, 26);
        break;
    case MB_ICONQUESTION:
        bar(12, 6, 20, 9);
        bar(10, 8, 13, 12);
        bar(19, 8, 22, 14);
        bar(15, 13, 20, 16);
        bar(15, 15, 18, 20);
        bar(15, 23, 18, 27);
        break;
    default:
        bar(7, 13, 25, 19);
        break;
    }
}

BOOL box_proc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    auto it = boxes.find(h);
    if (it == boxes.end()) return FALSE;
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;  // the focus to the first button
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        Canvas c = canvas(window(h), ps.rcPaint);
        if (c.s && it->second.icon) draw_icon(c, kMargin, kMargin, it->second.icon);
        EndPaint(h, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        EndDialog(h, wp == IDCANCEL ? it->second.cancel : int16_t(wp));
        return TRUE;
    case WM_DESTROY:
        boxes.erase(it);
        return FALSE;
    default:
        return FALSE;
    }
}

UINT icon_of(UINT style) {
    UINT icon = style & kIconMask;
    return icon == MB_ICONSTOP || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
                   icon == MB_ICONINFORMATION
               ? icon
               : 0;
}

}  // namespace

int16_t message_box(HWND owner, const char* text, const char* caption, UINT style) {
    auto buttons = buttons_of(style);
    int16_t cancel = buttons.size() == 1 ? buttons[0].first : buttons.back().first;
    int screen_w = screen_width(), screen_h = screen_height();
    UINT icon = icon_of(style);
    int text_x = icon ? kMargin + kIcon + kIconGap : kTextMargin;
    std::vector<std::string> lines = wrap_text(text, screen_w * 5 / 8 - text_x - kTextMargin);
    int text_w = 0;
    for (const std::string& l : lines) text_w = std::max(text_w, label_width(l));
    int text_h = int(lines.size()) * font_height();
    int text_y = icon && text_h < kIcon ? kMargin + (kIcon - text_h) / 2 : kMargin;
    int content_bottom = std::max(text_y + text_h, icon ? kMargin + kIcon : 0);

    int bw = dialog_x(40), bh = dialog_y(14), gap = dialog_x(6);
    int row = int(buttons.size()) * bw + (int(buttons.size()) - 1) * gap;
    int cw = std::max({text_x + text_w + kTextMargin, row + 2 * kTextMargin, label_width(caption) + 48});
    int buttons_y = content_bottom + kMargin;
    int ch = buttons_y + bh + kMargin;

    // Centred over the owner's top-level window (the dialog, else the program's window) while
    // that is shown, else over the screen; dialog_create keeps it inside the work area.
    HWND owner_top = 0;
    if (Window* o = window(owner)) owner_top = top_level(o)->self;
    const Window* over = window(owner_top);
    const RECT around = over && shown(over) ? over->rect : RECT{0, 0, int16_t(screen_w), int16_t(screen_h)};
    const DWORD style_of_box = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const RECT outer = dialog_outer(style_of_box, RECT{0, 0, int16_t(cw), int16_t(ch)});
    const int x = (around.left + around.right - (outer.right - outer.left)) / 2 - outer.left;
    const int y = (around.top + around.bottom - (outer.bottom - outer.top)) / 2 - outer.top;
    RECT client{int16_t(x), int16_t(y), int16_t(x + cw), int16_t(y + ch)};
    HWND h = dialog_create(caption, style_of_box, client, owner_top, box_proc);
    if (!h) return 0;
    boxes[h] = Box{icon, cancel};
    bool made = CreateWindow("static", text, WS_CHILD | WS_VISIBLE | SS_LEFT, int16_t(text_x), int16_t(text_y),
                             int16_t(text_w), int16_t(text_h), h, UINT(-1), 0, nullptr) != 0;
    for (size_t i = 0; made && i < buttons.size(); ++i) {
        DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        int bx = (cw - row) / 2 + int(i) * (bw + gap);
        made = CreateWindow("button", buttons[i].second, bs, int16_t(bx), int16_t(buttons_y), int16_t(bw),
                            int16_t(bh), h, UINT(buttons[i].first), 0, nullptr) != 0;
    }
    if (!made) {
        DestroyWindow(h);
        return 0;
    }
    return dialog_run(h, owner_top, 0, cancel);
}

}  // namespace w16

using namespace w16;

int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", unsigned(style));
    trace({"MessageBox", caption, text, hex});
    if (screen_headless() && !script_running()) return buttons_of(style).front().first;
    return message_box(owner, text, caption, style);
}
