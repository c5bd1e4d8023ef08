// SPDX-License-Identifier: MIT
// ground_terrain.cpp: the terrain model and its hand-over file.
//
// The hand-over file, little-endian:
//   0    128 bytes   header text: "SIZE=" and n in decimal, ended by a zero byte
//   128  2 * n * n   samples, signed 16-bit heights, row after row (column i, row j is
//                    sample j * n + i); samples a short file does not supply stay 0
// Bytes beyond the samples are ignored. The whole grid is one block of at most 64 KB with a
// 16-bit sample count, so n lies in 1 .. 181.
//
// The world editor may rewrite the file in place while it is loaded. The file is read as one
// state of it (read_placed_file reads until two reads agree), so a load never splices one
// terrain to another: it shows the old terrain, the new one, or the new one as the writer had
// it so far, a file shorter than its header promises whose missing samples are sea level.
// The writer's notice, sent when it is done, brings the reload that shows all of it.
#include "ground.h"
#include "landeye.h"

#include "win16_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int16_t grid_width = 0, grid_depth = 0, min_height = 0, max_height = 15, redraw_needed = 1;
point3 view_offset = {0, -5000, 10000};
angles3 view_angles = {0, 0, 0};

static int16_t* heights = nullptr;  // grid_width * grid_depth samples, row-major

constexpr size_t kHeaderSize = 128;
constexpr int16_t kMaxSide = 181;

// n from the header: the decimal number after the first "SIZE=" of the text, which ends at
// its zero byte or at the end of the header, read as a 32-bit integer of which n is the low
// 16 bits (65553 is 17). 0 when there is no such number or n lies outside 1 .. kMaxSide.
static int16_t header_size(const unsigned char* header) {
    size_t len = 0;
    while (len < kHeaderSize && header[len]) len++;
    static const char key[] = "SIZE=";
    const size_t key_len = sizeof key - 1;
    size_t at = 0;
    while (at + key_len <= len && memcmp(header + at, key, key_len) != 0) at++;
    if (at + key_len > len) return 0;
    size_t p = at + key_len;
    while (p < len && (header[p] == ' ' || (header[p] >= '\t' && header[p] <= '\r'))) p++;
    bool negative = false;
    if (p < len && (header[p] == '+' || header[p] == '-')) negative = header[p++] == '-';
    uint16_t n = 0;  // the number modulo 65536, however many digits it has
    size_t digits = 0;
    for (; p < len && header[p] >= '0' && header[p] <= '9'; p++, digits++) n = uint16_t(n * 10u + (header[p] - '0'));
    if (negative) n = uint16_t(0u - n);
    if (!digits || n < 1 || n > kMaxSide) return 0;
    return int16_t(n);
}

static void clear_terrain() {
    min_height = 0;
    max_height = 15;
    if (heights) {
        for (int32_t k = 0; k < int32_t(grid_width) * grid_depth; k++) heights[k] = 0;
    }
}

// Gives the grid the size width x depth and clears it. A block of another size replaces the
// old one; when it cannot be had the program is stopped and the grid is left empty (0 x 0,
// no block), so nothing reads or writes the missing block. False in that case.
static bool set_terrain_size(int16_t width, int16_t depth) {
    bool ok = true;
    if (width != grid_width || depth != grid_depth) {
        free(heights);
        heights = static_cast<int16_t*>(calloc(size_t(width) * size_t(depth), sizeof *heights));
        if (heights) {
            grid_width = width;
            grid_depth = depth;
        } else {
            grid_width = grid_depth = 0;
            stop("No memory for terrain data");
            ok = false;
        }
    }
    clear_terrain();
    redraw_needed = 1;
    return ok;
}

// The height range (never above 0 below, never under 15 above) and the placement of the grid
// in front of the eye: half a grid above its highest point, one grid side away. The view
// angles are left as the user turned them.
static void measure_terrain() {
    for (int16_t j = 0; j < grid_depth; j++) {
        for (int16_t i = 0; i < grid_width; i++) {
            int16_t h = heights[int32_t(j) * grid_width + i];
            if (h < min_height)
                min_height = h;
            else if (h > max_height)
                max_height = h;
        }
    }
    if (max_height < 15) max_height = 15;
    view_offset.z = int32_t(grid_width) * kGridSpacing;
    view_offset.y = -(max_height + view_offset.z / 2);
}

// The file lies where other users may write too (TMP is often /tmp): one that is not a
// regular file of ours there, or a symbolic link, is passed over like a missing one, and said
// so on standard error.
int16_t load_terrain(const char* path) {
    std::string file, why;
    if (!w16::read_placed_file(path, kHeaderSize + 2 * size_t(kMaxSide) * kMaxSide, file, &why)) {
        if (!why.empty()) std::fprintf(stderr, "landeye: terrain passed over: %s\n", why.c_str());
        return 0;
    }
    if (file.size() < kHeaderSize) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    int16_t n = header_size(bytes);
    if (n == 0) return 0;
    if (!set_terrain_size(n, n)) return 0;
    w16::LeReader samples(bytes + kHeaderSize, file.size() - kHeaderSize);
    for (int32_t k = 0; k < int32_t(n) * n; k++) {
        int16_t h = samples.i16();
        if (!samples.ok()) break;
        heights[k] = h;
    }
    measure_terrain();
    return 1;
}

int16_t terrain_height(int16_t i, int16_t j) {
    if (i < 0 || i >= grid_width || j < 0 || j >= grid_depth) return 0;
    return heights[int32_t(j) * grid_width + i];
}
