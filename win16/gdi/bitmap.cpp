// SPDX-License-Identifier: MIT
// bitmap.cpp: bitmaps. CreateCompatibleBitmap makes 32-bit bitmaps; LoadBitmap decodes a BMP
// of the running program's resources (looked up by name, case-insensitively, as resource
// names are on the platform).
#include "gdi.h"

#include <strings.h>

namespace w16 {
namespace {

const Resources* resources = nullptr;

}  // namespace

const Resources* program_resources() { return resources; }
void set_program_resources(const Resources* r) { resources = r; }

}  // namespace w16

using namespace w16;

HBITMAP CreateCompatibleBitmap(HDC dc, int16_t w, int16_t h) {
    // A zero-sized bitmap is a valid bitmap with nothing to draw on (a minimised client area
    // asks for one); its contents start black, as fresh memory does on the platform.
    if (!get<DC>(dc) || w < 0 || h < 0 || int64_t(w) * h > kMaxBitmapPixels) return 0;
    auto bm = std::make_unique<Bitmap>();
    bm->s.resize(w, h, 0);
    return handle_new(std::move(bm));
}

HBITMAP LoadBitmap(HINSTANCE inst, const char* name) {
    // Names that are numbers (MAKEINTRESOURCE) are pointer values below 0x10000; the programs
    // name every bitmap, so those are refused unread.
    if (!handle_get(inst, Kind::Instance) || reinterpret_cast<uintptr_t>(name) < 0x10000 ||
        !resources)
        return 0;
    for (const auto& [key, bytes] : resources->bitmaps) {
        if (strcasecmp(key.c_str(), name) != 0) continue;
        auto bm = std::make_unique<Bitmap>();
        BmpError e = bmp_read(bytes.data(), bytes.size(), bm->s);
        if (e != BmpError::None) {
            std::fprintf(stderr, "win16: bitmap %s: %s\n", name, bmp_error_text(e));
            return 0;
        }
        return handle_new(std::move(bm));
    }
    return 0;
}
