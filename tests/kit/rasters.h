// SPDX-License-Identifier: MIT
// rasters.h: small elevation rasters made with GDAL for the world editor's tests, with heights
// a known function of the pixel position, and the expected sample at a place on the earth.
#pragma once

#include "world.h"

#include <gdal.h>
#include <gdal_frmts.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kt {

// Starts the world editor's formats, and the in-memory one the fixtures are made in.
inline void start_gdal() {
    static bool started = [] {
        start_elevation_library();
        GDALRegister_MEM();
        return true;
    }();
    (void)started;
}

// Heights of a fixture: the value at pixel (c, r), and the same function at any pixel
// position (u, v) measured between pixel centres (pixel centre (c, r) is u = c, v = r).
using PixelFunction = std::function<double(double u, double v)>;

struct RasterToMake {
    const char* driver;  // "GTiff" or "AAIGrid"
    int epsg;            // coordinate system; 0 for none
    double gt[6];        // geotransform
    int width, height;
    PixelFunction value;
    bool has_nodata = false;
    double nodata = 0;
    std::function<bool(int c, int r)> is_void = nullptr;  // pixels set to nodata
    const char* unit = nullptr;  // the band's unit of heights
    double scale = 1, offset = 0;
    int bands = 1;
    std::vector<std::string> options = {};  // creation options of the driver
    GDALDataType type = GDT_Float32;        // of the band as written
};

// Writes the raster at path with GDAL (through an in-memory copy for formats that can only
// copy). False when GDAL refuses.
inline bool make_raster(const std::string& path, const RasterToMake& s) {
    start_gdal();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", s.width, s.height, s.bands, s.type, nullptr);
    if (!mem) return false;
    double gt[6];
    std::copy(s.gt, s.gt + 6, gt);
    if (gt[1] != 0 || gt[2] != 0) GDALSetGeoTransform(mem, gt);
    if (s.epsg) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, s.epsg);
        GDALSetSpatialRef(mem, srs);
        OSRDestroySpatialReference(srs);
    }
    GDALRasterBandH band = GDALGetRasterBand(mem, 1);
    if (s.has_nodata) GDALSetRasterNoDataValue(band, s.nodata);
    if (s.unit) GDALSetRasterUnitType(band, s.unit);
    if (s.scale != 1) GDALSetRasterScale(band, s.scale);
    if (s.offset != 0) GDALSetRasterOffset(band, s.offset);
    std::vector<float> row(size_t(s.width));
    for (int r = 0; r < s.height; ++r) {
        for (int c = 0; c < s.width; ++c)
            row[size_t(c)] = float(s.is_void && s.is_void(c, r) ? s.nodata : s.value(c, r));
        if (GDALRasterIO(band, GF_Write, 0, r, s.width, 1, row.data(), s.width, 1, GDT_Float32, 0, 0) != CE_None)
            return false;
    }
    std::vector<char*> options;
    for (const std::string& o : s.options) options.push_back(const_cast<char*>(o.c_str()));
    options.push_back(nullptr);
    GDALDatasetH out =
        GDALCreateCopy(GDALGetDriverByName(s.driver), path.c_str(), mem, FALSE, options.data(), nullptr, nullptr);
    GDALClose(mem);
    if (!out) return false;
    GDALClose(out);
    return true;
}

// A GeoTIFF in degrees declaring 100000 x 100000 pixels in one compressed strip, never
// written: a few hundred bytes on disk, 19 GB to hold.
inline bool make_giant_tiff(const std::string& path) {
    start_gdal();
    const char* options[] = {"COMPRESS=DEFLATE", "BLOCKYSIZE=100000", "SPARSE_OK=TRUE", nullptr};
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 100000, 100000, 1, GDT_Int16,
                                 const_cast<char**>(options));
    if (!ds) return false;
    double gt[6] = {9.9, 1e-5, 0, 47.9, 0, -1e-5};
    GDALSetGeoTransform(ds, gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
    GDALClose(ds);
    return true;
}

