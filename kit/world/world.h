// world.h: the kit's world editor, in the parts that open no window.
//
// Map of the folder:
//   terrain.cpp       the generated landscape: height at a world position, one tile of samples
//   elevation.cpp     a tile cut from the project's elevation rasters (GDAL)
//   handover.cpp      where the hand-over file lies, and writing it atomically (through the
//                     layer's file writer, the one part here that links the layer)
//   command_line.cpp  the editor's four arguments
//   world.cpp         the program: arguments, terrain, hand-over file, load notice
//
// Units: world positions are metres from the world origin, x east and z north; heights are
// metres above sea level; geographic angles are signed minutes (positive north and east).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- terrain -----------------------------------------------------------------------------

constexpr int kTileSamples = 101;     // samples along each side of a tile, edges included
constexpr int kSampleSpacing = 500;   // metres between neighbouring samples: 100 x 500 = 50 km
constexpr int kTileSampleCount = kTileSamples * kTileSamples;

// The seed of a world: every origin gives its own landscape.
uint32_t terrain_seed(int16_t latitude, int16_t longitude);

// Height at world position (x, z): exactly 0 at sea, 1 and above on land, at most 3470.
int16_t land_height(int64_t x, int64_t z, uint32_t seed);

// One tile whose south-west sample lies at (x0, z0): out[j * kTileSamples + i] is the height
// at (x0 + kSampleSpacing * i, z0 + kSampleSpacing * j); row 0 is the south edge.
void generate_tile(int32_t x0, int32_t z0, uint32_t seed, int16_t* out);

// ---- elevation data ----------------------------------------------------------------------

struct WorldArgs;

// Latitude and longitude in degrees of world position (x, z) metres from an origin given in
// minutes, by the Project Manager's model in double precision without cutting to whole
// minutes; the longitude is brought into -180 .. 180. False beyond the poles.
bool sample_position(double x, double z, int16_t longitude, int16_t latitude, double* lat, double* lon);

// Registers the raster formats read (SRTM .hgt, GeoTIFF, ASCII grid, USGS DEM, DTED, VRT)
// and quiets the library's own messages. Once per process, before elevation_tile.
void start_elevation_library();

// The elevation rasters of a project: the regular files of the project directory and of its
// "dem/" subdirectory whose names end in .hgt, .tif, .tiff, .asc, .dem, .dt0, .dt1, .dt2 or
// .vrt in any case, each directory's by name. project_dir is empty for the working directory.
std::vector<std::string> elevation_files(const char* project_dir);

// The tile of args cut from the files: out[j * kTileSamples + i] as generate_tile places it,
// the bilinear mean of each sample's four pixel centres in metres, rounded; where files
// overlap the finest wins; voids take the nearest valid pixel; samples no file covers are 0.
// Files that cannot be used are passed over with a line on standard error. Returns how many
// samples some file covered, or -1 with *error set when a file could not be read.
int elevation_tile(const std::vector<std::string>& files, const WorldArgs& args, int16_t* out,
                   std::string* error);

// ---- hand-over file ----------------------------------------------------------------------

constexpr size_t PATH_SIZE = 1024;    // host path buffers
constexpr int kHandoverHeader = 128;  // bytes of text header before the samples
extern const char kHandoverName[];    // "~LANDEYE.TMP"

// The path at which the viewer looks for the hand-over file: "$TMP/~LANDEYE.TMP" when TMP is
// set, else the project directory named in ./project.dat followed directly by the name (that
// directory ends in '/'), else the name alone. False when the path does not fit.
bool handover_path(char* out, size_t size);

// The project directory named by the one token of ./project.dat (empty when there is no such
// file or token). False when it does not fit.
bool project_directory(char* dir, size_t size);

// True when path is held by another user's file, link, FIFO or directory, which this user
// may not be able to replace; *owner is then that user's name (or number).
bool held_by_other_user(const char* path, char* owner, size_t size);

// Writes n x n heights (row by row) as a hand-over file at path, replacing what is there
// without ever leaving a partial file (w16::replace_file). Returns 0, or the errno of the step
// that failed.
int write_handover(const char* path, const int16_t* heights, int n);

// ---- command line ------------------------------------------------------------------------

struct WorldArgs {
    int32_t x, z;                  // west and south edges of the start tile, metres
    int16_t longitude, latitude;   // world origin, minutes
};

// Reads the four blank-separated decimal arguments "X Z LONGITUDE LATITUDE". False unless
// there are exactly four, each an optionally negative decimal number within its range.
bool parse_world_args(const char* cmdline, WorldArgs* out);

extern const char kWorldUsage[];
