// SPDX-License-Identifier: MIT
// font.cpp: the system font. The face is DejaVu Sans Bold by its Debian path, found through
// fontconfig only when that file is missing (or named by $W16_FONT), sized so that its
// average character width is 7 pixels. Text is UTF-8: each character is drawn as the face's
// glyph of its code point, rendered once, monochrome, into a cell and kept; the first 256
// code points (ASCII and Latin-1) are rendered when the font loads and give the cell
// metrics, the others when they are first used. A character the face has no glyph for, a
// control character and a byte that is no UTF-8 character are each drawn as the face's
// missing-glyph box.
//
// Cells: every glyph is placed inside its own cell, advance wide and tmHeight high, its
// baseline tmAscent rows below the cell top. A glyph whose ink reaches left of its origin or
// past its advance is moved sideways into the cell (and the advance widened when the ink is
// wider than it), so text never draws outside the rectangle it measures and an opaque
// background cell always covers it. Ink above or below the cell (a stacked accent of a
// script beyond Latin-1) is cut off at the cell, for the same reason.
#include "font.h"
#include "gdi.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <fontconfig/fontconfig.h>
#include <unistd.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace w16 {
namespace {

constexpr int kAverageWidth = 7;  // the width the size is chosen for
constexpr int kMinPixels = 6, kMaxPixels = 48;  // pixel sizes (em heights) tried
// A control code, so it draws as the face's missing glyph, as every code without a character.
constexpr BYTE kDefaultChar = 0x80;
constexpr int kPreset = 256;  // code points rendered when the font loads
constexpr BYTE kVariablePitch = 0x01, kFamilySwiss = 0x20;  // tmPitchAndFamily bits

// Weights (per mille) of the lowercase letters and the blank in the average character width,
// as the platform computes it for its fonts: English letter frequencies.
constexpr int kLetterWeight[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                   56, 56, 17, 4,  49, 56, 71, 31, 10, 18, 3,  18, 2};
constexpr int kBlankWeight = 166;

// One character as FreeType renders it: ink relative to the pen on the baseline.
struct Rendered {
    int left = 0, top = 0;  // pen to the first ink column; first ink row above the baseline
    int w = 0, h = 0;
    int advance = 0;        // hinted, whole pixels
    std::vector<uint8_t> ink;  // w * h, 1 where the glyph sets a pixel
};

// One character as it is drawn: ink placed in the cell whose top-left is the pen position.
struct Glyph {
    int dx = 0, dy = 0, w = 0, h = 0;
    int advance = 0;
    std::vector<uint8_t> ink;
};

struct LoadedFont {
    bool loaded = false, ok = false;
    TEXTMETRIC tm{};
    Glyph preset[kPreset];
    Glyph missing;                              // for bytes that are no character
    std::unordered_map<uint32_t, Glyph> more;   // the code points beyond, as they come
    FT_Library lib = nullptr;                   // kept open to render those
    FT_Face face = nullptr;
};

LoadedFont& the_font() {
    static LoadedFont f;
    return f;
}

// Codes without a character of their own: the C0 and C1 controls and DEL.
bool is_control(uint32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

// ---- finding the face --------------------------------------------------------------------

std::string file_of(FcPattern* p) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    return reinterpret_cast<const char*>(file);
}

// The file of an upright, normal-width, scalable face of exactly this family and weight.
std::string listed_face(FcConfig* cfg, const char* family, int weight) {
    FcPattern* p = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString,
                                  reinterpret_cast<const FcChar8*>(family), FC_WEIGHT,
                                  FcTypeInteger, weight, FC_SLANT, FcTypeInteger,
                                  FC_SLANT_ROMAN, FC_WIDTH, FcTypeInteger, FC_WIDTH_NORMAL,
                                  FC_SCALABLE, FcTypeBool, FcTrue, nullptr);
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    std::string file;
    if (p && os) {
        FcFontSet* set = FcFontList(cfg, p, os);
        for (int i = 0; set && i < set->nfont && file.empty(); ++i) file = file_of(set->fonts[i]);
        if (set) FcFontSetDestroy(set);
    }
    if (os) FcObjectSetDestroy(os);
    if (p) FcPatternDestroy(p);
    return file;
}

// The scalable face fontconfig finds best for a bold sans-serif.
std::string matched_sans(FcConfig* cfg) {
    FcPattern* p = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString,
                                  reinterpret_cast<const FcChar8*>("sans-serif"), FC_WEIGHT,
                                  FcTypeInteger, FC_WEIGHT_BOLD, FC_SCALABLE, FcTypeBool,
                                  FcTrue, nullptr);
    if (!p) return {};
    FcConfigSubstitute(cfg, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(cfg, p, &result);
    std::string file;
    FcBool scalable = FcFalse;
    if (match && FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
        file = file_of(match);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(p);
    return file;
}

}  // namespace

