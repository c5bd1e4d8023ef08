// SPDX-License-Identifier: MIT
// fuzz_bus: the bus's datagram decoder on arbitrary bytes, as they arrive from the socket
// (at most one byte more than the largest datagram is read). An accepted datagram must be
// exactly its header and its text, and the text 1 to 256 bytes without a NUL.
#include "core.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    WPARAM wp = 0;
    LPARAM lp = 0;
    if (!w16::bus_decode(data, size, &text, &wp, &lp)) return 0;
    if (text.empty() || text.size() > 256 || size != 14 + text.size() ||
        text.find('\0') != std::string::npos || std::memcmp(data + 14, text.data(), text.size()) != 0 ||
        wp != WPARAM(data[6] | data[7] << 8))
        std::abort();
    return 0;
}
