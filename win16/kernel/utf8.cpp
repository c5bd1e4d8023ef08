// SPDX-License-Identifier: MIT
// utf8.cpp: text as UTF-8. A character is one well-formed sequence (the shortest form of a
// code point up to U+10FFFF, no surrogates); any other byte stands alone as a character of
// its own that is no letter, so damaged names are still shown, edited and compared one byte
// at a time and never swallow what follows. Case folding is the C library's: the lower case
// of the upper case of a character in the C.UTF-8 locale, which folds final sigma with
// sigma and the long s with s.
#include "core.h"

#include <algorithm>
#include <locale.h>
#include <wctype.h>

namespace w16 {
namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Simple case folding of one character (É and é, Σ, σ and ς fold alike); kNotChar stays.
uint32_t fold_case(uint32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (c == kNotChar) return c;
    if (!utf8 || c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return uint32_t(towlower_l(towupper_l(wint_t(c), utf8), utf8));
}

}  // namespace

uint32_t utf8_decode(const char* text, size_t n, int* len) {
    *len = 1;
    if (n == 0) return kNotChar;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    unsigned char b = s[0];
    if (b < 0x80) return b;
    int need;
    uint32_t c, least;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3, c = b & 0x07, least = 0x10000;
    } else {
        return kNotChar;
    }
    if (size_t(need) >= n) return kNotChar;
    for (int i = 1; i <= need; ++i) {
        if (!continuation(s[i])) return kNotChar;
        c = c << 6 | (s[i] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kNotChar;
    *len = need + 1;
    return c;
}

size_t utf8_next(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    int len;
    utf8_decode(s.data() + i, s.size() - i, &len);
    return i + size_t(len);
}

size_t utf8_prev(const std::string& s, size_t i) {
    i = std::min(i, s.size());
    if (i == 0) return 0;
    // A sequence is at most 4 bytes: try the starts that could end exactly at i.
    for (size_t back = std::min<size_t>(4, i); back >= 2; --back) {
        int len;
        if (utf8_decode(s.data() + i - back, back, &len) != kNotChar && size_t(len) == back)
            return i - back;
    }
    return i - 1;
}

size_t utf8_start(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    // The character that covers i starts at most 3 bytes before it; else i starts one.
    for (size_t back = 1; back <= 3 && back <= i; ++back) {
        int len;
        if (utf8_decode(s.data() + i - back, s.size() - i + back, &len) != kNotChar && size_t(len) > back)
            return i - back;
    }
    return i;
}

size_t utf8_fit(const char* text, size_t n, size_t max) {
    if (n <= max) return n;
    size_t at = 0;
    while (at < n) {
        int len;
        utf8_decode(text + at, n - at, &len);
        if (at + size_t(len) > max) break;
        at += size_t(len);
    }
    return at;
}

uint32_t utf8_folded(const char* text, size_t n, int* len) {
    uint32_t c = utf8_decode(text, n, len);
    return c == kNotChar ? (n ? 0x110000u + BYTE(text[0]) : c) : fold_case(c);
}

namespace {

// Compares a with b by folded characters; with `prefix`, only as far as a goes.
int compare(const std::string& a, const std::string& b, bool prefix) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        int la, lb;
        uint32_t x = utf8_folded(a.data() + i, a.size() - i, &la);
        uint32_t y = utf8_folded(b.data() + j, b.size() - j, &lb);
        if (x != y) return x < y ? -1 : 1;
        i += size_t(la);
        j += size_t(lb);
    }
    bool a_left = i < a.size(), b_left = j < b.size() && !prefix;
    return a_left == b_left ? 0 : (a_left ? 1 : -1);
}

}  // namespace

int compare_folded(const std::string& a, const std::string& b) { return compare(a, b, false); }

bool prefix_folded(const std::string& prefix, const std::string& s) { return compare(prefix, s, true) == 0; }

}  // namespace w16
