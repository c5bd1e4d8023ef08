// text_scan.cpp: the scanf-like conversions of text_scan.h.
#include "text_scan.h"

static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool is_digit(char c) { return c >= '0' && c <= '9'; }
static int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static void skip_space(scanner& s) {
    while (s.p < s.end && is_space(*s.p)) s.p++;
}

// "%d": an optionally signed decimal, saturated to 32 bits.
bool scan_int(scanner& s, int32_t& out) {
    skip_space(s);
    const char* p = s.p;
    bool negative = p < s.end && *p == '-';
    if (p < s.end && (*p == '+' || *p == '-')) p++;
    if (p == s.end || !is_digit(*p)) return false;
    int64_t v = 0;
    for (; p < s.end && is_digit(*p); p++) {
        if (v <= INT32_MAX) v = v * 10 + (*p - '0');
    }
    if (v > INT32_MAX) v = INT32_MAX;
    out = int32_t(negative ? -v : v);
    s.p = p;
    return true;
}

// "%x": an optionally signed hexadecimal with an optional 0x; the value wraps in 32 bits,
// which keeps its low bits exact.
bool scan_hex(scanner& s, uint32_t& out) {
    skip_space(s);
    const char* p = s.p;
    bool negative = p < s.end && *p == '-';
    if (p < s.end && (*p == '+' || *p == '-')) p++;
    if (s.end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_value(p[2]) >= 0)
        p += 2;
    if (p == s.end || hex_value(*p) < 0) return false;
    uint32_t v = 0;
    for (; p < s.end && hex_value(*p) >= 0; p++) v = v << 4 | uint32_t(hex_value(*p));
    out = negative ? 0u - v : v;
    s.p = p;
    return true;
}

// A literal character of the format, with no white space before it.
bool scan_char(scanner& s, char c) {
    if (s.p == s.end || *s.p != c) return false;
    s.p++;
    return true;
}

bool scan_token(scanner& s, char* out, size_t size) {
    skip_space(s);
    size_t n = 0;
    bool fits = true;
    for (; s.p < s.end && !is_space(*s.p); s.p++) {
        if (n + 1 < size) out[n++] = *s.p;
        else fits = false;
    }
    out[fits ? n : 0] = '\0';
    return n > 0 && fits;
}
