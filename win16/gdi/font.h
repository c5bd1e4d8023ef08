// SPDX-License-Identifier: MIT
// font.h: the system font, rendered with FreeType from DejaVu Sans Bold (its Debian file,
// else fontconfig's), monochrome, at the pixel size whose average character width is 7
// pixels and whose cell height is about 16. Text is UTF-8: a character is one whole sequence, measured
// and drawn as one glyph; a character the face lacks, and each byte that is no character,
// is the face's missing-glyph box; `len` counts bytes. A text cell is tmHeight pixels high,
// its top at the y given to draw_text; every metric reported is the one the glyphs are really
// drawn with.
//
// W16_FONT=FILE, when set, names the font file to use (tests use it to try other faces and
// unusable files). Without it the face is the file of kDebianFont; only when that is missing
// is fontconfig asked, for DejaVu Sans Bold, else DejaVu Sans, else the sans-serif face it
// matches, with a note on standard error.
#pragma once

#include "core.h"

namespace w16 {

constexpr const char* kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The font file as described above, with `known` in place of kDebianFont; empty (with a
// message) when there is none.
std::string font_file(const char* known = kDebianFont);

// The font is loaded on first use; when no font file can be found or read (a message on
// standard error says so), text is measured and drawn as nothing.
void font_metrics(TEXTMETRIC* tm);
int16_t font_height();                        // tmHeight: ascent + descent
int16_t text_width(const char* text, int len);
// Draws the glyphs of text with the top-left of the first cell at (x, y) on the surface, in
// colour (a surface pixel), touching only pixels inside clip. The background cell is the
// caller's (TextOut paints it first when the mode is opaque).
void draw_text(Surface& s, const RECT& clip, int x, int y, const char* text, int len, uint32_t colour);

}  // namespace w16
