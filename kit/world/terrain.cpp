// SPDX-License-Identifier: MIT
// terrain.cpp: the generated landscape of the world editor stand-in.
//
// The height is a pure function of the world position and the seed, so tiles fit edge to
// edge and a place looks the same whichever tile it is seen from. It is built from value
// noise: pseudo-random values on a square lattice, hashed from the lattice point, blended
// with a smooth step between the four points around a position. Everything is integer
// arithmetic with fractions in units of 1/65536 (kOne), so every host computes the same
// heights bit for bit.
//
//   continent  seven layers of noise, 96 km down to 1.5 km, each about 0.6 of the weight of
//              the one before; below kSeaLevel it is sea (height exactly 0), above it land rising
//              gently from the coast (up to kLowlandRise metres)
//   mountains  ridges (where a 14 km noise crosses zero) in regions chosen by a 150 km
//              noise, fading out towards the coast, up to kMountainRise metres on top
#include "world.h"

namespace {

constexpr int64_t kOne = 65536;
constexpr int64_t kSeaLevel = -kOne / 20;   // continent value of the coast line
constexpr int64_t kLowlandRise = 1400;     // metres of land per kOne of continent above sea
constexpr int64_t kMountainRise = 2000;    // metres of the highest ridges
constexpr int64_t kMountainBase = kOne / 6; // region noise above which mountains begin

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// The value of lattice point (ix, iz) of one layer: -kOne .. kOne - 1.
int64_t lattice(int64_t ix, int64_t iz, uint32_t layer) {
    uint32_t h = mix(layer ^ mix(uint32_t(ix) * 0x9E3779B1u ^ mix(uint32_t(iz) + 0x7F4A7C15u)));
    return int64_t(h >> 15) - kOne;
}

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return a % b < 0 ? q - 1 : q;
}

// Smooth step 3t^2 - 2t^3 for t in 0 .. kOne.
int64_t fade(int64_t t) { return t * t * (3 * kOne - 2 * t) / (kOne * kOne); }

// One layer of value noise with lattice spacing `spacing` metres: -kOne .. kOne.
int64_t value_noise(int64_t x, int64_t z, int64_t spacing, uint32_t layer) {
    int64_t ix = floor_div(x, spacing), iz = floor_div(z, spacing);
    int64_t fx = fade((x - ix * spacing) * kOne / spacing);
    int64_t fz = fade((z - iz * spacing) * kOne / spacing);
    int64_t sw = lattice(ix, iz, layer), se = lattice(ix + 1, iz, layer);
    int64_t nw = lattice(ix, iz + 1, layer), ne = lattice(ix + 1, iz + 1, layer);
    int64_t south = sw + (se - sw) * fx / kOne;
    int64_t north = nw + (ne - nw) * fx / kOne;
    return south + (north - south) * fz / kOne;
}

uint32_t layer_seed(uint32_t seed, uint32_t layer) { return mix(seed + layer * 0x632BE5ABu); }

int64_t continent(int64_t x, int64_t z, uint32_t seed) {
    static constexpr int64_t weight[7] = {100, 60, 36, 22, 13, 8, 5};
    int64_t sum = 0, weights = 0, spacing = 96000;
    for (uint32_t k = 0; k < 7; ++k, spacing /= 2) {
        sum += weight[k] * value_noise(x, z, spacing, layer_seed(seed, k));
        weights += weight[k];
    }
    return sum / weights;
}

int64_t clamp_one(int64_t v) { return v < 0 ? 0 : v > kOne ? kOne : v; }

}  // namespace

uint32_t terrain_seed(int16_t latitude, int16_t longitude) {
    return mix(uint32_t(uint16_t(latitude)) << 16 | uint16_t(longitude)) ^ 0x51A7E5EDu;
}

int16_t land_height(int64_t x, int64_t z, uint32_t seed) {
    int64_t above_sea = continent(x, z, seed) - kSeaLevel;
    if (above_sea <= 0) return 0;

    int64_t region = clamp_one((value_noise(x, z, 150000, layer_seed(seed, 100)) - kMountainBase) * 3);
    int64_t crest = (2 * value_noise(x, z, 14000, layer_seed(seed, 101)) +
                     value_noise(x, z, 7000, layer_seed(seed, 102))) / 3;
    int64_t ridge = kOne - (crest < 0 ? -crest : crest);
    ridge = ridge * ridge / kOne;
    int64_t inland = clamp_one(above_sea * 5);  // full mountains from 0.2 above the coast

    int64_t height = above_sea * kLowlandRise / kOne +
                     region * ridge / kOne * inland / kOne * kMountainRise / kOne;
    return int16_t(height < 1 ? 1 : height);
}

void generate_tile(int32_t x0, int32_t z0, uint32_t seed, int spacing, int16_t* out) {
    const int n = tile_samples(spacing);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int64_t metres = land_height(int64_t(x0) + int64_t(spacing) * i, int64_t(z0) + int64_t(spacing) * j, seed);
            // In the viewer's units, 500 between neighbours; halves rounded away from zero.
            out[j * n + i] = int16_t((metres * 1000 / spacing + 1) / 2);
        }
}
