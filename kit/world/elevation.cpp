// elevation.cpp: one tile of heights cut from the elevation rasters of a project, read with
// GDAL. Each sample of the tile is placed on the earth by the Project Manager's model, carried
// into each raster's coordinate system and its pixel grid, and takes the bilinear mean of the
// four pixel centres around it. Only the pixels the samples need are read (a window per row of
// samples), so a large file costs little more than a small one.
#include "world.h"

#include <gdal.h>
#include <gdal_frmts.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>

namespace {

constexpr double kPi = 3.1415926;             // the Project Manager's model uses this value
constexpr int kVoidSearch = 64;              // pixels searched around a void for valid data
constexpr long long kWindowPixels = 1 << 20; // the largest window read at once (4 MB)
const double kNotCovered = std::numeric_limits<double>::quiet_NaN();

const char* const kRasterEndings[] = {".hgt", ".tif", ".tiff", ".asc", ".dem",
                                      ".dt0", ".dt1", ".dt2", ".vrt"};

bool is_named(const std::string& name, const char* ending) {
    size_t n = std::strlen(ending);
    return name.size() > n && strncasecmp(name.c_str() + name.size() - n, ending, n) == 0;
}

bool is_raster_name(const char* name) {
    for (const char* ending : kRasterEndings)
        if (is_named(name, ending)) return true;
    return false;
}

// The regular files of dir (a path ending in '/', or empty for the working directory) whose
// names end as rasters do, by name. FIFOs, devices and directories are never opened: a read
// from a FIFO would wait for ever.
void list_rasters(const std::string& dir, std::vector<std::string>* out) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (!is_raster_name(e->d_name)) continue;
        struct stat st;
        std::string path = dir + e->d_name;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(path);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    out->insert(out->end(), names.begin(), names.end());
}

// One raster that covers part of the tile.
struct Raster {
    std::string path;
    GDALDatasetH ds = nullptr;
    GDALRasterBandH band = nullptr;
    int width = 0, height = 0;
    bool has_nodata = false;  // SRTM tiles have it: -32768
    float nodata = 0;
    std::vector<double> px, py;  // pixel coordinates of each sample; NaN where not covered
    double fineness = 0;         // pixels per cell of four neighbouring samples
};

// A rectangle of a raster's pixels as floats; voids are NaN.
struct Window {
    int c0 = 0, r0 = 0, w = 0, h = 0;
    std::vector<float> v;
    bool holds(int c, int r) const { return c >= c0 && c < c0 + w && r >= r0 && r < r0 + h; }
    float at(int c, int r) const { return v[size_t(r - r0) * size_t(w) + size_t(c - c0)]; }
};

void pass_over(const std::string& path, const char* why) {
    std::fprintf(stderr, "world: %s: %s; passed over\n", path.c_str(), why);
}

const char* gdal_message() {
    const char* m = CPLGetLastErrorMsg();
    return m && *m ? m : "no reason given";
}

bool is_wgs84_degrees(OGRSpatialReferenceH srs) {
    if (!OSRIsGeographic(srs) || OSRIsDerivedGeographic(srs)) return false;
    return std::fabs(OSRGetSemiMajor(srs, nullptr) - 6378137.0) < 1e-3 &&
           std::fabs(OSRGetInvFlattening(srs, nullptr) - 298.257223563) < 1e-6 &&
           std::fabs(OSRGetAngularUnits(srs, nullptr) - M_PI / 180) < 1e-12 &&
           OSRGetPrimeMeridian(srs, nullptr) == 0.0;
}

