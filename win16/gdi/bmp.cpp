// SPDX-License-Identifier: MIT
// bmp.cpp: the BMP reader. Takes BITMAPFILEHEADER + BITMAPINFOHEADER files (later, longer info
// headers are read as their BITMAPINFOHEADER part), uncompressed, 1, 4 or 8 bits per pixel
// through a colour table or 24 bits per pixel, rows bottom-up (positive height) or top-down
// (negative height), each row padded to 4 bytes. Every size and count is checked against the
// bytes there are before anything is allocated; anything else is refused.
#include "gdi.h"

namespace w16 {
namespace {

constexpr size_t kFileHeader = 14, kInfoHeader = 40;

}  // namespace

const char* bmp_error_text(BmpError e) {
    switch (e) {
    case BmpError::None: return "no error";
    case BmpError::Truncated: return "the file is shorter than its headers say";
    case BmpError::NotBmp: return "not a BMP file";
    case BmpError::BadHeader: return "malformed BMP header";
    case BmpError::Unsupported: return "unsupported BMP format (compressed or an unusual depth)";
    case BmpError::BadPalette: return "malformed BMP colour table";
    case BmpError::TooLarge: return "the bitmap is too large";
    }
    return "unknown error";
}

BmpError bmp_read(const uint8_t* data, size_t size, Surface& out) {
    if (!data || size < 2) return BmpError::Truncated;
    if (data[0] != 'B' || data[1] != 'M') return BmpError::NotBmp;
    if (size < kFileHeader + kInfoHeader) return BmpError::Truncated;
    LeReader in(data, size);
    in.seek(10);
    uint64_t bits_at = in.u32();
    uint64_t header = in.u32();
    int32_t width = in.i32(), height = in.i32();
    uint16_t planes = in.u16(), depth = in.u16();
    uint32_t compression = in.u32();
    in.seek(kFileHeader + 32);
    uint64_t colours_used = in.u32();
    if (!in.ok()) return BmpError::Truncated;

    if (header < kInfoHeader) return BmpError::BadHeader;  // the old 12-byte header included
    if (kFileHeader + header > size) return BmpError::Truncated;
    if (planes != 1 || width <= 0 || height == 0 || height == INT32_MIN) return BmpError::BadHeader;
    if (compression != 0 || (depth != 1 && depth != 4 && depth != 8 && depth != 24))
        return BmpError::Unsupported;
    int64_t w = width, h = height < 0 ? -int64_t(height) : height;
    if (w > 0x7FFF || h > 0x7FFF || w * h > kMaxBitmapPixels) return BmpError::TooLarge;

    // The colour table follows the info header; a 24-bit file's table, if any, is unused.
    uint64_t table_at = kFileHeader + header, colours = 0;
    if (depth <= 8) {
        colours = colours_used ? colours_used : uint64_t(1) << depth;
        if (colours > (uint64_t(1) << depth)) return BmpError::BadPalette;
        if (table_at + 4 * colours > size) return BmpError::Truncated;
    }
    if (bits_at < table_at + 4 * colours) return BmpError::BadHeader;  // rows overlap headers
    uint64_t stride = (uint64_t(w) * depth + 31) / 32 * 4;
    if (bits_at > size || stride * uint64_t(h) > size - bits_at) return BmpError::Truncated;

    uint32_t table[256];
    in.seek(table_at);
    for (uint64_t i = 0; i < colours; ++i) {
        uint32_t b = in.u8(), g = in.u8(), r = in.u8();
        in.u8();
        table[i] = r << 16 | g << 8 | b;
    }
    Surface s;
    s.resize(int(w), int(h), 0);
    for (int64_t row = 0; row < h; ++row) {
        const uint8_t* src = data + bits_at + uint64_t(row) * stride;
        uint32_t* dst = s.row(int(height > 0 ? h - 1 - row : row));
        for (int64_t x = 0; x < w; ++x) {
            if (depth == 24) {
                const uint8_t* p = src + 3 * x;
                dst[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                continue;
            }
            // Pixels are packed from the most significant bits of each byte.
            uint64_t bit = uint64_t(x) * depth;
            uint32_t index = (src[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
            if (index >= colours) return BmpError::BadPalette;
            dst[x] = table[index];
        }
    }
    out = std::move(s);
    return BmpError::None;
}

}  // namespace w16
