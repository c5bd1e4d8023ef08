// SPDX-License-Identifier: MIT
// landscape.h: terrain for tests and benchmarks: hand-over files (a 128-byte header text ended
// by zero bytes, then signed 16-bit little-endian heights, row after row) and a generated
// landscape. Header-only and free of the test framework, so that benchmarks and throw-away
// programs of the bench scripts include it too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qt {

// A hand-over file with this header text (cut or zero-filled to 128 bytes) and samples.
inline std::string handover_file(const std::string& header, const std::vector<int16_t>& samples) {
    std::string bytes = header;
    bytes.resize(128, '\0');
    for (int16_t s : samples) {
        bytes += char(uint16_t(s) & 0xFF);
        bytes += char(uint16_t(s) >> 8);
    }
    return bytes;
}

// The same with the header "SIZE=n".
inline std::string handover_file(int n, const std::vector<int16_t>& samples) {
    return handover_file("SIZE=" + std::to_string(n), samples);
}

// An n x n terrain of sea, coasts, ground below sea level and mountains up to about 2300,
// from integer value noise; the same n always gives the same heights (the redraw reference
// pictures depend on them).
inline std::vector<int16_t> landscape(int n) {
    auto lattice = [](int x, int y) {
        uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        return int32_t(h >> 20);  // 0 .. 4095
    };
    std::vector<int16_t> heights;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Lattice points 8 samples apart, bilinear between them, plus a finer ripple.
            int x0 = i / 8, y0 = j / 8, fx = i % 8, fy = j % 8;
            int32_t top = lattice(x0, y0) * (8 - fx) + lattice(x0 + 1, y0) * fx;
            int32_t bottom = lattice(x0, y0 + 1) * (8 - fx) + lattice(x0 + 1, y0 + 1) * fx;
            int32_t v = (top * (8 - fy) + bottom * fy) / 64 + lattice(i, j) / 8 - 2300;
            heights.push_back(int16_t(v < 0 ? (v > -300 ? 0 : v / 50) : v));
        }
    return heights;
}

// Writes the landscape of n x n as a hand-over file; false when it cannot be written.
inline bool write_landscape(const std::string& path, int n) {
    std::string bytes = handover_file(n, landscape(n));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace qt
