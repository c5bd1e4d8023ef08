// SPDX-License-Identifier: MIT
// The BMP reader on good and malformed files, and LoadBitmap over the program's resources.
#include "core.h"
#include "gdi/gdi.h"
#include "gdi_canvas.h"
#include "test_support.h"

#include <memory>

namespace {

std::string fixture(const std::string& name) { return qt::read_file(std::string(QOR_TEST_DATA) + "/bmp/" + name); }

w16::BmpError decode(const std::string& bytes, w16::Surface& out) {
    return w16::bmp_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// The 5x3 picture every good_* fixture but the 1-bit one holds (0x00RRGGBB, top row first).
const uint32_t kR = 0xFF0000, kG = 0x00A000, kB = 0x0000FF, kK = 0, kW = 0xFFFFFF;
const std::vector<uint32_t> kPicture = {kR, kG, kB, kK, kW,   //
                                        kW, kK, kB, kG, kR,   //
                                        kR, kR, kG, kG, kB};

TEST(BmpReader, ReadsEveryDepthAndRowOrder) {
    for (const char* name : {"good_24bit.bmp", "good_24bit_topdown.bmp", "good_8bit.bmp",
                             "good_8bit_topdown.bmp", "good_4bit.bmp", "good_4bit_v5header.bmp"}) {
        SCOPED_TRACE(name);
        std::string bytes = fixture(name);
        ASSERT_FALSE(bytes.empty());
        w16::Surface s;
        ASSERT_EQ(decode(bytes, s), w16::BmpError::None);
        EXPECT_EQ(s.w, 5);
        EXPECT_EQ(s.h, 3);
        EXPECT_EQ(s.px, kPicture);
    }
    w16::Surface s;
    ASSERT_EQ(decode(fixture("good_1bit.bmp"), s), w16::BmpError::None);
    ASSERT_EQ(s.w, 10);
    ASSERT_EQ(s.h, 2);
    const char* mono[] = {"#..###....", ".##...####"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(s.px[size_t(y * 10 + x)], mono[y][x] == '#' ? kK : kW) << x << "," << y;
}

TEST(BmpReader, RefusesMalformedFiles) {
    using E = w16::BmpError;
    struct Case { const char* name; E want; } cases[] = {
        {"bad_short.bmp", E::Truncated},
        {"bad_signature.bmp", E::NotBmp},
        {"bad_core_header.bmp", E::BadHeader},
        {"bad_zero_width.bmp", E::BadHeader},
        {"bad_zero_height.bmp", E::BadHeader},
        {"bad_height_min.bmp", E::BadHeader},
        {"bad_planes.bmp", E::BadHeader},
        {"bad_offset_into_header.bmp", E::BadHeader},
        {"bad_rle8.bmp", E::Unsupported},
        {"bad_depth16.bmp", E::Unsupported},
        {"bad_too_many_colours.bmp", E::BadPalette},
        {"bad_index_past_table.bmp", E::BadPalette},
        {"bad_table_truncated.bmp", E::Truncated},
        {"bad_rows_truncated.bmp", E::Truncated},
        {"bad_offset_past_end.bmp", E::Truncated},
        {"bad_huge.bmp", E::TooLarge},
        {"bad_too_wide.bmp", E::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = fixture(c.name);
        ASSERT_FALSE(bytes.empty());
        w16::Surface s;
        s.resize(2, 2, 0x123456);
        EXPECT_EQ(decode(bytes, s), c.want) << w16::bmp_error_text(decode(bytes, s));
        EXPECT_EQ(s.w, 2);  // left as it was
        EXPECT_EQ(s.px[0], 0x123456u);
    }
    w16::Surface s;
    EXPECT_EQ(w16::bmp_read(nullptr, 0, s), E::Truncated);
}

TEST(BmpReader, EveryShortenedGoodFileIsRefused) {
    for (const char* name : {"good_24bit.bmp", "good_8bit_topdown.bmp", "good_4bit.bmp",
                             "good_1bit.bmp", "good_4bit_v5header.bmp"}) {
        SCOPED_TRACE(name);
        std::string bytes = fixture(name);
        for (size_t n = 0; n < bytes.size(); ++n) {
            // Each prefix on the heap of its own size, so that a read past it shows in ASan.
            std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
            std::copy(bytes.begin(), bytes.begin() + long(n), copy.get());
            w16::Surface s;
            EXPECT_NE(w16::bmp_read(copy.get(), n, s), w16::BmpError::None) << n;
        }
    }
}

struct Resources : testing::Test {
    w16::Resources res;
    HINSTANCE inst = 0;
    void SetUp() override {
        auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
        res.bitmaps = {{"BITMAP_2", bytes(fixture("good_4bit.bmp"))},
                       {"BROKEN", bytes(fixture("bad_rows_truncated.bmp"))}};
        w16::set_program_resources(&res);
        inst = w16::handle_new(std::make_unique<w16::Object>(w16::Kind::Instance));
    }
    void TearDown() override {
        w16::set_program_resources(nullptr);
        w16::handle_free(inst);
    }
};

TEST_F(Resources, LoadBitmapDecodesTheNamedBitmap) {
    HBITMAP bm = LoadBitmap(inst, "bitmap_2");  // names match whatever their case
    ASSERT_NE(bm, 0);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 160, 0));
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 5, 0), 0xFFFFFFFFu);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(Resources, LoadBitmapFailsForWhatItCannotLoad) {
    EXPECT_EQ(LoadBitmap(inst, "BITMAP_9"), 0);
    EXPECT_EQ(LoadBitmap(inst, "BROKEN"), 0);
    EXPECT_EQ(LoadBitmap(inst, reinterpret_cast<const char*>(uintptr_t(2))), 0);  // a number
    EXPECT_EQ(LoadBitmap(0, "BITMAP_2"), 0);
    EXPECT_EQ(LoadBitmap(HINSTANCE(GetStockObject(BLACK_PEN)), "BITMAP_2"), 0);
    w16::set_program_resources(nullptr);
    EXPECT_EQ(LoadBitmap(inst, "BITMAP_2"), 0);
}

}  // namespace
