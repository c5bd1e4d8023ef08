// png.cpp: a surface written as an 8-bit RGB PNG file through libpng.
#include "backend.h"

#include <png.h>

namespace w16 {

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
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(s.w);
    img.height = png_uint_32(s.h);
    img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "win16: cannot write %s: %s\n", path.c_str(), img.message);
        return false;
    }
    return true;
}

}  // namespace w16
