// SPDX-License-Identifier: MIT
// static.cpp: the "static" class, text on the dialog grey: SS_LEFT, SS_CENTER or SS_RIGHT,
// word-wrapped within the control (wrap_text), one line every tmHeight pixels from the top,
// black, grey when disabled; what does not fit is cut off at the control's edges.
#include "font.h"
#include "user.h"

namespace w16 {
namespace {

constexpr DWORD kAlignMask = 0x000F;

void paint(HWND h) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    Window* w = window(h);
    Canvas c = canvas(w, ps.rcPaint);
    if (c.s) {
        RECT r = client_rect(w);
        DWORD align = w->style & kAlignMask;
        uint32_t colour = IsWindowEnabled(h) ? kBlack : kGrey;
        int y = 0;
        for (const std::string& line : wrap_text(w->title, r.right)) {
            if (y >= r.bottom) break;
            int lw = label_width(line);
            int x = align == SS_CENTER ? (r.right - lw) / 2 : align == SS_RIGHT ? r.right - lw : 0;
            draw_label(*c.s, c.clip, c.o.x + x, c.o.y + y, line, colour);
            y += font_height();
        }
    }
    EndPaint(h, &ps);
}

}  // namespace

std::vector<std::string> wrap_text(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        do {
            // The longest start of the paragraph that fits, at least one character (whole:
            // a character of several bytes is never broken).
            size_t fit = 0;
            for (int w = 0; fit < para.size(); fit = utf8_next(para, fit)) {
                w += text_width(&para[fit], int(utf8_next(para, fit) - fit));
                if (w > width && fit > 0) break;
            }
            if (fit == para.size()) {
                lines.push_back(para);
                break;
            }
            size_t cut = para.find_last_of(' ', fit);  // a blank that fits, or the one just after
            size_t keep = cut != std::string::npos && cut > 0 ? cut : fit;
            std::string line = para.substr(0, keep);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            size_t next = para.find_first_not_of(' ', keep);
            lines.push_back(line);
            para = next == std::string::npos ? std::string() : para.substr(next);
        } while (!para.empty());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

LRESULT static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = window(h);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT:
        paint(h);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        invalidate(w, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace w16
