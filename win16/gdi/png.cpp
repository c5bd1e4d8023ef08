// png.cpp: a surface written as an 8-bit RGB PNG file through libpng.
//
// Shots are taken while a program waits on them, so the file is written for speed: zlib's
// fastest level and the Sub filter alone, which suit pictures of flat colours and thin lines.
// Neither changes a pixel of the image, only the size of the file.
#include "core.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace w16 {
namespace {

// The libpng part, apart so that nothing with a destructor lives between its setjmp and a
// longjmp back to it. False on any error, libpng having printed its message.
bool encode(FILE* f, uint32_t w, uint32_t h, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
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
    std::vector<uint8_t> rgb(size_t(s.w) * size_t(s.h) * 3);
    for (size_t i = 0; i < s.px.size(); ++i) {
        uint32_t p = s.px[i];
        rgb[3 * i] = uint8_t(p >> 16);
        rgb[3 * i + 1] = uint8_t(p >> 8);
        rgb[3 * i + 2] = uint8_t(p);
    }
    std::vector<png_bytep> rows(size_t(s.h));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * size_t(s.w) * 3;
    FILE* f = std::fopen(path.c_str(), "wbe");
    if (!f) {
        std::fprintf(stderr, "win16: cannot write %s\n", path.c_str());
        return false;
    }
    const bool encoded = encode(f, png_uint_32(s.w), png_uint_32(s.h), rows.data());
    const bool closed = std::fclose(f) == 0;
    if (!encoded || !closed) {
        std::fprintf(stderr, "win16: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace w16
