// SPDX-License-Identifier: MIT
// text_scan.cpp: the scanf-like conversions of the programs' text files (win16_host.h).
#include "core.h"

#include <cstring>

namespace w16 {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void skip_space(Scanner& s) {
    while (s.p < s.end && is_space(*s.p)) s.p++;
}

// The sign of a number at p, which is moved past it.
bool take_sign(const Scanner& s, const char*& p) {
    bool negative = p < s.end && *p == '-';
    if (p < s.end && (*p == '+' || *p == '-')) p++;
    return negative;
}

// An optionally signed decimal, consumed: its sign and its magnitude both saturated at
// INT32_MAX and modulo 65536, however many digits it has.
struct Decimal {
    bool negative = false;
    int64_t saturated = 0;
    uint16_t low16 = 0;
};
bool take_decimal(Scanner& s, Decimal& d) {
    skip_space(s);
    const char* p = s.p;
    d.negative = take_sign(s, p);
    if (p == s.end || !is_digit(*p)) return false;
    for (; p < s.end && is_digit(*p); p++) {
        if (d.saturated <= INT32_MAX) d.saturated = d.saturated * 10 + (*p - '0');
        d.low16 = uint16_t(d.low16 * 10u + unsigned(*p - '0'));
    }
    if (d.saturated > INT32_MAX) d.saturated = INT32_MAX;
    s.p = p;
    return true;
}

// The next token: white space skipped, then the run of non-blanks, consumed; false when
// there is none.
bool take_token(Scanner& s, const char*& start, size_t& n) {
    skip_space(s);
    if (s.p == s.end) return false;
    start = s.p;
    while (s.p < s.end && !is_space(*s.p)) s.p++;
    n = size_t(s.p - start);
    return true;
}

}  // namespace

bool scan_int(Scanner& s, int32_t& out) {
    Decimal d;
    if (!take_decimal(s, d)) return false;
    out = int32_t(d.negative ? -d.saturated : d.saturated);
    return true;
}

bool scan_int16(Scanner& s, int16_t& out) {
    Decimal d;
    if (!take_decimal(s, d)) return false;
    out = int16_t(d.negative ? uint16_t(0u - d.low16) : d.low16);
    return true;
}

bool scan_hex(Scanner& s, uint32_t& out) {
    skip_space(s);
    const char* p = s.p;
    bool negative = take_sign(s, p);
    if (s.end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_value(p[2]) >= 0)
        p += 2;
    if (p == s.end || hex_value(*p) < 0) return false;
    uint32_t v = 0;
    for (; p < s.end && hex_value(*p) >= 0; p++) v = v << 4 | uint32_t(hex_value(*p));
    out = negative ? 0u - v : v;
    s.p = p;
    return true;
}

bool scan_char(Scanner& s, char c) {
    if (s.p == s.end || *s.p != c) return false;
    s.p++;
    return true;
}

bool scan_whole_token(Scanner& s, char* out, size_t size) {
    const char* start;
    size_t n;
    if (!take_token(s, start, n)) return false;
    bool fits = n < size;
    if (fits) std::memcpy(out, start, n);
    out[fits ? n : 0] = '\0';
    return fits;
}

bool scan_cut_token(Scanner& s, char* out, size_t size) {
    const char* start;
    size_t n;
    if (!take_token(s, start, n)) return false;
    n = utf8_fit(start, n, size - 1);
    std::memcpy(out, start, n);
    out[n] = '\0';
    return true;
}

}  // namespace w16
