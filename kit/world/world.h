// world.h: the kit's world editor stand-in, in the parts that need no platform layer.
//
// Map of the folder:
//   terrain.cpp       the generated landscape: height at a world position, one tile of samples
//   handover.cpp      where the hand-over file lies, and writing it in place atomically
//   command_line.cpp  the editor's four arguments
//   world.cpp         the program: arguments, terrain, hand-over file, load notice
//
// Units: world positions are metres from the world origin, x east and z north; heights are
// metres above sea level; geographic angles are signed minutes (positive north and east).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- terrain -----------------------------------------------------------------------------

constexpr int TILE_SAMPLES = 101;     // samples along each side of a tile, edges included
constexpr int SAMPLE_SPACING = 500;   // metres between neighbouring samples: 100 x 500 = 50 km

// The seed of a world: every origin gives its own landscape.
uint32_t terrain_seed(int16_t latitude, int16_t longitude);

// Height at world position (x, z): exactly 0 at sea, 1 and above on land, at most 3470.
int16_t land_height(int64_t x, int64_t z, uint32_t seed);

// One tile whose south-west sample lies at (x0, z0): out[j * TILE_SAMPLES + i] is the height
// at (x0 + SAMPLE_SPACING * i, z0 + SAMPLE_SPACING * j); row 0 is the south edge.
void generate_tile(int32_t x0, int32_t z0, uint32_t seed, int16_t* out);

// ---- hand-over file ----------------------------------------------------------------------

constexpr size_t PATH_SIZE = 1024;    // host path buffers
constexpr int HANDOVER_HEADER = 128;  // bytes of text header before the samples
extern const char HANDOVER_NAME[];    // "~LANDEYE.TMP"

// The path at which the viewer looks for the hand-over file: "$TMP/~LANDEYE.TMP" when TMP is
// set, else the project directory named in ./project.dat followed directly by the name (that
// directory ends in '/'), else the name alone. False when the path does not fit.
bool handover_path(char* out, size_t size);

// Writes n x n heights (row by row) as a hand-over file at path, replacing what is there
// without ever leaving a partial file. Returns 0, or the errno of the step that failed.
int write_handover(const char* path, const int16_t* heights, int n);

// Replaces the file at path by size bytes: a fresh file of a random name in the same
// directory, flushed to disk, then renamed over path. A symbolic link at path is replaced,
// never followed. Returns 0, or the errno of the step that failed (nothing is left behind).
int replace_file(const char* path, const uint8_t* data, size_t size);

// ---- command line ------------------------------------------------------------------------

struct WorldArgs {
    int32_t x, z;                  // west and south edges of the start tile, metres
    int16_t longitude, latitude;   // world origin, minutes
};

// Reads the four blank-separated decimal arguments "X Z LONGITUDE LATITUDE". False unless
// there are exactly four, each an optionally negative decimal number within its range.
bool parse_world_args(const char* cmdline, WorldArgs* out);

extern const char WORLD_USAGE[];
