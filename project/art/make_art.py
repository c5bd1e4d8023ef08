#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the Project Manager's panel picture (BITMAP_2, 150 x 220) and its icon (ICON_1,
32 x 32) as 4-bit BMP and ICO files beside this script, panel.bmp and icon.ico; the build
turns them into the program's data. (The desktop's icons are drawn as SVG in kit/icons/.)
The letters are drawn from the glyph table below: bold capitals 13 pixels high."""
import struct, sys, os

PALETTE = [  # 16 colours (r, g, b)
    (0, 0, 0), (255, 255, 255), (128, 128, 128), (0, 191, 0),
    (192, 192, 192), (64, 64, 64), (0, 96, 0), (160, 160, 160),
    (96, 96, 96), (224, 224, 224), (0, 128, 0), (32, 32, 32),
    (0, 64, 192), (112, 112, 112), (208, 208, 208), (48, 48, 48)]
BLACK, WHITE, GREY, GREEN, LIGHT, DARK, DEEPGREEN = 0, 1, 2, 3, 4, 5, 6

GLYPHS = {
    'Q': ["  #####  ", " ####### ", "###   ###", "##     ##", "##     ##", "##     ##", "##     ##",
          "##     ##", "##  ## ##", "###  ####", " ####### ", "  ###### ", "       ##"],
    'O': ["  #####  ", " ####### ", "###   ###", "##     ##", "##     ##", "##     ##", "##     ##",
          "##     ##", "##     ##", "###   ###", " ####### ", "  #####  ", "         "],
    'R': ["######   ", "#######  ", "##   ### ", "##    ## ", "##    ## ", "##   ### ", "#######  ",
          "######   ", "##  ###  ", "##   ### ", "##    ###", "##     ##", "         "],
    'T': ["########", "########", "   ##   ", "   ##   ", "   ##   ", "   ##   ", "   ##   ",
          "   ##   ", "   ##   ", "   ##   ", "   ##   ", "   ##   ", "        "],
    'o': ["       ", "       ", "       ", "       ", " ##### ", "#######", "##   ##", "##   ##",
          "##   ##", "##   ##", "#######", " ##### ", "       "],
    'l': ["##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "  "],
    's': ["      ", "      ", "      ", "      ", " #####", "######", "###   ", " #### ",
          "  ####", "   ###", "######", "##### ", "      "],
    ' ': ["    "] * 13,
}

def text_width(text):
    return sum(len(GLYPHS[c][0]) + 1 for c in text) - 1

def draw_text(img, x, y, text, colour, shadow=None):
    for c in text:
        g = GLYPHS[c]
        for gy, row in enumerate(g):
            for gx, ch in enumerate(row):
                if ch == '#':
                    if shadow is not None:
                        img[y + gy + 1][x + gx + 1] = shadow
                    img[y + gy][x + gx] = colour
        x += len(g[0]) + 1

def panel():
    w, h = 150, 220
    img = [[GREY] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if x < 2 or y < 2:
                img[y][x] = BLACK
            elif x >= w - 2 or y >= h - 2:
                img[y][x] = WHITE
    tw = text_width("QOR Tools")
    draw_text(img, (w - tw) // 2, 8, "QOR Tools", GREEN, shadow=DARK)
    # a thin engraved rule under the heading and along the foot of the panel
    for x in range(10, w - 10):
        img[25][x] = DARK
        img[26][x] = LIGHT
        img[h - 10][x] = DARK
        img[h - 9][x] = LIGHT
    return w, h, img

def icon():
    w, h = 32, 32
    img = [[LIGHT] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                img[y][x] = GREY
    tw = text_width("QOR")
    draw_text(img, (w - tw) // 2, (h - 13) // 2, "QOR", GREEN, shadow=DEEPGREEN)
    return w, h, img

def dib(w, h, img, height_field):
    stride = ((w * 4 + 31) // 32) * 4
    rows = b''
    for y in reversed(range(h)):  # bottom-up
        row = bytearray(stride)
        for x in range(w):
            v = img[y][x]
            row[x // 2] |= (v << 4) if x % 2 == 0 else v
        rows += bytes(row)
    header = struct.pack('<IiiHHIIiiII', 40, w, height_field, 1, 4, 0, len(rows), 2835, 2835, 16, 16)
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    return header + pal + rows

def bmp_file(w, h, img):
    body = dib(w, h, img, h)
    off = 14 + 40 + 64
    return struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, off) + body

def ico_file(w, h, img):
    body = dib(w, h, img, 2 * h)
    mask_stride = ((w + 31) // 32) * 4
    body += bytes(mask_stride * h)  # every pixel opaque
    entry = struct.pack('<BBBBHHII', w, h, 16, 0, 1, 4, len(body), 6 + 16)
    return struct.pack('<HHH', 0, 1, 1) + entry + body

def main():
    here = os.path.dirname(__file__)
    with open(os.path.join(here, 'panel.bmp'), 'wb') as f:
        f.write(bmp_file(*panel()))
    with open(os.path.join(here, 'icon.ico'), 'wb') as f:
        f.write(ico_file(*icon()))

main()
