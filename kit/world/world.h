// SPDX-License-Identifier: MIT
// world.h: the kit's world editor, in the parts that open no window.
//
// Map of the folder:
//   terrain.cpp       the generated landscape: height at a world position, one tile of samples
//   settings.cpp      the project's world.ini: how far apart the samples of a tile lie
//   elevation.cpp     a tile cut from the project's elevation rasters (GDAL)
//   raster_files.cpp  which rasters a project has, and which files the library may read
//   void_fill.cpp     voids of a raster filled from their rim
//   reader.cpp        the data read in a forked reader, handed back through a pipe, watched
//   sandbox.cpp       the reader's confinement: Landlock, a system-call filter, a memory cap
//   hint.cpp          the message box about missing data, once per project and set of names
//   handover.cpp      where the hand-over file lies, and writing it atomically (through the
//                     layer's file writer, the one part here that links the layer)
//   command_line.cpp  the editor's four arguments
//   world.cpp         the program: arguments, terrain, hand-over file, load notice
//
// Units: world positions are metres from the world origin, x east and z north; heights are
// metres above sea level until a tile is made, then the viewer's units, in which neighbouring
// samples lie 500 apart (metres times 500 / spacing); geographic angles are signed minutes
// (positive north and east).
#pragma once

#include <gdal.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- terrain -----------------------------------------------------------------------------

constexpr int kTileMetres = 50000;     // the side of a tile
constexpr int kDefaultSpacing = 1000;  // metres between neighbouring samples without world.ini
constexpr int kMaxTileSamples = 181;   // the viewer's grid holds at most 181 x 181

// Samples along each side of a tile whose samples lie `spacing` metres apart, edges included.
constexpr int tile_samples(int spacing) { return kTileMetres / spacing + 1; }

// True for a spacing a tile may have: whole metres dividing the tile's side into at most
// kMaxTileSamples - 1 steps.
constexpr bool is_tile_spacing(long spacing) {
    return spacing > 0 && spacing <= kTileMetres && kTileMetres % spacing == 0 &&
           kTileMetres / spacing + 1 <= kMaxTileSamples;
}

// The seed of a world: every origin gives its own landscape.
uint32_t terrain_seed(int16_t latitude, int16_t longitude);

// Height in metres at world position (x, z): exactly 0 at sea, 1 and above on land, at most
// 3470.
int16_t land_height(int64_t x, int64_t z, uint32_t seed);

// One tile whose south-west sample lies at (x0, z0), n = tile_samples(spacing) a side:
// out[j * n + i] is the height at (x0 + spacing * i, z0 + spacing * j) in the viewer's units;
// row 0 is the south edge.
void generate_tile(int32_t x0, int32_t z0, uint32_t seed, int spacing, int16_t* out);

// ---- settings ----------------------------------------------------------------------------

// Reads the sample spacing from "world.ini" in project_dir (empty for the working
// directory): lines "key = value", '#' to the end of a line a comment, key "spacing".
// kDefaultSpacing without the file or the key. False with *error set (naming the file, the
// line and what is allowed) when the file cannot be used.
bool read_spacing(const char* project_dir, int* spacing, std::string* error);

// ---- elevation data ----------------------------------------------------------------------

struct WorldArgs;

// Latitude and longitude in degrees of world position (x, z) metres from an origin given in
// minutes, by the Project Manager's model in double precision without cutting to whole
// minutes; the longitude is brought into -180 .. 180. False beyond the poles.
bool sample_position(double x, double z, int16_t longitude, int16_t latitude, double* lat, double* lon);

// Registers the raster formats read (SRTM .hgt, GeoTIFF, ASCII grid, USGS DEM, DTED, VRT),
// turns the library's network access and its own side files off, and quiets its messages.
// Once per process, before elevation_tile.
void start_elevation_library();

// The formats read, as the editor's lines name them.
extern const char kFormatsRead[];

// True for names ending in .hgt (also N47E011.SRTMGL1.hgt), .hgt.gz, .tif, .tiff, .tif.gz, .asc, .dem, .dt0,
// .dt1, .dt2 or .vrt, in any case.
bool is_raster_name(const char* name);

// The elevation rasters of a project: the files of the project directory and of every folder
// below its "dem" folder (in any case, up to 8 levels deep, each folder once) whose names are
// raster names, and the raster members of the .zip archives there as
// "/vsizip/{archive}/member"; a gzipped raster (.hgt.gz, .tif.gz) as "/vsigzip/path"; each
// folder's by name. A .zip that is no zip archive is passed over with a line saying what it is. project_dir is empty for the working
// directory.
std::vector<std::string> elevation_files(const char* project_dir);

// The number of entries the zip archive open at fd declares at the end of its central
// directory (the library lists no more than that), or -1 when that record cannot be found
// (then the library finds no archive there either). Reads at most the last 64 KiB and 22
// bytes, and the 56 of a zip64 end record.
long long zip_entries(int fd);

// The project directory with links resolved ("" when it does not exist): the root inside
// which rasters may read.
std::string project_root(const char* project_dir);

// Why the library may not open the raster `name` (empty when it may): it and every file it
// would read (its side files, the sources of a .vrt) must be regular files inside root, never
// a /vsi path but the archives elevation_files names, never a raw band. When siblings is
// given it gets the names of the side files the library is to know of.
std::string raster_refusal(const std::string& name, const std::string& root, std::vector<std::string>* siblings);

