// SPDX-License-Identifier: MIT
// test_font.cpp: the system font, measured and drawn straight onto surfaces.
#include "gdi/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPaper = 0x123456, kInk = 0xFEDCBA;

struct Ink {  // the bounding box of the ink on a surface; right and bottom exclusive
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

w16::Surface paper(int w, int h) {
    w16::Surface s;
    s.resize(w, h, kPaper);
    return s;
}

w16::Surface drawn(const std::string& text, int x, int y, RECT clip = {0, 0, 80, 40},
                   int w = 80, int h = 40) {
    w16::Surface s = paper(w, h);
    w16::draw_text(s, clip, x, y, text.data(), int(text.size()), kInk);
    return s;
}

// The box around every pixel that is not paper; fails the test if any such pixel is not ink.
Ink ink_of(const w16::Surface& s) {
    Ink b;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            uint32_t p = s.row(y)[x];
            if (p == kPaper) continue;
            EXPECT_EQ(p, kInk) << "at " << x << "," << y;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 1);
            b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
}

int width(const std::string& text) { return w16::text_width(text.data(), int(text.size())); }

// The UTF-8 bytes of a code point.
std::string u8(uint32_t c) {
    if (c < 0x80) return std::string(1, char(c));
    if (c < 0x800) return {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    if (c < 0x10000) return {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
    return {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
            char(0x80 | (c & 0x3F))};
}

TEXTMETRIC metrics() {
    TEXTMETRIC tm;
    w16::font_metrics(&tm);
    return tm;
}

}  // namespace

TEST(FontMetrics, DescribeTheCellsTheGlyphsAreDrawnIn) {
    ASSERT_GT(w16::text_width("abc", 3), 0);  // the font is there
    TEXTMETRIC tm = metrics();
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    EXPECT_GE(tm.tmHeight, 14);
    EXPECT_LE(tm.tmHeight, 18);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(w16::font_height(), tm.tmHeight);
    EXPECT_GT(tm.tmDescent, 0);
    EXPECT_GE(tm.tmInternalLeading, 0);
    EXPECT_LT(tm.tmInternalLeading, tm.tmAscent);
    EXPECT_EQ(tm.tmWeight, 700);
    EXPECT_EQ(tm.tmFirstChar, 0x20);
    EXPECT_EQ(tm.tmLastChar, 0xFF);
    EXPECT_EQ(tm.tmBreakChar, ' ');
    EXPECT_EQ(tm.tmCharSet, 0);

    // The widest character is the widest advance the text is measured with.
    int widest = 0;
    for (int c = tm.tmFirstChar; c <= tm.tmLastChar; ++c) widest = std::max(widest, width(u8(uint32_t(c))));
    EXPECT_EQ(tm.tmMaxCharWidth, widest);

    // The average is that of the advances really used, weighted by letter frequency.
    const int weight[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                            56, 56, 17, 4,  49, 56, 71, 31, 10, 18, 3,  18, 2};
    int sum = 166 * width(" ");
    for (int i = 0; i < 26; ++i) sum += weight[i] * width(std::string(1, char('a' + i)));
    EXPECT_EQ((sum + 500) / 1000, tm.tmAveCharWidth);
}

TEST(TextWidth, IsTheSumOfTheAdvances) {
    EXPECT_EQ(width(""), 0);
    EXPECT_EQ(w16::text_width("abc", 0), 0);
    EXPECT_EQ(w16::text_width("abc", -1), 0);
    EXPECT_EQ(w16::text_width(nullptr, 3), 0);
    EXPECT_EQ(w16::text_width("abc", 2), width("ab"));

    const struct { const char* a; const char* b; } pairs[] = {
        {"Hello", ", World"}, {"W", "W"}, {"f", "j"}, {" ", "\xC3\xA9t\xC3\xA9"}, {"\x81\x01", "x"}, {"\xC3", "x"},
        {"\xE6\x9D\xB1", "\xE4\xBA\xAC"}, {"\xF0\x9F\x98\x80", "\xC5\x81"},
        {"1234567890", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(width(std::string(p.a) + p.b), width(p.a) + width(p.b)) << p.a << "|" << p.b;

    // Every code and every byte that is no character keeps an advance, with or without a glyph.
    for (int c = 0; c < 256; ++c) EXPECT_GT(width(u8(uint32_t(c))), 0) << c;
    for (int c = 0x80; c < 256; ++c) EXPECT_GT(width(std::string(1, char(c))), 0) << c;
}

TEST(DrawText, KeepsEveryGlyphInsideItsCell) {
    TEXTMETRIC tm = metrics();
    int top = 1 << 20, bottom = -1;
    // The cells come from the first 256 code points; the glyphs of others are kept in them.
    std::vector<std::string> chars;
    for (uint32_t c = 0x20; c <= 0xFF; ++c) chars.push_back(u8(c));
    const size_t preset = chars.size();
    for (uint32_t c : {0x141u, 0x1FAu, 0x1EA4u, 0x414u, 0x3A3u, 0x5D0u, 0x6771u}) chars.push_back(u8(c));
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string& s = chars[i];
        const int c = int(i);
        Ink b = ink_of(drawn(s, 8, 6));
        if (b.empty()) continue;
        EXPECT_GE(b.left, 8) << c;
        EXPECT_LE(b.right, 8 + width(s)) << c;
        EXPECT_GE(b.top, 6) << c;
        EXPECT_LE(b.bottom, 6 + tm.tmHeight) << c;
        if (i >= preset) continue;
        top = std::min(top, b.top);
        bottom = std::max(bottom, b.bottom);
    }
    // The cell is no taller than the glyphs drawn in it.
    EXPECT_EQ(top, 6);
    EXPECT_EQ(bottom, 6 + tm.tmHeight);
}

TEST(DrawText, PlacesEachGlyphAtTheWidthOfTheTextBeforeIt) {
    const std::vector<std::string> chars = {"W", "j", "\xC3\x84", "\xC3", "g", "\xE6\x9D\xB1", ",", "\xC5\x81"};
    std::string text;
    for (const std::string& c : chars) text += c;
    w16::Surface whole = drawn(text, 3, 4);
    w16::Surface pieces = paper(80, 40);
    int x = 3;
    for (const std::string& c : chars) {
        w16::draw_text(pieces, RECT{0, 0, 80, 40}, x, 4, c.data(), int(c.size()), kInk);
        x += width(c);
    }
    EXPECT_EQ(whole.px, pieces.px);
}

TEST(DrawText, HasTheShapesOfTheLetters) {
    TEXTMETRIC tm = metrics();
    const int baseline = 5 + tm.tmAscent;  // first row below the baseline

    // 'I' is a solid upright bar standing on the baseline.
    w16::Surface s = drawn("I", 5, 5);
    Ink bar = ink_of(s);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.bottom, baseline);
    EXPECT_GE(bar.bottom - bar.top, tm.tmAscent / 2);
    EXPECT_LE(bar.right - bar.left, 3);
    for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = bar.left; x < bar.right; ++x) EXPECT_EQ(s.row(y)[x], kInk) << x << "," << y;

    // '.' sits on the baseline; 'g' hangs below it.
    Ink dot = ink_of(drawn(".", 5, 5));
    ASSERT_FALSE(dot.empty());
    EXPECT_EQ(dot.bottom, baseline);
    EXPECT_GE(dot.top, baseline - 4);
    Ink g = ink_of(drawn("g", 5, 5));
    EXPECT_GT(g.bottom, baseline);
    EXPECT_LE(g.bottom, baseline + tm.tmDescent);

    // Blanks draw nothing.
    EXPECT_TRUE(ink_of(drawn(" ", 5, 5)).empty());
    EXPECT_TRUE(ink_of(drawn("\xC2\xA0\xC2\xA0", 5, 5)).empty());
}

