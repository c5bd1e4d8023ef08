// SPDX-License-Identifier: MIT
// gdi_canvas.h: a small picture to draw on in GDI tests: a memory DC holding a w x h bitmap
// filled white, read back as rows of characters so that tests compare whole pictures.
#pragma once

#include "win16.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

struct Canvas {
    HDC dc = 0;
    HBITMAP bitmap = 0, old = 0;
    int16_t w, h;

    Canvas(int16_t width, int16_t height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        clear(fill);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }

    // One line per row; '.' white, '#' black, 'r' red, 'g' green, 'b' blue, '?' any other.
    std::string picture() const { return picture_of(dc, w, h); }

    static std::string picture_of(HDC dc, int16_t w, int16_t h) {
        static const std::map<COLORREF, char> names = {
            {RGB(255, 255, 255), '.'}, {RGB(0, 0, 0), '#'}, {RGB(255, 0, 0), 'r'},
            {RGB(0, 255, 0), 'g'},     {RGB(0, 0, 255), 'b'}};
        std::string s;
        for (int16_t y = 0; y < h; ++y) {
            for (int16_t x = 0; x < w; ++x) {
                auto it = names.find(GetPixel(dc, x, y));
                s += it == names.end() ? '?' : it->second;
            }
            s += '\n';
        }
        return s;
    }
};

// Rows given one string each, joined as Canvas::picture gives them.
inline std::string rows(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\n";
    return s;
}