// Fontconfig is not started at all while the known file is there: its answer depends on the
// fonts installed and on the state of its cache (another face can come first), and setting
// it up is a good part of a program's start-up.
std::string font_file(const char* known) {
    const char* named = std::getenv("W16_FONT");
    if (named && *named) return named;
    if (known && access(known, R_OK) == 0) return known;
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (!cfg) {
        std::fprintf(stderr, "w16: fontconfig could not be set up; text will not be drawn\n");
        return {};
    }
    std::string file = listed_face(cfg, "DejaVu Sans", FC_WEIGHT_BOLD);
    if (file.empty()) {
        file = listed_face(cfg, "DejaVu Sans", FC_WEIGHT_REGULAR);
        if (file.empty()) file = matched_sans(cfg);
        if (file.empty())
            std::fprintf(stderr, "w16: no sans-serif font found through fontconfig (the system "
                                 "font is DejaVu Sans Bold, package fonts-dejavu-core); text "
                                 "will not be drawn\n");
        else
            std::fprintf(stderr, "w16: DejaVu Sans Bold not found; the system font is %s\n",
                         file.c_str());
    }
    FcConfigDestroy(cfg);
    return file;
}

namespace {

// ---- rendering ---------------------------------------------------------------------------

// Renders one code point at the face's current size; a code the face has no glyph for (and
// kNotChar) gets the face's missing-glyph shape (glyph 0).
Rendered render(FT_Face face, uint32_t code) {
    Rendered r;
    FT_UInt index = is_control(code) || code == kNotChar ? 0 : FT_Get_Char_Index(face, FT_ULong(code));
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return r;
    FT_GlyphSlot slot = face->glyph;
    r.advance = int((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return r;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0 || bm.pitch <= 0)
        return r;
    r.left = slot->bitmap_left;
    r.top = slot->bitmap_top;
    r.w = int(bm.width);
    r.h = int(bm.rows);
    r.ink.resize(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y) {
        const unsigned char* row = bm.buffer + size_t(y) * size_t(bm.pitch);
        for (int x = 0; x < r.w; ++x) r.ink[size_t(y) * r.w + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return r;
}

int cell_advance(const Rendered& r) { return std::max(r.advance, r.w); }

// The average character width, in whole pixels, of the blank and the letters as `rendered`
// gives them.
template <class Render> int weighted_width(Render rendered) {
    int sum = kBlankWeight * cell_advance(rendered(' '));
    for (int i = 0; i < 26; ++i) sum += kLetterWeight[i] * cell_advance(rendered(uint32_t('a' + i)));
    return (sum + 500) / 1000;
}

// The same at the face's current size.
int average_width(FT_Face face) {
    return weighted_width([face](uint32_t code) { return render(face, code); });
}

// The largest pixel size whose average width rounds to 7 (or, for a face that never gives
// exactly 7, the largest one below it). Leaves the face at that size.
int choose_size(FT_Face face) {
    int chosen = kMinPixels, chosen_average = 0;
    for (int px = kMinPixels; px <= kMaxPixels; ++px) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) continue;
        int average = average_width(face);
        if (average > kAverageWidth) break;
        chosen = px;
        chosen_average = average;
    }
    if (chosen_average != kAverageWidth)
        std::fprintf(stderr, "w16: the system font has no size %d pixels wide on average; "
                             "using %d pixels\n", kAverageWidth, chosen);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(chosen));
    return chosen;
}

// A rendered character placed in its cell (see the top of the file); `blank` is the width
// given to a glyph without any (a face whose missing glyph has no width).
Glyph place(Rendered& r, int ascent, int height, int blank) {
    Glyph g;
    g.advance = cell_advance(r);
    if (g.advance == 0) g.advance = blank;
    g.dx = std::clamp(r.left, 0, std::max(g.advance - r.w, 0));
    int first = std::max(r.top - ascent, 0);  // ink rows above the cell top are cut
    g.dy = ascent - r.top + first;
    g.w = r.w;
    g.h = std::clamp(std::min(r.h - first, height - g.dy), 0, r.h);
    if (g.h > 0)
        g.ink.assign(r.ink.begin() + ptrdiff_t(first) * r.w, r.ink.begin() + ptrdiff_t(first + g.h) * r.w);
    else
        g.w = g.h = 0;
    return g;
}

// Renders the first 256 code points and sets the measured metrics from what was rendered.
void build(LoadedFont& f, FT_Face face, int pixels) {
    std::vector<Rendered> rendered(kPreset);
    const FT_Size_Metrics& m = face->size->metrics;
    int ascent = int((m.ascender + 63) >> 6), descent = int(-(m.descender >> 6));
    // Every control code shows the missing-glyph shape: rendered once.
    const Rendered missing = render(face, 0);
    for (int code = 0; code < kPreset; ++code) {
        Rendered& r = rendered[code] = is_control(uint32_t(code)) ? missing : render(face, uint32_t(code));
        if (r.h == 0) continue;
        ascent = std::max(ascent, r.top);
        descent = std::max(descent, r.h - r.top);
    }
    int blank = cell_advance(rendered[' ']);
    int max_width = 0;
    for (int code = 0; code < kPreset; ++code) {
        f.preset[code] = place(rendered[code], ascent, ascent + descent, blank);
        if (code >= 0x20) max_width = std::max(max_width, f.preset[code].advance);
    }
    f.missing = f.preset[0];
    FT_Long units = face->units_per_EM;
    FT_Long gap = face->height - (face->ascender - face->descender);  // the face's line gap
    TEXTMETRIC& tm = f.tm;
    tm.tmHeight = int16_t(ascent + descent);
    tm.tmAscent = int16_t(ascent);
    tm.tmDescent = int16_t(descent);
    tm.tmInternalLeading = int16_t(std::max(0, ascent + descent - pixels));
    tm.tmExternalLeading = int16_t(units > 0 && gap > 0 ? (gap * pixels + units / 2) / units : 0);
    tm.tmAveCharWidth =
        int16_t(weighted_width([&rendered](uint32_t code) -> const Rendered& { return rendered[code]; }));
    tm.tmMaxCharWidth = int16_t(max_width);
    tm.tmWeight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    tm.tmItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    tm.tmPitchAndFamily = BYTE(kFamilySwiss | (FT_IS_FIXED_WIDTH(face) ? 0 : kVariablePitch));
}

// The metrics the font starts from: the character set and aspect, and a nominal cell that
// stays when there is no face (text then measures and draws as nothing, but layouts derived
// from the metrics never divide by zero).
void set_nominal(LoadedFont& f) {
    TEXTMETRIC& tm = f.tm;
    tm = TEXTMETRIC{};
    tm.tmHeight = 16;
    tm.tmAscent = 13;
    tm.tmDescent = 3;
    tm.tmInternalLeading = 3;
    tm.tmAveCharWidth = tm.tmMaxCharWidth = kAverageWidth;
    tm.tmWeight = 700;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = kDefaultChar;
    tm.tmBreakChar = ' ';
    tm.tmPitchAndFamily = kFamilySwiss | kVariablePitch;
    tm.tmCharSet = 0;  // ANSI
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;  // the VGA screen's 96 dpi
}

bool load(LoadedFont& f) {
    set_nominal(f);
    std::string file = font_file();
    if (file.empty()) return false;
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) {
        std::fprintf(stderr, "w16: FreeType could not be set up; text will not be drawn\n");
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "w16: cannot read the font %s; text will not be drawn\n", file.c_str());
        FT_Done_FreeType(lib);
        return false;
    }
    if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        std::fprintf(stderr, "w16: the font %s is not a scalable Unicode font; text will "
                             "not be drawn\n", file.c_str());
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return false;
    }
    build(f, face, choose_size(face));
    f.lib = lib;
    f.face = face;
    return true;
}