TEST(DrawText, DecodesUtf8ToOneGlyphACharacter) {
    const struct { char plain; const char* accented; } pairs[] = {
        {'e', "\xC3\xA9"}, {'A', "\xC3\x84"}, {'n', "\xC3\xB1"}, {'o', "\xC3\xB3"},
        {'z', "\xC5\xBA"}, {'S', "\xC5\x9A"}, {'c', "\xC4\x8D"},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(width(p.accented), width(std::string(1, p.plain))) << p.accented;
        Ink plain = ink_of(drawn(std::string(1, p.plain), 5, 5));
        Ink accented = ink_of(drawn(p.accented, 5, 5));
        ASSERT_FALSE(accented.empty()) << p.accented;
        EXPECT_LT(accented.top, plain.top) << p.accented;  // the accent above the letter
        EXPECT_EQ(accented.bottom, plain.bottom) << p.accented;
    }
}

TEST(DrawText, DrawsCodesWithoutACharacterAsTheDefaultCharacter) {
    TEXTMETRIC tm = metrics();
    const std::string fallback(1, char(tm.tmDefaultChar));
    // Control characters, characters the face lacks, and bytes that are no character (a
    // stray continuation byte, a lead byte cut short, an overlong form, a surrogate).
    for (const char* s : {"\x01", "\x1F", "\x7F", "\xC2\x81", "\xC2\x9F", "\xE6\x9D\xB1",
                          "\xF4\x8F\xBF\xBD", "\x81", "\xFF", "\xC3", "\xC0", "\xED"}) {
        EXPECT_EQ(drawn(s, 5, 5).px, drawn(fallback, 5, 5).px) << s;
        EXPECT_EQ(width(s), width(fallback));
    }
    // Each byte of a damaged sequence is a box of its own, and what follows still shows.
    const struct { const char* text; const char* same; } damaged[] = {
        {"\xE6\x9D" "A", "\x80\x80" "A"},  // a three-byte character cut after two
        {"\xC0\xAF" "b", "\x80\x80" "b"},  // an overlong '/'
        {"\xED\xA0\x80!", "\x80\x80\x80!"},  // a surrogate
        {"Z\xC3rich", "Z\x80rich"},
    };
    for (const auto& d : damaged) EXPECT_EQ(drawn(d.text, 5, 5).px, drawn(d.same, 5, 5).px) << d.text;
}

