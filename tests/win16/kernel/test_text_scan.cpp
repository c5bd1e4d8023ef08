// SPDX-License-Identifier: MIT
// The scanf-like reading of text files: numbers of two widths, hexadecimal, literal
// characters, and the two rules for a token longer than its buffer (refused or cut).
#include "win16_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// What is left of the text after a conversion.
std::string rest(const w16::Scanner& s) { return std::string(s.p, s.end); }

TEST(TextScan, ATokenTooLongIsRefusedWholeOrCutWhereACharacterEnds) {
    const struct { const char* text; size_t size; bool whole_ok; const char* whole; bool cut_ok; const char* cut; const char* left; } cases[] = {
        {"ab cd", 4, true, "ab", true, "ab", " cd"},
        {"\r\n\tabc\r\n", 4, true, "abc", true, "abc", "\r\n"},   // CR LF is white space
        {"abcd e", 4, false, "", true, "abc", " e"},                // one byte too long
        {"Z\xC3\xBCrich", 3, false, "", true, "Z", ""},               // no half of ü is kept
        {"Z\xC3\xBCrich", 4, false, "", true, "Z\xC3\xBC", ""},
        {"   ", 4, false, "kept", false, "kept", ""},                 // the end: untouched
        {"", 4, false, "kept", false, "kept", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        char out[8] = "kept";
        w16::Scanner whole(text);
        EXPECT_EQ(w16::scan_whole_token(whole, out, c.size), c.whole_ok) << c.text;
        EXPECT_STREQ(out, c.whole) << c.text;
        EXPECT_EQ(rest(whole), c.left) << c.text;
        std::strcpy(out, "kept");
        w16::Scanner cut(text);
        EXPECT_EQ(w16::scan_cut_token(cut, out, c.size), c.cut_ok) << c.text;
        EXPECT_STREQ(out, c.cut) << c.text;
        EXPECT_EQ(rest(cut), c.left) << c.text;
    }
}

TEST(TextScan, NumbersSaturateIn32BitsAndWrapIn16) {
    const struct { const char* text; bool ok; int32_t wide; int16_t narrow; const char* left; } cases[] = {
        {" 12 34", true, 12, 12, " 34"},
        {"-7,", true, -7, -7, ","},
        {"+40000", true, 40000, -25536, ""},
        {"70000", true, 70000, 4464, ""},
        {"99999999999", true, INT32_MAX, int16_t(99999999999 % 65536), ""},
        {"-99999999999", true, -INT32_MAX, int16_t(-(99999999999 % 65536)), ""},
        {"x1", false, 0, 0, "x1"},  // no number: the token stays for the next read
        {"-", false, 0, 0, "-"},
        {"", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        w16::Scanner wide(text), narrow(text);
        int32_t w = 0;
        int16_t n = 0;
        EXPECT_EQ(w16::scan_int(wide, w), c.ok) << c.text;
        EXPECT_EQ(w16::scan_int16(narrow, n), c.ok) << c.text;
        EXPECT_EQ(w, c.wide) << c.text;
        EXPECT_EQ(n, c.narrow) << c.text;
        EXPECT_EQ(rest(wide), c.left) << c.text;
        EXPECT_EQ(rest(narrow), c.left) << c.text;
    }
}

TEST(TextScan, HexadecimalAndLiteralCharactersReadAColourRecord) {
    std::string text = "3 0xfF,-1,1a\r\n";
    w16::Scanner s(text);
    int32_t index = 0;
    uint32_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(w16::scan_int(s, index));
    ASSERT_TRUE(w16::scan_hex(s, r));
    ASSERT_TRUE(w16::scan_char(s, ','));
    ASSERT_TRUE(w16::scan_hex(s, g));
    ASSERT_TRUE(w16::scan_char(s, ','));
    ASSERT_TRUE(w16::scan_hex(s, b));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(r, 0xFFu);
    EXPECT_EQ(g, 0xFFFFFFFFu);
    EXPECT_EQ(b, 0x1Au);
    EXPECT_FALSE(w16::scan_char(s, ','));  // no white space is skipped before a literal
    EXPECT_EQ(rest(s), "\r\n");

    std::string odd = "0xg";  // "0x" without a digit after it is the number 0
    w16::Scanner t(odd);
    uint32_t v = 1;
    EXPECT_TRUE(w16::scan_hex(t, v));
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(rest(t), "xg");
}

}  // namespace
