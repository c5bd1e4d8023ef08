// SPDX-License-Identifier: MIT
// fuzz_text_scan: the layer's formatted reader (w16::Scanner) on arbitrary text. Byte 0 picks
// the token buffer's size (its low 6 bits: 1 to 64) and the rules (bit 6: a long token is cut
// rather than refused; bit 7: "%d" into 16 bits rather than 32), the next four a sequence of
// conversions (two bits each, repeated); the rest is the text. Every conversion must stay
// inside the text and consume nothing when it fails; a token is the run of non-blanks it
// consumed, whole when it fits, else refused (left empty) or cut where a UTF-8 character
// ends, and stays terminated inside its buffer (a NUL byte of the text is a character like
// any other, as for scanf); at the end of the text the buffer is left as it was.
#include "win16_host.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    size_t token_size = data[0] % 64 + 1;
    bool cut = data[0] & 0x40, narrow = data[0] & 0x80;
    uint32_t program = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                       uint32_t(data[4]) << 24;
    std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    w16::Scanner s(text);
    const char* begin = text.data();
    const char* end = begin + text.size();
    char token[65];
    int idle = 0;  // conversions in a row that consumed nothing
    for (int step = 0; idle < 16; step++) {
        const char* at = s.p;
        int32_t i;
        int16_t i16;
        uint32_t x;
        bool ok = false;
        switch (program >> (2 * (step % 16)) & 3) {
        case 0: ok = narrow ? w16::scan_int16(s, i16) : w16::scan_int(s, i); break;
        case 1: ok = w16::scan_hex(s, x); break;
        case 2: ok = w16::scan_char(s, ','); break;
        case 3: {
            std::memset(token, 'x', sizeof token);
            ok = cut ? w16::scan_cut_token(s, token, token_size) : w16::scan_whole_token(s, token, token_size);
            const char* start = at;
            while (start < s.p && (*start == ' ' || (*start >= '\t' && *start <= '\r'))) start++;
            size_t n = size_t(s.p - start);  // the run of non-blanks consumed
            if (token[token_size] != 'x') std::abort();
            if (n == 0) {  // the end of the text: nothing consumed, nothing written
                if (ok || s.p != end || token[0] != 'x') std::abort();
                break;
            }
            size_t len = n < token_size ? n : cut ? w16::utf8_fit(start, n, token_size - 1) : 0;
            if (ok != (n < token_size || cut) || len >= token_size || std::memcmp(token, start, len) != 0 ||
                token[len])
                std::abort();
            break;
        }
        }
        if (s.p < at || s.p > end || s.end != end) std::abort();
        if (ok && s.p == at) std::abort();
        idle = s.p == at ? idle + 1 : 0;
    }
    return 0;
}
