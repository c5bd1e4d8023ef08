// ground_colours.cpp: the colour file.
//
// A colour file is text: a decimal count N, then N records "INDEX R,G,B", the index decimal
// and the colours hexadecimal, no white space before a comma; any white space, line ends
// included, separates the rest. Record r (counting from 0 in file order) is the colour of
// colour_table entry r, whatever its index says; only the low 8 bits of a colour count.
#include "ground.h"

#include "host_file.h"

#include <cstdint>

colour_entry colour_table[256];

constexpr size_t TEXT_LIMIT = 64 * 1024;  // far beyond any text file of this kit

// Formatted reading after the C library's scanf rules: a number conversion skips white space
// first (CR too, so CR LF and LF files read alike) and consumes nothing when no number
// follows.
struct scanner {
    const char* p;
    const char* end;
};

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
static bool scan_int(scanner& s, int32_t& out) {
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
static bool scan_hex(scanner& s, uint32_t& out) {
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
static bool scan_char(scanner& s, char c) {
    if (s.p == s.end || *s.p != c) return false;
    s.p++;
    return true;
}

// Reads a colour file into colour_table: 1 when it was read, 0 when it cannot be opened or
// does not start with a count (the table is then untouched). At most 256 records are taken;
// a record that cannot be read ends the reading, the entries after it keep their colours.
// A record's index between 0 and 255 is entered in cols, the colour translation, as itself.
int16_t read_colour_file(const char* path) {
    std::string text;
    if (!read_host_file(path, TEXT_LIMIT, text)) return 0;
    scanner s = {text.data(), text.data() + text.size()};
    int32_t count;
    if (!scan_int(s, count)) return 0;
    if (count > 256) count = 256;
    for (int32_t r = 0; r < count; r++) {
        int32_t index;
        uint32_t red, green, blue;
        if (!scan_int(s, index) || !scan_hex(s, red) || !scan_char(s, ',') ||
            !scan_hex(s, green) || !scan_char(s, ',') || !scan_hex(s, blue))
            break;
        colour_table[r] = {uint8_t(red), uint8_t(green), uint8_t(blue), 0};
        if (index >= 0 && index <= 255) cols[index] = int16_t(index);
    }
    return 1;
}
