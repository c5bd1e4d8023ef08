// SPDX-License-Identifier: MIT
// Text as UTF-8: characters decoded, stepped over and cut at their boundaries, damaged bytes
// standing alone, letters folded beyond ASCII in comparisons, patterns and file lookups.
#include "core.h"
#include "test_support.h"
#include "user/user.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(Utf8, DecodesCharactersAndStandsDamagedBytesAlone) {
    const struct { const char* bytes; uint32_t c; int len; } cases[] = {
        {"A", 'A', 1}, {"\xC3\xBC", 0xFC, 2}, {"\xC5\x82", 0x142, 2}, {"\xE6\x9D\xB1", 0x6771, 3},
        {"\xF0\x9F\x97\xBB", 0x1F5FB, 4}, {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\x80", w16::kNotChar, 1},          // a continuation byte alone
        {"\xC3", w16::kNotChar, 1},          // cut short at the end
        {"\xC3" "A", w16::kNotChar, 1},      // cut short before another character
        {"\xE6\x9D" "A", w16::kNotChar, 1},
        {"\xC0\xAF", w16::kNotChar, 1},      // overlong '/'
        {"\xE0\x80\xAF", w16::kNotChar, 1},
        {"\xED\xA0\x80", w16::kNotChar, 1},  // a surrogate
        {"\xF4\x90\x80\x80", w16::kNotChar, 1},  // beyond U+10FFFF
        {"\xFF", w16::kNotChar, 1},
    };
    for (const auto& c : cases) {
        int len = 0;
        std::string s = c.bytes;
        EXPECT_EQ(w16::utf8_decode(s.data(), s.size(), &len), c.c) << s;
        EXPECT_EQ(len, c.len) << s;
    }
}

TEST(Utf8, StepsAndCutsAtCharacterBoundaries) {
    // a ü 東 🗻 b, then a stray byte and z: boundaries 0 1 3 6 10 11 12 13
    const std::string s = "a\xC3\xBC\xE6\x9D\xB1\xF0\x9F\x97\xBB" "b\x80z";
    const size_t bounds[] = {0, 1, 3, 6, 10, 11, 12, 13};
    for (size_t k = 0; k + 1 < std::size(bounds); ++k) {
        EXPECT_EQ(w16::utf8_next(s, bounds[k]), bounds[k + 1]);
        EXPECT_EQ(w16::utf8_prev(s, bounds[k + 1]), bounds[k]);
    }
    const struct { size_t at, start; } inside[] = {{2, 1}, {4, 3}, {5, 3}, {7, 6}, {9, 6}, {11, 11}, {13, 13}, {99, 13}};
    for (const auto& c : inside) EXPECT_EQ(w16::utf8_start(s, c.at), c.start) << c.at;
    // The longest start within a byte count.
    const struct { size_t max, fit; } fits[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 3}, {9, 6}, {10, 10}, {12, 12}, {50, 13}};
    for (const auto& c : fits) EXPECT_EQ(w16::utf8_fit(s.data(), s.size(), c.max), c.fit) << c.max;
    // A colour file name cut to a 32-byte buffer keeps whole characters.
    const std::string name = "a\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\x9C\xB0\xE5\xBD\xA2\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D"
                             "\xE3\x81\xA7\xE3\x81\x99.qcd";  // a東京の地形の名前です.qcd
    size_t n = w16::utf8_fit(name.data(), name.size(), 31);
    EXPECT_EQ(n, 31u);
    EXPECT_EQ(w16::utf8_start(name, n), n);
}

