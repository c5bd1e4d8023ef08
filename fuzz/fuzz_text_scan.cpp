// fuzz_text_scan: the viewer's formatted reader on arbitrary text. The first byte picks the
// token buffer's size (1 to 64), the next four a sequence of conversions (two bits each,
// repeated); the rest is the text. Every conversion must stay inside the text, consume
// nothing when it fails, and leave a token terminated inside its buffer (a NUL byte of the
// text is a character like any other, as for scanf).
#include "text_scan.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    size_t token_size = data[0] % 64 + 1;
    uint32_t program = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                       uint32_t(data[4]) << 24;
    std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    scanner s(text);
    const char* begin = text.data();
    const char* end = begin + text.size();
    char token[65];
    int idle = 0;  // conversions in a row that consumed nothing
    for (int step = 0; idle < 16; step++) {
        const char* at = s.p;
        int32_t i;
        uint32_t x;
        bool ok = false;
        switch (program >> (2 * (step % 16)) & 3) {
        case 0: ok = scan_int(s, i); break;
        case 1: ok = scan_hex(s, x); break;
        case 2: ok = scan_char(s, ','); break;
        case 3:
            std::memset(token, 'x', sizeof token);
            ok = scan_token(s, token, token_size);
            if (!std::memchr(token, '\0', token_size) || token[token_size] != 'x') std::abort();
            if (ok) {  // the token is the run of non-blanks consumed, whole
                const char* start = at;
                while (start < s.p && (*start == ' ' || (*start >= '\t' && *start <= '\r'))) start++;
                size_t n = size_t(s.p - start);
                if (n == 0 || n >= token_size || std::memcmp(token, start, n) != 0 || token[n]) std::abort();
            }
            break;
        }
        if (s.p < at || s.p > end || s.end != end) std::abort();
        if (ok && s.p == at) std::abort();
        idle = s.p == at ? idle + 1 : 0;
    }
    return 0;
}
