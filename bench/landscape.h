// landscape.h: the benchmarks' terrain, a deterministic generated landscape of sea, coast and
// mountains, written as a hand-over file (128-byte "SIZE=n" header, then n * n little-endian
// 16-bit heights, row after row).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// A value in [0, 1) for each lattice point, from an integer hash.
inline double lattice(int x, int y) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Value noise: the lattice smoothly interpolated, four octaves summed; about [0, 1).
inline double noise(double x, double y) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        double fx = x - x0, fy = y - y0;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        double top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
        double bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
        sum += amplitude * (top + (bottom - top) * fy);
        x *= 2;
        y *= 2;
        amplitude /= 2;
    }
    return sum / 0.9375;
}

// Heights of an n x n grid: a little under half of it sea (height 0), coasts, and mountains
// up to about 3000, the same at any size since the noise is sampled across the whole grid.
inline std::string landscape_file(int n) {
    std::string bytes(128, '\0');
    std::string header = "SIZE=" + std::to_string(n);
    bytes.replace(0, header.size(), header);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double v = noise(4.0 * i / n, 4.0 * j / n);
            int h = v < 0.45 ? 0 : int((v - 0.45) * 6000);
            bytes += char(h & 0xFF);
            bytes += char(h >> 8 & 0xFF);
        }
    return bytes;
}

inline bool write_landscape(const std::string& path, int n) {
    std::string bytes = landscape_file(n);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace bench
