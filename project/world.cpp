// SPDX-License-Identifier: MIT
// world.cpp: the world's extent, the start tile and its geographic position, and the texts
// of the status line.
//
// A tile is 50 km square; tile boundaries lie at whole multiples of 50 km from the origin.
// The start tile is the tile-sized square whose south-west corner is (x_sel, z_sel), on
// whole kilometres and inside the world.
#include "project.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int32_t x_sel = 0, z_sel = 0;

constexpr int32_t kTileKm = 50;
constexpr int32_t kMetresPerMinute = 1855;  // of latitude; of longitude at the equator
constexpr double kPi = 3.1415926;             // the constant the positions were always shown with

int16_t lower_edge(int16_t tiles) { return int16_t(-tiles / 2); }
int16_t upper_edge(int16_t tiles) { return int16_t(tiles / 2 + tiles % 2); }

static int32_t clamp_axis(int32_t metres, int16_t tiles) {
    int32_t km = metres / 1000;
    int32_t lo = lower_edge(tiles) * kTileKm, hi = (upper_edge(tiles) - 1) * kTileKm;
    if (km < lo) km = lo;
    if (km > hi) km = hi;
    return km * 1000;
}

void clamp_selection() {
    x_sel = clamp_axis(x_sel, width);
    z_sel = clamp_axis(z_sel, height);
}

// A minute of longitude shrinks with the cosine of the latitude; at and beyond the poles
// (no width left to divide by) the longitude stays that of the origin. Far north a large x
// gives more minutes than 16 bits hold: the result then stops at the end of the range.
void calc_latlong(int32_t x, int32_t z, int16_t& lat_out, int16_t& lon_out) {
    int16_t lat = int16_t(latitude + z / kMetresPerMinute);
    lat_out = lat;
    double phi = (std::abs(int32_t(lat)) / 60.0) / 180.0 * kPi;
    double k = kMetresPerMinute * std::cos(phi);
    lon_out = longitude;
    if (k > 0.001) {
        double lon = longitude + std::trunc(x / k);
        lon_out = lon > INT16_MAX ? INT16_MAX : lon < INT16_MIN ? INT16_MIN : int16_t(lon);
    }
}

static int16_t text_length(int n) { return int16_t(n < 0 ? 0 : n < kStatusSize ? n : kStatusSize - 1); }

int16_t position_text(char (&out)[kStatusSize], bool padded) {
    const char* format = padded ? "x = %ld Km, z = %ld Km             " : "x = %ld Km, z = %ld Km";
    return text_length(snprintf(out, sizeof out, format, long(x_sel / 1000), long(z_sel / 1000)));
}

// Degrees and minutes of longitude, then of latitude; only a value above 0 is east or north.
int16_t geographic_text(char (&out)[kStatusSize]) {
    int16_t lat, lon;
    calc_latlong(x_sel, z_sel, lat, lon);
    int alat = std::abs(int(lat)), alon = std::abs(int(lon));
    return text_length(snprintf(out, sizeof out, "%d %d %s, %d %d %s      ", alon / 60, alon % 60,
                                lon > 0 ? "E" : "W", alat / 60, alat % 60, lat > 0 ? "N" : "S"));
}