// An SRTM tile of 1201 x 1201 samples (3 arc-seconds) named for its south-west corner, for
// example N46E010.hgt: big-endian 16-bit heights, row 0 at the north edge. The value of
// sample (c, r) is given; GDAL places its centre on the whole-degree grid.
inline void make_hgt(const std::string& path, const std::function<int16_t(int c, int r)>& value, int n = 1201) {
    std::string bytes(size_t(n) * n * 2, '\0');
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            uint16_t v = uint16_t(value(c, r));
            bytes[2 * (size_t(r) * n + c)] = char(v >> 8);
            bytes[2 * (size_t(r) * n + c) + 1] = char(v & 0xFF);
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The spacing of the tests' tiles unless they say otherwise: the kit's first, 101 x 101.
constexpr int kSpacing = 500;
constexpr int kTileSamples = tile_samples(kSpacing);
constexpr int kTileSampleCount = kTileSamples * kTileSamples;

// Where each sample of the tile of args lies in a coordinate system (EPSG code; 4326 gives
// longitude and latitude): x[k], y[k]; NaN beyond the poles.
inline void sample_coordinates(const WorldArgs& args, int epsg, std::vector<double>* x, std::vector<double>* y,
                               int spacing = kSpacing) {
    const int side = tile_samples(spacing), n = side * side;
    x->assign(n, NAN);
    y->assign(n, NAN);
    for (int k = 0; k < n; ++k) {
        double lat, lon;
        if (sample_position(double(args.x) + spacing * (k % side),
                            double(args.z) + spacing * (k / side),
                            args.longitude, args.latitude, &lat, &lon)) {
            (*x)[k] = lon;
            (*y)[k] = lat;
        }
    }
    if (epsg == 4326) return;
    OGRSpatialReferenceH from = OSRNewSpatialReference(nullptr), to = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(from, 4326);
    OSRImportFromEPSG(to, epsg);
    OSRSetAxisMappingStrategy(from, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(to, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(from, to);
    OCTTransform(ct, n, x->data(), y->data(), nullptr);
    OCTDestroyCoordinateTransformation(ct);
    OSRDestroySpatialReference(from);
    OSRDestroySpatialReference(to);
}

// The expected height at coordinates (x, y) of a raster without rotation: its function at the
// pixel position, measured between the pixel centres; up to the outer edge, half a pixel
// beyond the outermost centres, the edge pixels' values; NaN beyond the edge.
inline double expected_at(const RasterToMake& s, double x, double y) {
    double u = (x - s.gt[0]) / s.gt[1], v = (y - s.gt[3]) / s.gt[5];
    if (!(u >= 0 && u <= s.width && v >= 0 && v <= s.height)) return NAN;
    return std::round(s.value(std::clamp(u - 0.5, 0.0, s.width - 1.0), std::clamp(v - 0.5, 0.0, s.height - 1.0)));
}

// The tile of args cut from the files, as the world editor does it; the project is the
// folder of the first file unless root names it.
inline std::vector<int16_t> cut_tile(const std::vector<std::string>& files, const WorldArgs& args, int* covered,
                                     std::string* error = nullptr, int spacing = kSpacing, std::string root = "",
                                     TileCounts* counts = nullptr) {
    start_gdal();
    const int n = tile_samples(spacing);
    std::vector<int16_t> out(size_t(n) * n, -1);
    std::string err;
    TileCounts c;
    if (root.empty() && !files.empty()) root = files[0].substr(0, files[0].rfind('/') + 1);
    *covered = elevation_tile(files, project_root(root.c_str()), args, spacing, out.data(), counts ? counts : &c,
                              error ? error : &err);
    return out;
}

// A tile of generated terrain, as the world editor makes it.
inline std::vector<int16_t> generated_tile(int32_t x, int32_t z, int16_t longitude, int16_t latitude,
                                           int spacing = kSpacing) {
    std::vector<int16_t> h(size_t(tile_samples(spacing)) * tile_samples(spacing));
    generate_tile(x, z, terrain_seed(latitude, longitude), spacing, h.data());
    return h;
}

}  // namespace kt
