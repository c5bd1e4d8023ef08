// SPDX-License-Identifier: MIT
// The colour file: records by position, hexadecimal colours cut to 8 bits, the index entered
// into the colour translation, entries without a record black, and files that end early or
// are no colour file at all.
#include "ground.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr colour_entry kUntouched = {9, 9, 9, 0};

void reset_tables() {
    for (colour_entry& e : colour_table) e = kUntouched;
    for (int16_t& c : cols) c = -1;
}

bool same(const colour_entry& a, const colour_entry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.unused == b.unused;
}

std::string show(const colour_entry& e) {
    return std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue) +
           "," + std::to_string(e.unused);
}

int16_t read_text(const qt::TempDir& dir, const std::string& text) {
    qt::write_file(dir.file("cols.qcd"), text);
    return read_colour_file(dir.file("cols.qcd").c_str());
}

}  // namespace

TEST(ColourFile, FullFileFillsTheTableByPosition) {
    qt::TempDir dir;
    reset_tables();
    std::string text = "256\r\n";
    char line[64];
    for (int r = 0; r < 256; r++) {
        // The index field runs backwards, so position and index differ for every record.
        snprintf(line, sizeof line, "%d %x,%X,%x\r\n", 255 - r, r, 255 - r, r ^ 0x55);
        text += line;
    }
    ASSERT_EQ(read_text(dir, text), 1);
    for (int r = 0; r < 256; r++) {
        colour_entry want = {uint8_t(r), uint8_t(255 - r), uint8_t(r ^ 0x55), 0};
        EXPECT_TRUE(same(colour_table[r], want)) << r << ": " << show(colour_table[r]);
        EXPECT_EQ(cols[r], r);
    }
}

TEST(ColourFile, Records) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<int, colour_entry>> entries;  // entries that must hold these
        int black_from;  // first entry no record gave: black, whatever the table held before
    };
    std::string forty_eight;
    for (int r = 0; r < 48; r++) forty_eight += "0 0,0,0\n";
    const Case cases[] = {
        {"49th record feeds entry 48", "49\n" + forty_eight + "48 12,3,0\n",
         {{48, {0x12, 0x03, 0x00, 0}}, {0, {0, 0, 0, 0}}}, 49},
        {"50th record feeds entry 49", "50\n" + forty_eight + "7 1,1,1\n48 12,3,0\n",
         {{48, {1, 1, 1, 0}}, {49, {0x12, 0x03, 0x00, 0}}}, 50},
        {"low 8 bits", "3\n0 1ff,100,fffffff80\n0 0x1A,0X2b,-1\n0 +10,AbC,7\n",
         {{0, {0xff, 0x00, 0x80, 0}}, {1, {0x1a, 0x2b, 0xff, 0}}, {2, {0x10, 0xbc, 0x07, 0}}}, 3},
        {"white space after a comma and between records", "2 5 1, 2,\t3 6\n\n\n4,5,6",
         {{0, {1, 2, 3, 0}}, {1, {4, 5, 6, 0}}}, 2},
        {"CR LF lines", "1\r\n0 a,b,c\r\n", {{0, {10, 11, 12, 0}}}, 1},
        {"fewer records than the count", "5\n0 1,2,3\n", {{0, {1, 2, 3, 0}}}, 1},
        {"white space before a comma ends the reading", "3\n0 1,2,3\n1 4 ,5,6\n2 7,8,9\n",
         {{0, {1, 2, 3, 0}}}, 1},
        {"a record cut short ends the reading", "3\n0 1,2,3\n1 4,5\n2 7,8,9\n",
         {{0, {1, 2, 3, 0}}}, 1},
        {"a non-number ends the reading", "3\n0 1,2,3\nx 4,5,6\n2 7,8,9\n",
         {{0, {1, 2, 3, 0}}}, 1},
        {"count 0", "0\n0 1,2,3\n", {}, 0},
        {"negative count", "-4\n0 1,2,3\n", {}, 0},
        {"only the count's records are read", "1\n0 1,2,3\n1 4,5,6\n", {{0, {1, 2, 3, 0}}}, 1},
    };
    for (const Case& c : cases) {
        qt::TempDir dir;
        reset_tables();
        ASSERT_EQ(read_text(dir, c.text), 1) << c.what;
        for (const auto& [index, want] : c.entries)
            EXPECT_TRUE(same(colour_table[index], want)) << c.what << ": entry " << index << " is "
                                                         << show(colour_table[index]);
        for (int r = c.black_from; r < 256; r++)
            EXPECT_TRUE(same(colour_table[r], colour_entry{0, 0, 0, 0})) << c.what << ": entry " << r;
    }
}

TEST(ColourFile, CountAbove256ReadsTheTableFull) {
    qt::TempDir dir;
    reset_tables();
    std::string text = "300\n";
    for (int r = 0; r < 300; r++) text += std::to_string(r) + " " + std::to_string(r % 10) + ",0,0\n";
    ASSERT_EQ(read_text(dir, text), 1);
    for (int r = 0; r < 256; r++) EXPECT_EQ(colour_table[r].red, r % 10) << r;
    for (int r = 0; r < 256; r++) EXPECT_EQ(cols[r], r);
}

TEST(ColourFile, IndexEntersTheTranslationOnlyInRange) {
    qt::TempDir dir;
    reset_tables();
    ASSERT_EQ(read_text(dir, "5\n3 0,0,0\n255 0,0,0\n256 0,0,0\n-1 0,0,0\n99999999999 0,0,0\n"), 1);
    for (int i = 0; i < 256; i++) EXPECT_EQ(cols[i], i == 3 || i == 255 ? i : -1) << i;
}

TEST(ColourFile, NotAColourFileLeavesTheTable) {
    const std::string texts[] = {"", "   \r\n", "abc\n0 1,2,3\n", "-\n1 1,2,3\n"};
    for (const std::string& text : texts) {
        qt::TempDir dir;
        reset_tables();
        EXPECT_EQ(read_text(dir, text), 0) << '"' << text << '"';
        EXPECT_TRUE(same(colour_table[0], kUntouched));
        EXPECT_EQ(cols[0], -1);
    }
    qt::TempDir dir;
    EXPECT_EQ(read_colour_file(dir.file("missing.qcd").c_str()), 0);
    EXPECT_TRUE(same(colour_table[0], kUntouched));
}

TEST(ColourFile, NameIsMatchedRegardlessOfCase) {
    qt::TempDir dir;
    reset_tables();
    qt::write_file(dir.file("desert.qcd"), "1\n0 1,2,3\n");
    ASSERT_EQ(read_colour_file(dir.file("DESERT.QCD").c_str()), 1);
    EXPECT_TRUE(same(colour_table[0], (colour_entry{1, 2, 3, 0})));
}