// Carries the samples' longitudes and latitudes (x, y; NaN beyond the poles) into srs, in
// place; a sample that cannot be carried becomes NaN. False when srs cannot be reached.
bool to_raster_crs(OGRSpatialReferenceH srs, double* x, double* y) {
    if (is_wgs84_degrees(srs)) return true;  // the samples are in it already
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(wgs84, "WGS84");
    OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReferenceH target = OSRClone(srs);
    OSRSetAxisMappingStrategy(target, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(wgs84, target);
    OSRDestroySpatialReference(target);
    OSRDestroySpatialReference(wgs84);
    if (!ct) return false;
    std::vector<double> z(kTileSampleCount, 0.0);
    std::vector<int> ok(kTileSampleCount, 0);
    OCTTransformEx(ct, kTileSampleCount, x, y, z.data(), ok.data());
    OCTDestroyCoordinateTransformation(ct);
    for (int k = 0; k < kTileSampleCount; ++k)
        if (!ok[k]) x[k] = y[k] = kNotCovered;
    return true;
}

// Opens one file and finds where the samples lie in it. False, with the file closed, when
// it cannot be used or covers no sample; a line on standard error says why it was not used.
bool open_raster(const std::string& path, const double* lon, const double* lat, Raster* r) {
    r->path = path;
    CPLErrorReset();
    r->ds = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!r->ds) {
        char why[512];
        struct stat st;
        if (CPLGetLastErrorMsg()[0])
            std::snprintf(why, sizeof why, "cannot be read as elevation data (%s)", CPLGetLastErrorMsg());
        else if (is_named(path, ".hgt") && stat(path.c_str(), &st) == 0)
            std::snprintf(why, sizeof why, "cannot be read as elevation data (its %lld bytes are not an SRTM tile "
                          "of 1201 x 1201 or 3601 x 3601 samples: cut short?)", static_cast<long long>(st.st_size));
        else
            std::snprintf(why, sizeof why, "cannot be read as elevation data (not in a format read here)");
        pass_over(path, why);
        return false;
    }
    const char* why = nullptr;
    double gt[6], inv[6];
    OGRSpatialReferenceH srs = GDALGetSpatialRef(r->ds);
    r->width = GDALGetRasterXSize(r->ds);
    r->height = GDALGetRasterYSize(r->ds);
    if (r->width <= 0 || r->height <= 0 || GDALGetRasterCount(r->ds) < 1)
        why = "holds no samples";
    else if (GDALGetGeoTransform(r->ds, gt) != CE_None || !srs)
        why = "has no georeference";
    else if (!GDALInvGeoTransform(gt, inv))
        why = "its geotransform cannot be inverted";
    std::vector<double> x(lon, lon + kTileSampleCount), y(lat, lat + kTileSampleCount);
    if (!why && !to_raster_crs(srs, x.data(), y.data())) why = "its coordinate system cannot be reached";
    if (why) {
        pass_over(path, why);
        GDALClose(r->ds);
        return false;
    }

    r->band = GDALGetRasterBand(r->ds, 1);
    int has = 0;
    double nodata = GDALGetRasterNoDataValue(r->band, &has);
    r->has_nodata = has != 0;
    r->nodata = float(nodata);

    r->px.assign(kTileSampleCount, kNotCovered);
    r->py.assign(kTileSampleCount, kNotCovered);
    std::vector<double> all_px(kTileSampleCount), all_py(kTileSampleCount);
    int covered = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        all_px[k] = inv[0] + inv[1] * x[k] + inv[2] * y[k];
        all_py[k] = inv[3] + inv[4] * x[k] + inv[5] * y[k];
        // Everything up to the raster's outer edge is covered, half a pixel beyond the
        // outermost pixel centres.
        if (all_px[k] >= 0 && all_px[k] <= r->width && all_py[k] >= 0 && all_py[k] <= r->height) {
            r->px[k] = all_px[k];
            r->py[k] = all_py[k];
            ++covered;
        }
    }
    if (covered == 0) {
        GDALClose(r->ds);
        return false;
    }
    // Pixels per sample cell, at the first covered sample whose cell can be measured.
    for (int k = 0; k < kTileSampleCount && r->fineness == 0; ++k) {
        int i = k % kTileSamples, j = k / kTileSamples;
        if (std::isnan(r->px[k]) || i == kTileSamples - 1 || j == kTileSamples - 1) continue;
        double ax = all_px[k + 1] - all_px[k], ay = all_py[k + 1] - all_py[k];
        double bx = all_px[k + kTileSamples] - all_px[k], by = all_py[k + kTileSamples] - all_py[k];
        double area = std::fabs(ax * by - ay * bx);
        if (std::isfinite(area) && area > 0) r->fineness = area;
    }
    return true;
}

bool read_window(const Raster& r, int c0, int r0, int w, int h, Window* out, std::string* error) {
    out->c0 = c0;
    out->r0 = r0;
    out->w = w;
    out->h = h;
    out->v.resize(size_t(w) * size_t(h));
    CPLErrorReset();
    if (GDALRasterIO(r.band, GF_Read, c0, r0, w, h, out->v.data(), w, h, GDT_Float32, 0, 0) != CE_None) {
        *error = r.path + ": " + gdal_message();
        return false;
    }
    for (float& f : out->v)
        if ((r.has_nodata && f == r.nodata) || !std::isfinite(f))
            f = std::numeric_limits<float>::quiet_NaN();
    return true;
}

