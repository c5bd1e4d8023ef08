// SPDX-License-Identifier: MIT
// png.cpp: a surface written as a PNG file through libpng: 8-bit indexed colour when the
// picture has at most 256 colours (as the layer's pictures of flat colours have), 8-bit RGB
// otherwise.
//
// Shots are taken while a program waits on them, so the file is written for speed: a byte a
// pixel instead of three where a palette holds every colour, zlib's fastest level, and the
// Sub filter alone for RGB (none for indices, whose differences mean nothing). None of this
// changes a pixel of the image, only the size of the file.
#include "core.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>

namespace w16 {
namespace {

// The colours of a picture of at most 256 of them, and each pixel's index among them.
struct Indexed {
    std::vector<png_color> palette;
    std::vector<uint8_t> pixels;
};

// False when the surface has more than 256 colours.
bool index_colours(const Surface& s, Indexed& out) {
    // Open addressing over twice the palette's size; a slot holds colour + 1 (0 is empty).
    constexpr size_t kSlots = 512;
    std::array<uint32_t, kSlots> keys{};
    std::array<uint8_t, kSlots> index{};
    out.pixels.resize(s.px.size());
    uint32_t last = 0xFFFFFFFF;  // no colour: the surface's pixels are 0x00RRGGBB
    uint8_t last_index = 0;
    for (size_t i = 0; i < s.px.size(); ++i) {
        const uint32_t p = s.px[i] & 0xFFFFFF;
        if (p != last) {
            size_t slot = (p * 2654435761u) >> 23;  // the top 9 bits of a multiplicative hash
            while (keys[slot] != 0 && keys[slot] != p + 1) slot = (slot + 1) % kSlots;
            if (keys[slot] == 0) {
                if (out.palette.size() == 256) return false;
                keys[slot] = p + 1;
                index[slot] = uint8_t(out.palette.size());
                out.palette.push_back(png_color{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            }
            last = p;
            last_index = index[slot];
        }
        out.pixels[i] = last_index;
    }
    return true;
}

// The libpng part, apart so that nothing with a destructor lives between its setjmp and a
// longjmp back to it. A palette (null for RGB rows) of `colours` entries. False on any
// error, libpng having printed its message.
bool encode(FILE* f, uint32_t w, uint32_t h, png_bytep* rows, const png_color* palette, int colours) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette, colours);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, palette ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const Surface& s, const std::string& path) {
    if (s.w <= 0 || s.h <= 0) {
        std::fprintf(stderr, "win16: nothing to write to %s\n", path.c_str());
        return false;
    }
    Indexed indexed;
    const bool has_palette = index_colours(s, indexed);
    std::vector<uint8_t> rgb;
    if (!has_palette) {
        rgb.resize(size_t(s.w) * size_t(s.h) * 3);
        for (size_t i = 0; i < s.px.size(); ++i) {
            uint32_t p = s.px[i];
            rgb[3 * i] = uint8_t(p >> 16);
            rgb[3 * i + 1] = uint8_t(p >> 8);
            rgb[3 * i + 2] = uint8_t(p);
        }
    }
    uint8_t* data = has_palette ? indexed.pixels.data() : rgb.data();
    const size_t stride = size_t(s.w) * (has_palette ? 1 : 3);
    std::vector<png_bytep> rows(size_t(s.h));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = data + y * stride;
    FILE* f = std::fopen(path.c_str(), "wbe");
    if (!f) {
        std::fprintf(stderr, "win16: cannot write %s\n", path.c_str());
        return false;
    }
    const bool encoded = encode(f, png_uint_32(s.w), png_uint_32(s.h), rows.data(),
                                has_palette ? indexed.palette.data() : nullptr, int(indexed.palette.size()));
    const bool closed = std::fclose(f) == 0;
    if (!encoded || !closed) {
        std::fprintf(stderr, "win16: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace w16