// Opens the raster `name` with the driver its name stands for and no other (a .tif only as a
// GeoTIFF, whatever its bytes claim to be), knowing of the side files `siblings` alone. Null,
// with *why set ("is not a GeoTIFF", naming the library's reason), when that driver cannot.
GDALDatasetH open_as_named(const std::string& name, char** siblings, std::string* why);

// Why a dataset's pixels are not read (empty when they may be): a band stores them in blocks
// of more than 64 MiB, which the library would have to hold whole.
std::string block_refusal(GDALDatasetH ds);

// Forgets the folders listed for side files (each is listed once, when first needed, until
// this is called): elevation_files and elevation_tile call it as they begin.
void forget_listings();

// For tests of the sandbox alone: from now on raster_refusal refuses nothing in this process
// (and the readers it forks), so that only the sandbox stands between a hostile file and what
// it names. The editor never calls it.
void turn_off_raster_checks_for_tests();

// Why a file is left out when a resource ran short (err is EMFILE, ENFILE or ENOMEM): it
// "cannot be opened now (Too many open files)".
std::string resource_refusal(int err);

// The fill of a raster's voids: a grid over its pixels c0.., r0.., each grid pixel standing
// for step_x x step_y of them, with every void filled from the valid pixels on its rim.
struct VoidFill {
    std::vector<float> grid;  // metres; empty when there was no valid pixel to fill from
    int w = 0, h = 0, c0 = 0, r0 = 0;
    double step_x = 1, step_y = 1;
    // The filled height at the raster's pixel (c, r): bilinear in the grid; NaN when empty.
    float at(int c, int r) const;
};
constexpr long kFillPixels = 1 << 20;  // the largest grid filled at once (4 MB)

// Fills the voids (NaN) of a w x h grid that stands for the raster pixels described above.
VoidFill fill_voids(std::vector<float> grid, int w, int h, int c0, int r0, double step_x, double step_y);

struct TileCounts {
    int covered = 0;   // samples that got a height from the data
    int in_voids = 0;  // samples whose pixels held voids (filled from around them)
    int outside = 0;   // samples outside every raster: sea (0)
    std::vector<std::string> missing;  // the SRTM tiles that hold them (N46E011), by name
};

// The tile of args cut from the files, samples `spacing` metres apart: out[j * n + i] as
// generate_tile places it, the bilinear mean of each sample's four pixel centres in metres,
// in the viewer's units, rounded; each sample comes from the finest raster with valid pixels
// there; voids no raster holds are filled from their rim in the finest raster that has them;
// samples no file covers (a mosaic's holes too) are 0. Files that cannot be used, or would
// read what raster_refusal refuses, are passed over with a line on standard error; when the
// data covers samples, a line names each file that covers part of the tile and how many
// samples it supplied, and one each SRTM tile missing. Returns counts->covered,
// or -1 with *error set when a file could not be read.
int elevation_tile(const std::vector<std::string>& files, const std::string& root, const WorldArgs& args,
                   int spacing, int16_t* out, TileCounts* counts, std::string* error);

// ---- the reader ----------------------------------------------------------------------------

constexpr unsigned long kReaderBytes = 512UL << 20;  // the reader's address space at most

// Confines the calling process, for good, to reading the elevation data of the project
// directory root (resolved): see sandbox.cpp. *landlock_abi gets the kernel's Landlock ABI, 0
// where it has none (then the other restrictions hold alone). False, with *error set, when a
// restriction the kernel offers could not be made.
bool confine_reader(const std::string& root, int* landlock_abi, std::string* error);

// How the reader ended.
enum class ReaderEnd { Read, Watch, Memory, Signal, Failed };

struct ReaderResult {
    ReaderEnd end = ReaderEnd::Failed;
    int covered = 0;    // as elevation_tile returns it; -1 when a file could not be read
    TileCounts counts;
    std::string error;  // why a file could not be read, or why the reader failed
    int signal = 0;     // the signal that ended it
};

// The tile of args cut from the elevation data of project_dir (empty for the working
// directory) by a reader process that confines itself before it lists or opens anything of
// the project; its lines go to standard error. Where no file covers a sample it is 0, and
// where the project has no rasters covered is 0. A reader that has not ended `limit` after the
// call is killed. out (n x n for the spacing) is written only when the tile was read.
ReaderResult read_elevation(const char* project_dir, const WorldArgs& args, int spacing,
                            std::chrono::milliseconds limit, int16_t* out);

// The text of the message box for a reader that did not hand over a tile (watch, memory cap,
// signal, failure); empty when it did.
std::string reader_failure(const ReaderResult& r, std::chrono::milliseconds limit);

// ---- the hint about missing data ------------------------------------------------------------

// The text of the message box for a tile of `samples` samples of which counts.outside are sea
// for want of data: how many, and the files that would cover them (counts.missing, at most 8
// named).
std::string missing_data_hint(const TileCounts& counts, int samples);

// True when the hint for the project directory root (resolved) and these names was shown
// before; else remembers it (see hint.cpp) and returns false. False also when nothing can be
// remembered, so that the hint is shown.
bool hint_shown_before(const std::string& root, const std::vector<std::string>& names);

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