LoadedFont& loaded_font() {
    LoadedFont& f = the_font();
    if (!f.loaded) {
        f.loaded = true;
        f.ok = load(f);
    }
    return f;
}

// The glyph of the character at the start of text[0..n), with its bytes in *len.
const Glyph& glyph_at(LoadedFont& f, const char* text, size_t n, int* len) {
    uint32_t c = utf8_decode(text, n, len);
    if (c == kNotChar) return f.missing;
    if (c < uint32_t(kPreset)) return f.preset[c];
    auto it = f.more.find(c);
    if (it != f.more.end()) return it->second;
    Rendered r = render(f.face, c);
    const TEXTMETRIC& tm = f.tm;
    return f.more.emplace(c, place(r, tm.tmAscent, tm.tmHeight, f.preset[size_t(' ')].advance)).first->second;
}

}  // namespace

void font_metrics(TEXTMETRIC* tm) { *tm = loaded_font().tm; }

int16_t font_height() { return loaded_font().tm.tmHeight; }

int16_t text_width(const char* text, int len) {
    LoadedFont& f = loaded_font();
    if (!f.ok || !text) return 0;
    int width = 0;
    for (int i = 0, step; i < len && width < INT16_MAX; i += step)
        width += glyph_at(f, text + i, size_t(len - i), &step).advance;
    return int16_t(std::min(width, int(INT16_MAX)));
}

void draw_text(Surface& s, const RECT& clip, int x, int y, const char* text, int len, uint32_t colour) {
    LoadedFont& f = loaded_font();
    if (!f.ok || !text) return;
    const RECT c = intersect(clip, surface_rect(s));
    if (empty(c)) return;
    int pen = x;
    for (int i = 0, step; i < len && pen < c.right; i += step) {
        const Glyph& g = glyph_at(f, text + i, size_t(len - i), &step);
        raster_mask(s, c, pen + g.dx, y + g.dy, g.ink.data(), g.w, g.h, colour);
        pen += g.advance;
    }
}

}  // namespace w16
