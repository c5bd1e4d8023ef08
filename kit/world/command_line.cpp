// SPDX-License-Identifier: MIT
// command_line.cpp: the world editor's arguments, as the Project Manager passes them:
// "X Z LONGITUDE LATITUDE", the start tile's west and south edges in metres (32-bit) and the
// world origin in signed minutes (16-bit), each a plain decimal number.
#include "world.h"

#include <climits>

const char kWorldUsage[] =
    "usage: world X Z LONGITUDE LATITUDE\n"
    "  X, Z                 west and south edges of the start tile, metres from the origin\n"
    "  LONGITUDE, LATITUDE  the world origin in minutes, negative west and south\n"
    "Writes one 50 km tile of terrain to the viewer's hand-over file and tells the viewer.\n";

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One token at *p: an optional '-' and 1 to 10 digits, within lo .. hi. Moves *p past it.
bool parse_number(const char** p, long long lo, long long hi, long long* out) {
    const char* s = *p;
    bool negative = *s == '-';
    if (negative) ++s;
    long long v = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (++digits > 10) return false;
        v = v * 10 + (*s - '0');
    }
    if (digits == 0 || (*s && !is_blank(*s))) return false;
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    *p = s;
    *out = v;
    return true;
}

}  // namespace

bool parse_world_args(const char* cmdline, WorldArgs* out) {
    static constexpr long long limits[4][2] = {
        {INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX}, {INT16_MIN, INT16_MAX}, {INT16_MIN, INT16_MAX}};
    long long v[4];
    const char* p = cmdline;
    for (int k = 0; k < 4; ++k) {
        while (is_blank(*p)) ++p;
        if (!parse_number(&p, limits[k][0], limits[k][1], &v[k])) return false;
    }
    while (is_blank(*p)) ++p;
    if (*p) return false;
    out->x = int32_t(v[0]);
    out->z = int32_t(v[1]);
    out->longitude = int16_t(v[2]);
    out->latitude = int16_t(v[3]);
    return true;
}
