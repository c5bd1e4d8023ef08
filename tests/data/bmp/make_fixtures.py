#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the BMP fixtures of the layer's BMP reader tests into this directory.

good_*: one 5x3 picture (see PICTURE) at each depth and row order, and a 1-bit 10x2 one.
bad_*:  files the reader must refuse, each broken in one way (named for it).
"""
import struct

R, G, B, K, W = (255, 0, 0), (0, 160, 0), (0, 0, 255), (0, 0, 0), (255, 255, 255)
PICTURE = [[R, G, B, K, W],
           [W, K, B, G, R],
           [R, R, G, G, B]]  # top row first
TABLE = [K, R, G, B, W]
MONO = [[0, 1, 1, 0, 0, 0, 1, 1, 1, 1],
        [1, 0, 0, 1, 1, 1, 0, 0, 0, 0]]


def bmp(width, height, depth, rows_top_first, table, top_down=False, colours_used=None,
        header=40, planes=1, compression=0, offset=None, raw_height=None):
    """rows_top_first: per row, a list of palette indices or (r, g, b) for 24 bits."""
    rows = []
    for row in rows_top_first:
        if depth == 24:
            data = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        else:
            bits = 0
            n = 0
            data = bytearray()
            for v in row:
                bits = bits << depth | v
                n += depth
                if n == 8:
                    data.append(bits)
                    bits = n = 0
            if n:
                data.append(bits << (8 - n))
            data = bytes(data)
        data += b"\0" * (-len(data) % 4)
        rows.append(data)
    if not top_down:
        rows.reverse()
    pixels = b"".join(rows)
    colours = b"".join(bytes((b, g, r, 0)) for (r, g, b) in table)
    if colours_used is None:
        colours_used = len(table) if depth <= 8 else 0
    h = raw_height if raw_height is not None else (-height if top_down else height)
    info = struct.pack("<IiiHHIIiiII", header, width, h, planes, depth, compression,
                       len(pixels), 2835, 2835, colours_used, 0)
    info += b"\0" * (header - 40) if header > 40 else b""
    info = info[:header] if header < 40 else info
    if offset is None:
        offset = 14 + len(info) + len(colours)
    size = 14 + len(info) + len(colours) + len(pixels)
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset) + info + colours + pixels


def indices(picture):
    return [[TABLE.index(c) for c in row] for row in picture]


files = {
    "good_24bit.bmp": bmp(5, 3, 24, PICTURE, []),
    "good_24bit_topdown.bmp": bmp(5, 3, 24, PICTURE, [], top_down=True),
    "good_8bit.bmp": bmp(5, 3, 8, indices(PICTURE), TABLE),
    "good_8bit_topdown.bmp": bmp(5, 3, 8, indices(PICTURE), TABLE, top_down=True),
    "good_4bit.bmp": bmp(5, 3, 4, indices(PICTURE), TABLE),
    "good_4bit_v5header.bmp": bmp(5, 3, 4, indices(PICTURE), TABLE, header=124),
    "good_1bit.bmp": bmp(10, 2, 1, MONO, [K, W]),
    "bad_signature.bmp": b"XM" + bmp(5, 3, 24, PICTURE, [])[2:],
    "bad_core_header.bmp": bmp(5, 3, 8, indices(PICTURE), TABLE, header=12),
    "bad_zero_width.bmp": bmp(0, 3, 24, [[], [], []], []),
    "bad_zero_height.bmp": bmp(5, 0, 24, [], []),
    "bad_height_min.bmp": bmp(5, 3, 24, PICTURE, [], raw_height=-2**31),
    "bad_planes.bmp": bmp(5, 3, 24, PICTURE, [], planes=2),
    "bad_rle8.bmp": bmp(5, 3, 8, indices(PICTURE), TABLE, compression=1),
    "bad_depth16.bmp": bmp(5, 3, 24, PICTURE, [])[:28] + struct.pack("<H", 16)
    + bmp(5, 3, 24, PICTURE, [])[30:],
    "bad_too_many_colours.bmp": bmp(5, 3, 4, indices(PICTURE), TABLE, colours_used=17),
    "bad_index_past_table.bmp": bmp(5, 3, 4, indices(PICTURE), TABLE[:3]),
    "bad_table_truncated.bmp": bmp(5, 3, 8, indices(PICTURE), TABLE, colours_used=200),
    "bad_rows_truncated.bmp": bmp(5, 3, 24, PICTURE, [])[:-4],
    "bad_offset_past_end.bmp": bmp(5, 3, 24, PICTURE, [], offset=1000),
    "bad_offset_into_header.bmp": bmp(5, 3, 8, indices(PICTURE), TABLE, offset=30),
    "bad_huge.bmp": bmp(5, 3, 24, PICTURE, [], raw_height=30000)[:18]
    + struct.pack("<i", 30000) + bmp(5, 3, 24, PICTURE, [], raw_height=30000)[22:],
    "bad_too_wide.bmp": bmp(5, 3, 24, PICTURE, [])[:18] + struct.pack("<i", 40000)
    + bmp(5, 3, 24, PICTURE, [])[22:],
    "bad_short.bmp": b"BM\x10\x00",
}

for name, data in files.items():
    with open(name, "wb") as f:
        f.write(data)
