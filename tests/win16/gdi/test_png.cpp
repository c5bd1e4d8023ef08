// SPDX-License-Identifier: MIT
// Shots written as PNG: every pixel read back as it was, in a palette file when the picture
// has at most 256 colours and in an RGB file beyond.
#include "core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The colour type of a PNG file's header (3 palette, 2 RGB), -1 when it has none.
int colour_type(const std::string& bytes) { return bytes.size() > 25 ? int(uint8_t(bytes[25])) : -1; }

TEST(Png, EveryPixelReadBackWithAPaletteUpTo256ColoursAndInRgbBeyond) {
    struct Case {
        int colours;  // distinct colours in the picture
        int type;     // the file's colour type
    } cases[] = {{1, 3}, {2, 3}, {255, 3}, {256, 3}, {257, 2}, {5000, 2}};
    for (const Case& c : cases) {
        qt::TempDir dir;
        w16::Surface s;
        s.resize(97, 61);
        // Colours spread over the whole cube and repeated in runs and alone, so that neither
        // the order of first sight nor a run of one colour hides a wrong index.
        for (size_t i = 0; i < s.px.size(); ++i) {
            const uint32_t k = uint32_t((i / 3 * 7919) % size_t(c.colours));
            s.px[i] = (k * 0x9E3779B1u) & 0xFFFFFF;
        }
        const std::string path = dir.file("shot.png");
        ASSERT_TRUE(w16::write_png(s, path)) << c.colours;
        EXPECT_EQ(colour_type(qt::read_file(path)), c.type) << c.colours;
        qt::Image back;
        ASSERT_TRUE(qt::read_png(path, &back)) << c.colours;
        ASSERT_EQ(back.w, s.w);
        ASSERT_EQ(back.h, s.h);
        int wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) wrong += back.at(x, y) != s.px[size_t(y) * s.w + x];
        EXPECT_EQ(wrong, 0) << c.colours << " colours";
    }
}

}  // namespace
