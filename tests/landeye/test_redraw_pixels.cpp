// SPDX-License-Identifier: MIT
// The ground view's pictures pixel for pixel: whole redraws of generated terrains at several
// sizes and view angles, compared with reference pictures made by the plain drawing path
// (every corner through perspect, every cell through CreateSolidBrush, Polygon and
// DeleteObject, the scan-line rasterizer) before it was made fast. The references are kept
// as a hash of the pixels in tests/data/redraw/pictures.txt, one picture a line:
//   n width height pitch yaw hash
// The hash is 64-bit FNV-1a over the pixels' COLORREF values (4 bytes each, little-endian),
// row after row.
#include "graph3.h"
#include "ground.h"
#include "landscape.h"
#include "test_support.h"

#include "win16_host.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <sstream>

namespace {

const w16::Resources kResources{};
const w16::Program kProgram{"landeye_pixels", &kResources, {}};


void load_grid(int n) {
    qt::TempDir dir;
    qt::write_file(dir.file("terrain"), qt::handover_file(n, qt::landscape(n)));
    ASSERT_EQ(load_terrain(dir.file("terrain").c_str()), 1);
}

struct Picture {
    int n, width, height;
    uint16_t pitch, yaw;
    uint64_t hash;
};

std::vector<Picture> reference_pictures() {
    std::vector<Picture> pictures;
    std::istringstream in(qt::read_file(std::string(QOR_TEST_DATA) + "/redraw/pictures.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Picture p{};
        if (std::sscanf(line.c_str(), "%d %d %d %hu %hu %" SCNx64, &p.n, &p.width, &p.height,
                        &p.pitch, &p.yaw, &p.hash) == 6)
            pictures.push_back(p);
    }
    return pictures;
}

// Redraws the view into the off-screen surface and copies it to a bitmap of our own, whose
// pixels are hashed.
uint64_t redraw_hash(HWND window, const Picture& p) {
    view_angles = angles3{p.pitch, p.yaw, 0};
    resize_client(window, int16_t(p.width), int16_t(p.height));
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, int16_t(p.width), int16_t(p.height));
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT r{0, 0, int16_t(p.width), int16_t(p.height)};
    redraw_client(dc, r);
    uint64_t hash = 0xCBF29CE484222325u;
    for (int16_t y = 0; y < p.height; ++y)
        for (int16_t x = 0; x < p.width; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            for (int b = 0; b < 4; ++b) hash = (hash ^ ((c >> (8 * b)) & 0xFF)) * 0x100000001B3u;
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return hash;
}

TEST(RedrawPixels, EveryPictureIsTheReferencePicture) {
    HINSTANCE inst = qt::start_headless(kProgram);
    ASSERT_TRUE(qt::register_class(inst, "redraw pixels", DefWindowProc));
    HWND window = CreateWindow("redraw pixels", "pixels", WS_POPUP, 0, 0, 80, 60, 0, 0, inst, nullptr);
    setup_ground();
    make_palette("");
    create_client(window);

    const std::vector<Picture> pictures = reference_pictures();
    ASSERT_FALSE(pictures.empty());
    int loaded = 0;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(testing::Message() << "n " << p.n << ", " << p.width << " x " << p.height
                                        << ", pitch " << p.pitch << ", yaw " << p.yaw);
        if (p.n != loaded) {
            load_grid(p.n);
            loaded = p.n;
        }
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016" PRIx64, redraw_hash(window, p));
        char expected[17];
        std::snprintf(expected, sizeof expected, "%016" PRIx64, p.hash);
        EXPECT_STREQ(hash, expected);
    }
}

}  // namespace