// The value of the valid pixel nearest to the void pixel (c, r), within kVoidSearch pixels;
// NaN when there is none. `near` holds every pixel within that distance that the raster has.
float nearest_valid(const Window& near, int c, int r) {
    long best = long(kVoidSearch) * kVoidSearch + 1;
    float value = std::numeric_limits<float>::quiet_NaN();
    for (int d = 1; d <= kVoidSearch && long(d) * d < best; ++d) {
        for (int dr = -d; dr <= d; ++dr) {
            int step = (dr == -d || dr == d) ? 1 : 2 * d;  // whole top and bottom rows, else the two ends
            for (int dc = -d; dc <= d; dc += step) {
                if (!near.holds(c + dc, r + dr)) continue;
                float f = near.at(c + dc, r + dr);
                long dist = long(dc) * dc + long(dr) * dr;
                if (!std::isnan(f) && dist < best) {
                    best = dist;
                    value = f;
                }
            }
        }
    }
    return value;
}

// The four pixels around sample k and their weights.
struct Cell {
    int c0, c1, r0, r1;
    double fc, fr;
};

Cell cell_of(const Raster& r, int k) {
    // Pixel centres lie at half-pixel offsets; beyond the outermost centres the edge pixels
    // hold.
    double u = std::clamp(r.px[k] - 0.5, 0.0, double(r.width - 1));
    double v = std::clamp(r.py[k] - 0.5, 0.0, double(r.height - 1));
    Cell cell;
    cell.c0 = std::max(0, std::min(int(std::floor(u)), r.width - 2));
    cell.r0 = std::max(0, std::min(int(std::floor(v)), r.height - 2));
    cell.c1 = std::min(cell.c0 + 1, r.width - 1);
    cell.r1 = std::min(cell.r0 + 1, r.height - 1);
    cell.fc = u - cell.c0;
    cell.fr = v - cell.r0;
    return cell;
}

// Reads, around the bounding box of the cells, `margin` more pixels on every side (clamped
// to the raster). False on a read error; an empty window when it would be too large.
bool read_around(const Raster& r, int c_lo, int r_lo, int c_hi, int r_hi, int margin, Window* out,
                 std::string* error) {
    c_lo = std::max(0, c_lo - margin);
    r_lo = std::max(0, r_lo - margin);
    c_hi = std::min(r.width - 1, c_hi + margin);
    r_hi = std::min(r.height - 1, r_hi + margin);
    long long w = c_hi - c_lo + 1, h = r_hi - r_lo + 1;
    if (w * h > kWindowPixels) {
        out->w = out->h = 0;
        return true;
    }
    return read_window(r, c_lo, r_lo, int(w), int(h), out, error);
}

// Heights of the samples `ks` (all covered by r) into height[]; a sample whose pixels are
// void with no valid pixel near enough stays NaN. The pixels are read in one window when it
// is small enough, else sample by sample.
bool sample_raster(const Raster& r, const std::vector<int>& ks, double* height, std::string* error) {
    if (ks.empty()) return true;
    std::vector<Cell> cells;
    int c_lo = r.width, r_lo = r.height, c_hi = 0, r_hi = 0;
    for (int k : ks) {
        cells.push_back(cell_of(r, k));
        c_lo = std::min(c_lo, cells.back().c0);
        r_lo = std::min(r_lo, cells.back().r0);
        c_hi = std::max(c_hi, cells.back().c1);
        r_hi = std::max(r_hi, cells.back().r1);
    }
    Window win;
    if (!read_around(r, c_lo, r_lo, c_hi, r_hi, 0, &win, error)) return false;
    if (win.w == 0) {  // too wide a spread for one window: each sample on its own
        for (int k : ks)
            if (!sample_raster(r, {k}, height, error)) return false;
        return true;
    }
    Window near;  // read only when a void turns up
    bool near_read = false, near_void = false;  // near_void: not one valid pixel in it
    for (size_t n = 0; n < ks.size(); ++n) {
        const Cell& c = cells[n];
        float p[4] = {win.at(c.c0, c.r0), win.at(c.c1, c.r0), win.at(c.c0, c.r1), win.at(c.c1, c.r1)};
        const int pc[4] = {c.c0, c.c1, c.c0, c.c1}, pr[4] = {c.r0, c.r0, c.r1, c.r1};
        for (int q = 0; q < 4; ++q) {
            if (!std::isnan(p[q])) continue;
            if (!near_read) {
                if (!read_around(r, c_lo, r_lo, c_hi, r_hi, kVoidSearch, &near, error)) return false;
                near_read = true;
                near_void = std::all_of(near.v.begin(), near.v.end(), [](float f) { return std::isnan(f); });
            }
            if (near.w > 0) {
                p[q] = near_void ? std::numeric_limits<float>::quiet_NaN() : nearest_valid(near, pc[q], pr[q]);
            } else {
                Window own;
                if (!read_around(r, pc[q], pr[q], pc[q], pr[q], kVoidSearch, &own, error)) return false;
                p[q] = nearest_valid(own, pc[q], pr[q]);
            }
        }
        height[ks[n]] = (1 - c.fr) * ((1 - c.fc) * p[0] + c.fc * p[1]) + c.fr * ((1 - c.fc) * p[2] + c.fc * p[3]);
    }
    return true;
}