TEST(DrawText, TouchesOnlyPixelsInsideTheClip) {
    const std::string text = "Hg\xC3\x89";
    w16::Surface full = drawn(text, 2, 2);
    const RECT clips[] = {
        {0, 0, 6, 40},        // through the middle of the H
        {4, 5, 30, 9},        // a band through every glyph
        {7, 0, 80, 12},       // the right part, above the descender
        {3, 3, 3, 20},        // empty
        {20, 10, 5, 30},      // inverted
        {-50, -50, 200, 200}, // larger than the surface
    };
    for (const RECT& c : clips) {
        w16::Surface s = drawn(text, 2, 2, c);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(s.row(y)[x], inside ? full.row(y)[x] : kPaper)
                    << "clip " << c.left << "," << c.top << "," << c.right << "," << c.bottom
                    << " at " << x << "," << y;
            }
    }
}

TEST(DrawText, StartsOffTheSurface) {
    // Text beginning left of and above the surface shows its remaining part.
    w16::Surface whole = drawn("Wg", 10, 10);
    w16::Surface cut = drawn("Wg", -3, -4, RECT{0, 0, 80, 40});
    for (int y = 0; y + 14 < 40; ++y)
        for (int x = 0; x + 13 < 80; ++x) ASSERT_EQ(cut.row(y)[x], whole.row(y + 14)[x + 13]);
    EXPECT_TRUE(ink_of(drawn("Wg", -200, 5)).empty());
    EXPECT_TRUE(ink_of(drawn("Wg", 5, 500)).empty());
}

