// msgbox.cpp: MessageBox. Every box is traced. Headless with no script running nobody could
// answer it, so it gives its default button at once; otherwise it is a modal pop-up with the
// caption, the text and a row of buttons, closed by Return (the first button), Escape or the
// close box (the cancelling button) or a click on a button.
#include "backend/backend.h"
#include "gdi/font.h"
#include "user.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace w16 {
namespace {

constexpr int kMargin = 16, kButtonW = 64, kButtonH = 24, kGap = 12;

struct Box {
    std::vector<std::string> lines;
    std::vector<std::pair<int16_t, const char*>> buttons;  // result and label, left to right
    int16_t cancel;
};
std::map<HWND, Box> boxes;

std::vector<std::pair<int16_t, const char*>> buttons_of(UINT style) {
    switch (style & 0x000F) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    default: return {{IDOK, "OK"}};
    }
}

RECT button_rect(const Window* w, size_t i, size_t count) {
    RECT c = client_rect(w);
    int row = int(count) * kButtonW + (int(count) - 1) * kGap;
    int x = (c.right - row) / 2 + int(i) * (kButtonW + kGap);
    int y = c.bottom - kMargin / 2 - kButtonH - 4;
    return RECT{int16_t(x), int16_t(y), int16_t(x + kButtonW), int16_t(y + kButtonH)};
}

void paint_box(HWND h, const Box& box) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    Window* w = window(h);
    Window* top = top_level(w);
    POINT o = client_origin_on_surface(w);
    Surface& s = *top->surface;
    RECT clip = overlap(visible_on_surface(w), offset(ps.rcPaint, o.x, o.y));
    int y = o.y + kMargin;
    for (const std::string& line : box.lines) {
        draw_label(s, clip, o.x + kMargin, y, line, kBlack);
        y += font_height();
    }
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        RECT b = offset(button_rect(w, i, box.buttons.size()), o.x, o.y);
        fill_rect(s, clip, b, kLightGrey);
        frame_rect(s, clip, b, i == 0 ? 2 : 1, kBlack);
        std::string label = box.buttons[i].second;
        draw_label(s, clip, (b.left + b.right - label_width(label)) / 2,
                   (b.top + b.bottom - font_height()) / 2, label, kBlack);
    }
    EndPaint(h, &ps);
}

LRESULT box_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = boxes.find(h);
    if (it == boxes.end()) return DefWindowProc(h, msg, wp, lp);
    Box& box = it->second;
    switch (msg) {
    case WM_PAINT:
        paint_box(h, box);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_RETURN) modal_end(h, box.buttons.front().first);
        else if (wp == VK_ESCAPE) modal_end(h, box.cancel);
        return 0;
    case WM_LBUTTONUP: {
        int x = int16_t(LOWORD(DWORD(lp))), y = int16_t(HIWORD(DWORD(lp)));
        for (size_t i = 0; i < box.buttons.size(); ++i)
            if (contains(button_rect(window(h), i, box.buttons.size()), x, y)) modal_end(h, box.buttons[i].first);
        return 0;
    }
    case WM_CLOSE:
        modal_end(h, box.cancel);
        return 0;
    case WM_DESTROY:
        boxes.erase(it);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

std::vector<std::string> split_lines(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') lines.emplace_back();
        else if (*p != '\r') lines.back() += *p;
    }
    return lines;
}

}  // namespace

}  // namespace w16

using namespace w16;

int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", unsigned(style));
    trace({"MessageBox", caption, text, hex});

    Box box;
    box.lines = split_lines(text);
    box.buttons = buttons_of(style);
    box.cancel = box.buttons.size() == 1 ? box.buttons[0].first : box.buttons.back().first;
    if (std::strcmp(backend().name(), "headless") == 0 && !script_running()) return box.buttons.front().first;

    int text_w = 0;
    for (const std::string& l : box.lines) text_w = std::max(text_w, label_width(l));
    int row = int(box.buttons.size()) * kButtonW + (int(box.buttons.size()) - 1) * kGap;
    int cw = std::max({text_w + 2 * kMargin, row + 2 * kMargin, label_width(caption) + 48, 180});
    int ch = kMargin + int(box.lines.size()) * font_height() + kMargin + kButtonH + kMargin;
    DWORD ws = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    int ow = cw + 2, oh = ch + 2 + GetSystemMetrics(SM_CYCAPTION);
    int x = (GetSystemMetrics(SM_CXSCREEN) - ow) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - oh) / 2;
    WindowClass* cls = layer_class("w16 message box", box_proc, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HWND owner_top = 0;
    if (Window* o = window(owner)) owner_top = top_level(o)->self;
    HWND h = CreateWindow(cls->name.c_str(), caption, ws, int16_t(x), int16_t(y), int16_t(ow), int16_t(oh),
                          owner_top, 0, 0, nullptr);
    if (!h) return 0;
    int16_t gone = box.cancel;
    boxes[h] = std::move(box);
    ShowWindow(h, SW_SHOWNORMAL);
    return modal_run(h, owner_top, gone);
}