int16_t to_height(double h) {
    double v = std::round(h);  // halves away from zero
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

bool sample_position(double x, double z, int16_t longitude, int16_t latitude, double* lat, double* lon) {
    double lat_deg = (latitude + z / 1855.0) / 60.0;
    if (!(std::fabs(lat_deg) <= 90.0)) return false;
    double phi = std::fabs(lat_deg) / 180.0 * kPi;
    double k = 1855.0 * std::cos(phi);
    double lon_deg = k > 0.001 ? (longitude + x / k) / 60.0 : longitude / 60.0;
    lon_deg = std::remainder(lon_deg, 360.0);  // once round the earth is the same place
    *lat = lat_deg;
    *lon = lon_deg;
    return true;
}

void start_elevation_library() {
    // Only the formats the editor reads, so that starting costs little time and memory.
    GDALRegister_GTiff();
    GDALRegister_SRTMHGT();
    GDALRegister_AAIGrid();
    GDALRegister_USGSDEM();
    GDALRegister_DTED();
    GDALRegister_VRT();
    GDALSetCacheMax(8 << 20);
    // A project's .vrt is data, never code to run.
    CPLSetConfigOption("GDAL_VRT_ENABLE_PYTHON", "NO");
    // GDAL's own messages are not shown; the editor says which file failed and why.
    CPLSetErrorHandler(CPLQuietErrorHandler);
}

std::vector<std::string> elevation_files(const char* project_dir) {
    std::vector<std::string> files;
    std::string dir = project_dir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    list_rasters(dir, &files);
    list_rasters(dir + "dem/", &files);
    return files;
}

int elevation_tile(const std::vector<std::string>& files, const WorldArgs& args, int16_t* out,
                   std::string* error) {
    std::vector<double> lon(kTileSampleCount), lat(kTileSampleCount);
    for (int k = 0; k < kTileSampleCount; ++k) {
        double x = double(args.x) + double(kSampleSpacing) * (k % kTileSamples);
        double z = double(args.z) + double(kSampleSpacing) * (k / kTileSamples);
        if (!sample_position(x, z, args.longitude, args.latitude, &lat[k], &lon[k]))
            lat[k] = lon[k] = kNotCovered;  // beyond the poles: no data anywhere
    }

    std::vector<Raster> rasters;
    for (const std::string& path : files) {
        Raster r;
        if (open_raster(path, lon.data(), lat.data(), &r)) rasters.push_back(std::move(r));
    }
    // The finest raster first: where files overlap it wins. Equal ones go by name.
    std::stable_sort(rasters.begin(), rasters.end(),
                     [](const Raster& a, const Raster& b) { return a.fineness > b.fineness; });

    std::vector<double> height(kTileSampleCount, kNotCovered);
    bool ok = true;
    for (const Raster& r : rasters) {
        for (int j = 0; j < kTileSamples && ok; ++j) {
            std::vector<int> ks;
            for (int i = 0; i < kTileSamples; ++i) {
                int k = j * kTileSamples + i;
                if (std::isnan(height[k]) && !std::isnan(r.px[k])) ks.push_back(k);
            }
            ok = sample_raster(r, ks, height.data(), error);
        }
        if (!ok) break;
    }
    for (Raster& r : rasters) GDALClose(r.ds);
    if (!ok) return -1;

    int covered = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        bool has = !std::isnan(height[k]);
        out[k] = has ? to_height(height[k]) : 0;  // where no file reaches: sea
        covered += has;
    }
    return covered;
}
