// SPDX-License-Identifier: MIT
// The ground palette: found through the project description, made from the colour file's
// records 32 and 48, 52, ... 104, or the green ramp without a colour file.
#include "ground.h"
#include "test_support.h"

#include "win16_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Palette : public ::testing::Test {
protected:
    qt::TempDir dir;
    std::string project = dir.path() + "/";

    void SetUp() override {
        qt::start_headless(w16::program());
        std::memset(colour_table, 0, sizeof colour_table);
    }
    void TearDown() override {
        DeleteObject(ground_palette);
        ground_palette = 0;
    }

    // A colour file of `count` records whose record r is (r, 255 - r, r ^ 0x55).
    void colours(const std::string& name, int count) {
        std::string text = std::to_string(count) + "\r\n";
        char line[64];
        for (int r = 0; r < count; ++r) {
            std::snprintf(line, sizeof line, "%d %x,%x,%x\r\n", r, r, 255 - r, r ^ 0x55);
            text += line;
        }
        qt::write_file(dir.file(name), text);
    }

    std::vector<PALETTEENTRY> entries() {
        std::vector<PALETTEENTRY> e(16);
        EXPECT_EQ(GetPaletteEntries(ground_palette, 0, 16, e.data()), 16);
        return e;
    }
};

void expect_rgb(const PALETTEENTRY& e, int r, int g, int b) {
    EXPECT_EQ(e.peRed, r);
    EXPECT_EQ(e.peGreen, g);
    EXPECT_EQ(e.peBlue, b);
    EXPECT_EQ(e.peFlags, 0);
}

TEST_F(Palette, WithoutFilesTheBandsAreAGreenRamp) {
    load_colours(project.c_str());
    auto e = entries();
    for (int k = 0; k < 16; ++k) expect_rgb(e[size_t(k)], 0, 128 + 8 * k, 0);
}

TEST_F(Palette, RecordsByPositionFeedWaterAndBands) {
    qt::write_file(dir.file("qor.qpj"), "Alps\r\n4 4\r\ndesert.qcd\r\n0 0\r\n");
    colours("desert.qcd", 256);
    load_colours(project.c_str());
    auto e = entries();
    expect_rgb(e[0], 32, 255 - 32, 32 ^ 0x55);
    for (int k = 1; k < 16; ++k) {
        const int r = 44 + 4 * k;
        expect_rgb(e[size_t(k)], r, 255 - r, r ^ 0x55);
    }
}

TEST_F(Palette, MissingRecordsAreBlack) {
    qt::write_file(dir.file("qor.qpj"), "Alps\r\n4 4\r\nshort.qcd\r\n0 0\r\n");
    colours("short.qcd", 60);  // records 0 .. 59: bands 1 .. 3 present, 4 .. 15 absent
    load_colours(project.c_str());
    auto e = entries();
    expect_rgb(e[3], 56, 255 - 56, 56 ^ 0x55);
    for (int k = 4; k < 16; ++k) expect_rgb(e[size_t(k)], 0, 0, 0);
}

// A shorter colour file read after a longer one (a reload after World Colors) keeps
// nothing of the longer one: the bands it has no records for are black.
TEST_F(Palette, AShorterFileAfterALongerOneLeavesTheMissingBandsBlack) {
    qt::write_file(dir.file("qor.qpj"), "Alps\r\n4 4\r\ncols.qcd\r\n0 0\r\n");
    colours("cols.qcd", 256);
    load_colours(project.c_str());
    expect_rgb(entries()[15], 104, 255 - 104, 104 ^ 0x55);
    DeleteObject(ground_palette);
    colours("cols.qcd", 60);
    load_colours(project.c_str());
    auto e = entries();
    expect_rgb(e[3], 56, 255 - 56, 56 ^ 0x55);
    for (int k = 4; k < 16; ++k) expect_rgb(e[size_t(k)], 0, 0, 0);
}

TEST_F(Palette, AnUnusableDescriptionMeansColsQcd) {
    colours("cols.qcd", 105);
    for (const char* text : {"Alps 4 4", "Alps four 4 other.qcd",
                             "Alps 4 4 a-colour-file-name-far-longer-than-any-of-ours.qcd"}) {
        SCOPED_TRACE(text);
        qt::write_file(dir.file("qor.qpj"), text);
        load_colours(project.c_str());
        expect_rgb(entries()[1], 48, 255 - 48, 48 ^ 0x55);
        DeleteObject(ground_palette);
    }
}

}  // namespace
