// text_scan.h: formatted reading of the viewer's text files, after the C library's scanf
// rules: every conversion but a literal character skips white space first (CR too, so CR LF
// and LF files read alike), and a conversion that finds nothing of its kind consumes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct scanner {
    const char* p;
    const char* end;
    explicit scanner(const std::string& text) : p(text.data()), end(text.data() + text.size()) {}
};

// "%d": an optionally signed decimal, saturated to 32 bits.
bool scan_int(scanner& s, int32_t& out);
// "%x": an optionally signed hexadecimal with an optional 0x; the value wraps in 32 bits,
// which keeps its low bits exact.
bool scan_hex(scanner& s, uint32_t& out);
// A literal character of the format, with no white space before it.
bool scan_char(scanner& s, char c);
// "%s" into a buffer of `size` bytes: the next token of non-blank characters, consumed whole.
// False at the end of the text and for a token too long for the buffer (out is then empty).
bool scan_token(scanner& s, char* out, size_t size);