TEST(Utf8, FoldsLettersBeyondAscii) {
    const struct { const char* a; const char* b; } same[] = {
        {"KRAK\xC3\x93W", "Krak\xC3\xB3w"},   // Ó ó
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"},  // É é
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9"},  // Łódź
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1\xCF\x82", "\xCF\x83\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91\xCE\xA3"},  // Σ σ ς
        {"\xD0\x94\xD0\xBE\xD0\xBC", "\xD0\xB4\xD0\x9E\xD0\x9C"},  // Дом
        {"Z\xC3rich", "z\xC3RICH"},           // a damaged byte compares as itself
    };
    for (const auto& c : same) EXPECT_EQ(w16::compare_folded(c.a, c.b), 0) << c.a << " " << c.b;
    const struct { const char* lo; const char* hi; } order[] = {
        {"KRAKOW2", "Krak\xC3\xB3w"}, {"e", "\xC3\xA9"}, {"abc", "ABCD"}, {"z", "\xC5\x81"},
        {"\xE6\x9D\xB1", "\x80"}, {"Z", "Z\xC3rich"},
    };
    for (const auto& c : order) {
        EXPECT_LT(w16::compare_folded(c.lo, c.hi), 0) << c.lo << " " << c.hi;
        EXPECT_GT(w16::compare_folded(c.hi, c.lo), 0) << c.hi << " " << c.lo;
    }
    EXPECT_TRUE(w16::prefix_folded("\xC5\x81\xC3\x93", "\xC5\x82\xC3\xB3" "d\xC5\xBA"));
    EXPECT_FALSE(w16::prefix_folded("\xC5\x81\xC3\x93" "dzz", "\xC5\x82\xC3\xB3" "d"));
}

TEST(Utf8, PatternsTakeWholeCharacters) {
    const struct { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.QCD", "krak\xC3\xB3w_g\xC3\xB3ry.qcd", true},
        {"KRAK?W*", "Krak\xC3\xB3w", true},        // ? is the whole ó
        {"KRAK??W", "Krak\xC3\xB3w", false},
        {"\xC5\x81?d\xC5\xBA.*", "\xC5\x82\xC3\xB3" "D\xC5\xB9.dat", true},
        {"?", "\xE6\x9D\xB1", true},
        {"??", "\xE6\x9D\xB1", false},
        {"Z?rich", "Z\xC3rich", true},             // a damaged byte is one character
        {"*\xCF\x82", "\xCE\xA3\xCE\xA3", true},
    };
    for (const auto& c : cases) EXPECT_EQ(w16::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Utf8, LookupsFoldLettersAndListDamagedNames) {
    qt::TempDir dir;
    mkdir(dir.file("Krak\xC3\xB3w").c_str(), 0700);
    qt::write_file(dir.file("Krak\xC3\xB3w/qor.qpj"), "q");
    qt::write_file(dir.file("\xD0\x94\xD0\xBE\xD0\xBC.qcd"), "d");
    qt::write_file(dir.file("Z\xC3rich.qcd"), "z");  // not UTF-8: shown and found all the same
    const struct { const char* asked; const char* found; } cases[] = {
        {"KRAK\xC3\x93W", "Krak\xC3\xB3w"},
        {"krak\xC3\xB3w/QOR.QPJ", "krak\xC3\xB3w/QOR.QPJ"},  // only the last component is looked up
        {"\xD0\xB4\xD0\x9E\xD0\x9C.QCD", "\xD0\x94\xD0\xBE\xD0\xBC.qcd"},
        {"z\xC3RICH.QCD", "Z\xC3rich.qcd"},
        {"KRAKOW", "KRAKOW"},  // o is not ó
    };
    for (const auto& c : cases)
        EXPECT_EQ(w16::match_case(dir.file(c.asked)), dir.file(c.found)) << c.asked;
    EXPECT_EQ(qt::read_file(w16::match_case(w16::match_case(dir.file("KRAK\xC3\x93W")) + "/QOR.QPJ")), "q");

    std::vector<std::string> names;
    ASSERT_TRUE(w16::dir_list((dir.path() + "/*.*").c_str(), DDL_DIRECTORY, names));
    const std::vector<std::string> want = {"Z\xC3rich.qcd", "\xD0\x94\xD0\xBE\xD0\xBC.qcd", "[..]", "[Krak\xC3\xB3w]"};
    EXPECT_EQ(names, want);
}

}  // namespace