// Each case runs in a fresh process (the font is loaded once per process), with W16_FONT
// naming the file.
TEST(FontFile, IsChosenByW16Font) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qt::TempDir dir;
    qt::write_file(dir.file("garbage.ttf"), std::string(300, 'x'));
    const struct { std::string path; const char* message; } unusable[] = {
        {dir.file("missing.ttf"), "cannot read the font"},
        {dir.file("garbage.ttf"), "cannot read the font"},
    };
    for (const auto& u : unusable) {
        EXPECT_EXIT(
            {
                setenv("W16_FONT", u.path.c_str(), 1);
                bool ok = w16::text_width("abc", 3) == 0;
                w16::Surface s = paper(20, 20);
                w16::draw_text(s, RECT{0, 0, 20, 20}, 2, 2, "abc", 3, kInk);
                ok = ok && std::all_of(s.px.begin(), s.px.end(), [](uint32_t p) { return p == kPaper; });
                TEXTMETRIC tm = metrics();  // still a usable cell for layouts
                ok = ok && tm.tmAveCharWidth > 0 && tm.tmHeight > 0;
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), u.message)
            << u.path;
    }

    // Another face is sized by the same rule.
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!qt::file_exists(regular)) GTEST_SKIP() << regular << " is not installed";
    EXPECT_EXIT(
        {
            setenv("W16_FONT", regular, 1);
            TEXTMETRIC tm = metrics();
            bool ok = tm.tmAveCharWidth == 7 && tm.tmWeight == 400 &&
                      tm.tmAscent + tm.tmDescent == tm.tmHeight;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without W16_FONT and without the file at the known path, the face comes from fontconfig,
// here given a font directory of its own.
TEST(FontFile, FallsBackToWhatFontconfigFinds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!qt::file_exists(regular)) GTEST_SKIP() << regular << " is not installed";
    qt::TempDir dir;
    auto config = [&dir](const std::string& name) {
        std::filesystem::create_directory(dir.file(name));
        std::string conf = dir.file(name + ".conf");
        qt::write_file(conf, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.file(name) +
                                 "</dir><cachedir>" + dir.file("cache") + "</cachedir></fontconfig>\n");
        return conf;
    };
    std::string only_regular = config("regular"), empty = config("empty");
    std::filesystem::create_symlink(regular, dir.file("regular/DejaVuSans.ttf"));
    const std::string missing = dir.file("DejaVuSans-Bold.ttf");

    EXPECT_EXIT(
        {
            unsetenv("W16_FONT");
            setenv("FONTCONFIG_FILE", only_regular.c_str(), 1);
            std::exit(w16::font_file(missing.c_str()) == dir.file("regular/DejaVuSans.ttf") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "DejaVu Sans Bold not found; the system font is .*DejaVuSans.ttf");
    EXPECT_EXIT(
        {
            unsetenv("W16_FONT");
            setenv("FONTCONFIG_FILE", empty.c_str(), 1);
            std::exit(w16::font_file(missing.c_str()).empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no sans-serif font found");
}

// With the file at its Debian path, fontconfig's configuration does not matter: neither one
// that knows no fonts nor one it cannot even read (it would complain on standard error)
// changes a single pixel of text.
TEST(FontFile, IsTakenByItsPathWhateverFontconfigSays) {
    if (!qt::file_exists(w16::kDebianFont)) GTEST_SKIP() << w16::kDebianFont << " is not installed";
    qt::TempDir dir;
    qt::write_file(dir.file("empty.conf"), "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    qt::write_file(dir.file("broken.conf"), "<fontconfig><dir>unclosed\n");
    qt::write_file(dir.file("script"), "type \"Wide glyphs: WMQ @ 0123456789\"\nkey Return\nshot \"Typed\" " +
                                           dir.file("shot.png") + "\n");
    auto shot = [&](const std::string& fontconfig_file, qt::Image* img, std::string* err) {
        std::remove(dir.file("shot.png").c_str());
        int status = qt::run_program({qt::program_path("demo")},
                                     {"W16_VIDEO=headless", "W16_SCRIPT=" + dir.file("script"), "W16_FONT",
                                      "W16_RUNTIME_DIR=" + dir.file("rt"), fontconfig_file},
                                     dir.path(), err);
        return status == 0 && qt::read_png(dir.file("shot.png"), img);
    };
    qt::Image normal;
    std::string err;
    ASSERT_TRUE(shot("FONTCONFIG_FILE", &normal, &err)) << err;
    for (const char* conf : {"empty.conf", "broken.conf"}) {
        qt::Image img;
        ASSERT_TRUE(shot("FONTCONFIG_FILE=" + dir.file(conf), &img, &err)) << conf << ": " << err;
        EXPECT_EQ(err, "") << conf;
        ASSERT_EQ(img.w, normal.w) << conf;
        ASSERT_EQ(img.h, normal.h) << conf;
        EXPECT_TRUE(img.rgb == normal.rgb) << conf;
    }
}
