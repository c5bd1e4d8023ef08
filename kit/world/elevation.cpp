// SPDX-License-Identifier: MIT
// elevation.cpp: one tile of heights cut from the elevation rasters of a project, read with
// GDAL. Each sample of the tile is placed on the earth by the Project Manager's model, carried
// into each raster's coordinate system and its pixel grid, and takes the bilinear mean of the
// four pixel centres around it. Only the pixels the samples need are read (a window per row of
// samples), so a large file costs little more than a small one.
//
// Heights are metres once read: a band's scale and offset are applied and feet are converted.
// The rasters are layered finest first: each sample takes its height from the finest raster
// that holds valid pixels there, then the next finer one, and so on. Only where no raster
// holds any are voids (no-data pixels, and values no place on earth has) filled from the valid
// pixels on their rim in the finest raster that has the void, whatever its size
// (void_fill.cpp). A sample lies in the data only where a file covers it: the holes of a
// mosaic of tiles are outside the data, as is every place no file reaches.
#include "world.h"

#include <gdal.h>
#include <gdal_frmts.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_http.h>
#include <cpl_string.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <set>
#include <unistd.h>

namespace {

constexpr double kPi = 3.1415926;             // the Project Manager's model uses this value
constexpr long long kWindowPixels = 1 << 20;  // the largest window read at once (4 MB)
constexpr double kLowest = -12000, kHighest = 9000;  // metres: no place on earth lies beyond
constexpr int kMissingNamed = 8;              // SRTM tiles named at most when data is missing
const double kNotCovered = std::numeric_limits<double>::quiet_NaN();
const float kVoid = std::numeric_limits<float>::quiet_NaN();

// The samples of a tile carried into one coordinate system, once for all rasters in it.
struct Carried {
    std::string wkt;          // the coordinate system
    bool reachable = false;   // false when the samples cannot be carried into it
    bool geographic = false;
    std::vector<double> x, y;                      // each sample's coordinates; NaN where not carried
    double x_lo = 0, x_hi = -1, y_lo = 0, y_hi = -1;  // the box around them
};

// The samples of one tile: their places on the earth and the spacing they stand for.
struct Samples {
    int n = 0;        // samples along each side
    int count = 0;    // n * n
    int spacing = 0;  // metres between neighbours
    std::vector<double> lon, lat;  // degrees; NaN beyond the poles
    mutable std::vector<Carried> carried;  // into each coordinate system met so far
};

// One raster that covers part of the tile.
struct Raster {
    std::string path;
    GDALDatasetH ds = nullptr;
    GDALRasterBandH band = nullptr;
    int width = 0, height = 0;
    bool has_nodata = false;  // SRTM tiles have it: -32768
    double nodata = 0;
    double scale = 1, offset = 0;  // metres = (value * scale + offset) * metres_per_unit
    double metres_per_unit = 1;
    double gt[6] = {};
    OGRSpatialReferenceH srs = nullptr;  // the dataset's own, while it is open first
    int crs = -1;                // its index in Samples::carried
    GDALDataType type = GDT_Unknown;
    int block_w = 0, block_h = 0;
    std::vector<std::string> siblings;  // the side files the library knows of: the file itself first
    std::string unit;
    bool merged = false;         // read through a mosaic of it and its neighbours
    // A mosaic: its members (indices of the rasters it joins) and each one's pixels in its
    // grid (first column, first row, past the last column, past the last row); the pixels
    // outside them all are holes, outside the data.
    std::vector<size_t> members;
    std::vector<std::array<int, 4>> parts;
    std::vector<int> member_of;  // the member that covers each sample (-1 for none)
    std::string line;            // what the raster is, for the line that names it
    int supplied = 0;            // samples whose heights it gave
    bool near_only = false;      // covers no sample, but lies within a pixel of some
    std::vector<double> px, py;  // pixel coordinates of each sample; NaN where not covered
    double fineness = 0;         // pixels per cell of four neighbouring samples
    int c_lo = 0, r_lo = 0, c_hi = 0, r_hi = 0;  // pixels around all covered samples
    VoidFill fill;               // made when the first void turns up
    bool fill_made = false;
};

// A rectangle of a raster's pixels as metres; voids are NaN.
struct Window {
    int c0 = 0, r0 = 0, w = 0, h = 0;
    std::vector<float> v;
    float at(int c, int r) const { return v[size_t(r - r0) * size_t(w) + size_t(c - c0)]; }
};

void pass_over(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "world: %s: %s; passed over\n", path.c_str(), why.c_str());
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
bool to_raster_crs(OGRSpatialReferenceH srs, std::vector<double>* x, std::vector<double>* y) {
    if (is_wgs84_degrees(srs)) return true;  // the samples are in it already
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(wgs84, "WGS84");
    OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReferenceH target = OSRClone(srs);
    OSRStripVertical(target);  // places only: heights keep their own datum
    OSRSetAxisMappingStrategy(target, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(wgs84, target);
    OSRDestroySpatialReference(target);
    OSRDestroySpatialReference(wgs84);
    if (!ct) return false;
    int n = int(x->size());
    std::vector<double> z(size_t(n), 0.0);
    std::vector<int> ok(size_t(n), 0);
    OCTTransformEx(ct, n, x->data(), y->data(), z.data(), ok.data());
    OCTDestroyCoordinateTransformation(ct);
    for (int k = 0; k < n; ++k)
        if (!ok[k]) (*x)[k] = (*y)[k] = kNotCovered;
    return true;
}

// Metres in one unit of a band's heights, from its unit name; 0 when it is not a length.
// An empty name is metres, as in SRTM tiles.
double metres_per(const char* unit) {
    static const struct { const char* name; double metres; } units[] = {
        {"", 1}, {"m", 1}, {"metre", 1}, {"meter", 1}, {"metres", 1}, {"meters", 1},
        {"ft", 0.3048}, {"foot", 0.3048}, {"feet", 0.3048}, {"international foot", 0.3048},
        {"us survey foot", 1200.0 / 3937}, {"us survey feet", 1200.0 / 3937}, {"us-ft", 1200.0 / 3937},
        {"ftus", 1200.0 / 3937}, {"foot_us", 1200.0 / 3937}, {"us_survey_foot", 1200.0 / 3937},
    };
    for (const auto& u : units)
        if (strcasecmp(unit, u.name) == 0) return u.metres;
    return 0;
}

// A colour image rather than heights: more than one band, or colours in its one band.
bool is_image(GDALDatasetH ds, GDALRasterBandH band) {
    if (GDALGetRasterCount(ds) > 1) return true;
    switch (GDALGetRasterColorInterpretation(band)) {
        case GCI_RedBand: case GCI_GreenBand: case GCI_BlueBand: case GCI_AlphaBand: case GCI_PaletteIndex:
            return true;
        default:
            return GDALGetRasterColorTable(band) != nullptr;
    }
}

// The size of one pixel, for the line that names a raster used.
std::string pixel_size(OGRSpatialReferenceH srs, const double* gt) {
    char text[96];
    double w = std::hypot(gt[1], gt[4]), h = std::hypot(gt[2], gt[5]);
    if (OSRIsGeographic(srs))
        std::snprintf(text, sizeof text, "%.4g x %.4g arc-seconds a pixel", w * 3600, h * 3600);
    else
        std::snprintf(text, sizeof text, "%.4g x %.4g m a pixel", w * OSRGetLinearUnits(srs, nullptr),
                      h * OSRGetLinearUnits(srs, nullptr));
    return text;
}

// The index in s.carried of the samples carried into srs, carried now when it is met first.
int carried_into(const Samples& s, OGRSpatialReferenceH srs) {
    char* text = nullptr;
    OSRExportToWkt(srs, &text);
    std::string wkt = text ? text : "";
    CPLFree(text);
    for (size_t k = 0; k < s.carried.size(); ++k)
        if (s.carried[k].wkt == wkt) return int(k);
    Carried c;
    c.wkt = wkt;
    c.x = s.lon;
    c.y = s.lat;
    c.geographic = OSRIsGeographic(srs);
    c.reachable = to_raster_crs(srs, &c.x, &c.y);
    c.x_lo = c.y_lo = HUGE_VAL;
    c.x_hi = c.y_hi = -HUGE_VAL;
    for (size_t k = 0; k < c.x.size(); ++k)
        if (std::isfinite(c.x[k]) && std::isfinite(c.y[k])) {
            c.x_lo = std::min(c.x_lo, c.x[k]), c.x_hi = std::max(c.x_hi, c.x[k]);
            c.y_lo = std::min(c.y_lo, c.y[k]), c.y_hi = std::max(c.y_hi, c.y[k]);
        }
    s.carried.push_back(std::move(c));
    return int(s.carried.size() - 1);
}

// Finds where the samples lie in r (its dataset, band, georeference and size known). Returns
// how many it covers; 0 also when its coordinate system cannot be reached. *near (when
// given) gets how many lie within a pixel beyond its edge, where a mosaic interpolates
// between its pixels and its neighbour's.
int place_samples(const Samples& s, Raster* r, int* near = nullptr) {
    if (near) *near = 0;
    double inv[6];
    if (!GDALInvGeoTransform(r->gt, inv) || r->crs < 0) return 0;
    const Carried& into = s.carried[size_t(r->crs)];
    if (!into.reachable) return 0;
    const std::vector<double>& x = into.x;
    const std::vector<double>& y = into.y;
    // A raster in longitudes of 0 to 360 degrees holds the west at 180 to 360.
    const bool geographic = into.geographic;
    // The raster's footprint against the box around the samples first: most of the files
    // of a large folder lie elsewhere.
    double fx_lo = HUGE_VAL, fx_hi = -HUGE_VAL, fy_lo = HUGE_VAL, fy_hi = -HUGE_VAL;
    for (int corner = 0; corner < 4; ++corner) {
        double c = corner & 1 ? r->width : 0, v = corner & 2 ? r->height : 0;
        double cx = r->gt[0] + r->gt[1] * c + r->gt[2] * v, cy = r->gt[3] + r->gt[4] * c + r->gt[5] * v;
        fx_lo = std::min(fx_lo, cx), fx_hi = std::max(fx_hi, cx), fy_lo = std::min(fy_lo, cy), fy_hi = std::max(fy_hi, cy);
    }
    // A pixel more all round, for the samples near it.
    const double mx = std::fabs(r->gt[1]) + std::fabs(r->gt[2]), my = std::fabs(r->gt[4]) + std::fabs(r->gt[5]);
    auto meets = [&](double shift) {
        return fx_lo - mx <= into.x_hi + shift && fx_hi + mx >= into.x_lo + shift && fy_lo - my <= into.y_hi &&
               fy_hi + my >= into.y_lo;
    };
    if (!(meets(0) || (geographic && (meets(360) || meets(-360))))) return 0;
    r->px.assign(size_t(s.count), kNotCovered);
    r->py.assign(size_t(s.count), kNotCovered);
    r->fineness = 0;
    std::vector<double> all_px(size_t(s.count)), all_py(size_t(s.count));
    int covered = 0;
    r->c_lo = r->width;
    r->r_lo = r->height;
    r->c_hi = r->r_hi = 0;
    for (int k = 0; k < s.count; ++k) {
        auto place = [&](double lon) {
            all_px[k] = inv[0] + inv[1] * lon + inv[2] * y[k];
            all_py[k] = inv[3] + inv[4] * lon + inv[5] * y[k];
            return all_px[k] >= 0 && all_px[k] <= r->width && all_py[k] >= 0 && all_py[k] <= r->height;
        };
        // Everything up to the raster's outer edge is covered, half a pixel beyond the
        // outermost pixel centres.
        bool in = place(x[k]) || (geographic && (place(x[k] + 360) || place(x[k] - 360)));
        if (!in) place(x[k]);
        if (near && !in && all_px[k] >= -1 && all_px[k] <= r->width + 1 && all_py[k] >= -1 && all_py[k] <= r->height + 1)
            ++*near;
        if (in) {
            r->px[k] = all_px[k];
            r->py[k] = all_py[k];
            r->c_lo = std::min(r->c_lo, int(all_px[k]) - 1);
            r->r_lo = std::min(r->r_lo, int(all_py[k]) - 1);
            r->c_hi = std::max(r->c_hi, int(all_px[k]) + 1);
            r->r_hi = std::max(r->r_hi, int(all_py[k]) + 1);
            ++covered;
        }
    }
    r->c_lo = std::max(r->c_lo, 0);
    r->r_lo = std::max(r->r_lo, 0);
    r->c_hi = std::min(r->c_hi, r->width - 1);
    r->r_hi = std::min(r->r_hi, r->height - 1);
    // Pixels per sample cell, at the first covered sample whose cell can be measured.
    for (int k = 0; k < s.count && r->fineness == 0; ++k) {
        int i = k % s.n, j = k / s.n;
        if (std::isnan(r->px[k]) || i == s.n - 1 || j == s.n - 1) continue;
        double ax = all_px[k + 1] - all_px[k], ay = all_py[k + 1] - all_py[k];
        double bx = all_px[k + s.n] - all_px[k], by = all_py[k + s.n] - all_py[k];
        double area = std::fabs(ax * by - ay * bx);
        if (std::isfinite(area) && area > 0) r->fineness = area;
    }
    return covered;
}

void forget_places(Raster* r) {
    std::vector<double>().swap(r->px);
    std::vector<double>().swap(r->py);
}

// Opens r's file again to read its pixels (a mosaic is open all along). False, with *error
// naming the file and the cause, when it cannot be.
bool reopen(Raster* r, std::string* error) {
    if (r->ds) return true;
    CPLStringList sibling_list;
    for (const std::string& name : r->siblings) sibling_list.AddString(name.c_str());
    std::string why;
    r->ds = open_as_named(r->path, sibling_list.List(), &why);
    if (!r->ds) {
        *error = r->path + ": " + why;
        return false;
    }
    r->band = GDALGetRasterBand(r->ds, 1);
    return true;
}

void close_file(Raster* r) {
    if (!r->ds || !r->members.empty()) return;
    GDALClose(r->ds);
    r->ds = nullptr;
    r->band = nullptr;
}

// Opens one file and finds where the samples lie in it. False, with the file closed, when
// it cannot be used or covers no sample; a line on standard error says why it was not used.
bool open_raster(const std::string& path, const std::string& root, const Samples& s, Raster* r) {
    r->path = path;
    std::vector<std::string>& siblings = r->siblings;
    if (std::string why = raster_refusal(path, root, &siblings); !why.empty()) {
        pass_over(path, why);
        return false;
    }
    CPLStringList sibling_list;
    for (const std::string& name : siblings) sibling_list.AddString(name.c_str());
    std::string why;
    r->ds = open_as_named(path, sibling_list.List(), &why);
    if (!r->ds) {
        pass_over(path, why);
        return false;
    }
    double* gt = r->gt;
    double inv[6];
    r->srs = GDALGetSpatialRef(r->ds);
    r->width = GDALGetRasterXSize(r->ds);
    r->height = GDALGetRasterYSize(r->ds);
    r->band = GDALGetRasterCount(r->ds) >= 1 ? GDALGetRasterBand(r->ds, 1) : nullptr;
    r->unit = r->band ? GDALGetRasterUnitType(r->band) : "";
    if (r->width <= 0 || r->height <= 0 || !r->band) {
        why = "holds no samples";
    } else if (is_image(r->ds, r->band)) {
        why = "is an image, not heights";
    } else if (GDALGetRasterDataType(r->band) == GDT_Byte && r->unit.empty()) {
        // A hillshade or a scanned map: 256 grey levels that declare no length are no heights.
        why = "8-bit grey image, not heights";
    } else if (std::string blocks = block_refusal(r->ds); !blocks.empty()) {
        why = blocks;
    } else if (GDALGetGeoTransform(r->ds, gt) != CE_None || !r->srs) {
        why = "has no georeference";
        if (!r->srs && GDALGetGeoTransform(r->ds, gt) == CE_None && strcasecmp(CPLGetExtension(path.c_str()), "asc") == 0)
            why = "has no coordinate system (put its .prj beside it)";
    } else if (!std::all_of(gt, gt + 6, [](double v) { return std::isfinite(v); }) || !GDALInvGeoTransform(gt, inv)) {
        why = "its geotransform cannot be used (a pixel of no size or not a number)";
    } else if ((r->metres_per_unit = metres_per(r->unit.c_str())) == 0) {
        why = "its heights are in " + r->unit + ", not a length";
    }
    // A vertical coordinate system in feet counts where the band names no unit.
    if (why.empty() && r->unit.empty() && OSRIsCompound(r->srs))
        r->metres_per_unit = OSRGetTargetLinearUnits(r->srs, "VERT_CS", nullptr);
    if (why.empty() && !s.carried[size_t(r->crs = carried_into(s, r->srs))].reachable)
        why = "its coordinate system cannot be reached";
    if (!why.empty()) {
        pass_over(path, why);
        GDALClose(r->ds);
        return false;
    }

    int has = 0;
    r->nodata = GDALGetRasterNoDataValue(r->band, &has);
    r->has_nodata = has != 0;
    r->scale = GDALGetRasterScale(r->band, &has);
    r->offset = GDALGetRasterOffset(r->band, &has);
    if (!std::isfinite(r->scale) || r->scale == 0) r->scale = 1;
    if (!std::isfinite(r->offset)) r->offset = 0;
    int near = 0;
    if (place_samples(s, r, &near) == 0) {
        if (near == 0) {
            GDALClose(r->ds);
            return false;
        }
        r->near_only = true;  // only of use in a mosaic
    }
    r->line = "world: " + path + ": " + GDALGetDriverShortName(GDALGetDatasetDriver(r->ds)) + ", " +
              pixel_size(r->srs, gt);
    r->type = GDALGetRasterDataType(r->band);
    GDALGetBlockSize(r->band, &r->block_w, &r->block_h);
    // Opened again, and the samples placed again, when its pixels are read: a folder of
    // thousands of tiles holds no more than a few open at a time, nor their samples' places.
    GDALClose(r->ds);
    r->ds = nullptr;
    r->band = nullptr;
    r->srs = nullptr;  // its coordinate system is r->crs from now on
    forget_places(r);
    return true;
}

// True when a and b lie on one pixel grid of one coordinate system, with heights alike, and
// touch or overlap: then they are read as one mosaic. A mosaic opens its members by name
// alone, so a raster that needs a side file stays out.
bool on_one_grid(const Raster& a, const Raster& b) {
    const double* p = a.gt;
    const double* q = b.gt;
    if (p[2] != 0 || p[4] != 0 || q[2] != 0 || q[4] != 0) return false;
    if (std::fabs(p[1] - q[1]) > 1e-9 * std::fabs(p[1]) || std::fabs(p[5] - q[5]) > 1e-9 * std::fabs(p[5])) return false;
    double dc = (q[0] - p[0]) / p[1], dr = (q[3] - p[3]) / p[5];
    if (std::fabs(dc - std::round(dc)) > 1e-6 || std::fabs(dr - std::round(dr)) > 1e-6) return false;
    if (dc > a.width + 1e-6 || dc + b.width < -1e-6 || dr > a.height + 1e-6 || dr + b.height < -1e-6) return false;
    return a.has_nodata == b.has_nodata && (!a.has_nodata || a.nodata == b.nodata) && a.scale == b.scale &&
           a.offset == b.offset && a.metres_per_unit == b.metres_per_unit && a.type == b.type && a.crs == b.crs &&
           a.siblings.size() <= 1 && b.siblings.size() <= 1;
}

// The virtual raster of a mosaic: each member's pixels at its place in the mosaic's grid,
// described whole, so that the library opens a member only while its pixels are read (and
// only a few at a time).
std::string mosaic_vrt(const Raster& m, const std::vector<Raster>& all) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\"><GeoTransform>%.17g,%.17g,%.17g,%.17g,%.17g,%.17g"
                  "</GeoTransform><VRTRasterBand dataType=\"%s\" band=\"1\">",
                  m.width, m.height, m.gt[0], m.gt[1], m.gt[2], m.gt[3], m.gt[4], m.gt[5], GDALGetDataTypeName(m.type));
    std::string xml = text;
    if (m.has_nodata) {
        std::snprintf(text, sizeof text, "<NoDataValue>%.17g</NoDataValue>", m.nodata);
        xml += text;
    }
    for (size_t q = 0; q < m.members.size(); ++q) {
        const Raster& r = all[m.members[q]];
        const auto& p = m.parts[q];
        char* name = CPLEscapeString(r.path.c_str(), -1, CPLES_XML);
        xml += std::string("<SimpleSource><SourceFilename relativeToVRT=\"0\">") + name + "</SourceFilename>";
        CPLFree(name);
        std::snprintf(text, sizeof text,
                      "<SourceBand>1</SourceBand><SourceProperties RasterXSize=\"%d\" RasterYSize=\"%d\" DataType=\"%s\" "
                      "BlockXSize=\"%d\" BlockYSize=\"%d\"/><SrcRect xOff=\"0\" yOff=\"0\" xSize=\"%d\" ySize=\"%d\"/>"
                      "<DstRect xOff=\"%d\" yOff=\"%d\" xSize=\"%d\" ySize=\"%d\"/></SimpleSource>",
                      r.width, r.height, GDALGetDataTypeName(r.type), r.block_w, r.block_h, r.width, r.height, p[0], p[1],
                      r.width, r.height);
        xml += text;
    }
    return xml + "</VRTRasterBand></VRTDataset>";
}

// Joins the rasters that lie on one grid and touch (as gdalbuildvrt does) into one raster
// each, so that a sample at a seam is interpolated between the pixel centres of both sides.
// The members are marked merged; the mosaic is the raster read.
void join_mosaics(const Samples& s, std::vector<Raster>* rasters) {
    const size_t n = rasters->size();
    std::vector<size_t> group(n);  // each raster's group: the first raster in it
    for (size_t k = 0; k < n; ++k) group[k] = k;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            if (group[a] != group[b] && on_one_grid((*rasters)[a], (*rasters)[b])) {
                size_t from = std::max(group[a], group[b]), to = std::min(group[a], group[b]);
                for (size_t& g : group)
                    if (g == from) g = to;
            }
    std::vector<std::vector<size_t>> groups(n);
    for (size_t k = 0; k < n; ++k) groups[group[k]].push_back(k);
    for (size_t g = 0; g < n; ++g) {
        const std::vector<size_t>& which = groups[g];
        if (which.size() < 2) continue;
        Raster m = (*rasters)[g];
        const double* p = m.gt;
        // The members' places in pixels from the first one's origin, and the box around all.
        int c_min = INT_MAX, r_min = INT_MAX, c_max = INT_MIN, r_max = INT_MIN;
        std::vector<std::array<int, 4>> parts;
        for (size_t k : which) {
            const Raster& r = (*rasters)[k];
            int c0 = int(std::lround((r.gt[0] - p[0]) / p[1])), r0 = int(std::lround((r.gt[3] - p[3]) / p[5]));
            parts.push_back({c0, r0, c0 + r.width, r0 + r.height});
            c_min = std::min(c_min, c0), r_min = std::min(r_min, r0);
            c_max = std::max(c_max, c0 + r.width), r_max = std::max(r_max, r0 + r.height);
        }
        for (auto& part : parts) part = {part[0] - c_min, part[1] - r_min, part[2] - c_min, part[3] - r_min};
        m.path = "the mosaic of " + m.path + " and " + std::to_string(which.size() - 1) + " more";
        m.width = c_max - c_min;
        m.height = r_max - r_min;
        m.gt[0] = p[0] + c_min * p[1];
        m.gt[3] = p[3] + r_min * p[5];
        m.members = which;
        m.parts = parts;
        m.near_only = false;
        const char* drivers[] = {"VRT", nullptr};
        m.ds = GDALOpenEx(mosaic_vrt(m, *rasters).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
        if (!m.ds) continue;  // read one by one as before
        m.band = GDALGetRasterBand(m.ds, 1);
        if (place_samples(s, &m) == 0) {
            GDALClose(m.ds);
            continue;
        }
        // The mosaic spans its members' bounding box; where none of them lies it has no data.
        m.member_of.assign(size_t(s.count), -1);
        for (size_t q : which) {
            Raster& r = (*rasters)[q];
            place_samples(s, &r);
            for (int k = 0; k < s.count; ++k)
                if (m.member_of[size_t(k)] < 0 && !std::isnan(r.px[k])) m.member_of[size_t(k)] = int(q);
            forget_places(&r);
        }
        for (int k = 0; k < s.count; ++k)
            if (m.member_of[size_t(k)] < 0) m.px[k] = m.py[k] = kNotCovered;
        for (size_t q : which) (*rasters)[q].merged = true;
        rasters->push_back(std::move(m));
    }
}

// Sets the pixels of a mosaic's holes to NaN in a grid read from it: grid pixel (gc, gr)
// stands for the raster pixel around (c0 + (gc + 0.5) * step_x, r0 + (gr + 0.5) * step_y).
void mask_holes(const Raster& r, int c0, int r0, int w, int h, double step_x, double step_y, std::vector<float>* v) {
    if (r.parts.empty()) return;
    std::vector<char> in(size_t(w) * size_t(h), 0);
    auto grid_of = [](int pixel, int origin, double step) { return int(std::ceil((pixel - origin) / step - 0.5)); };
    for (const auto& p : r.parts) {
        int g0 = std::max(0, grid_of(p[0], c0, step_x)), g1 = std::min(w, grid_of(p[2], c0, step_x));
        int h0 = std::max(0, grid_of(p[1], r0, step_y)), h1 = std::min(h, grid_of(p[3], r0, step_y));
        for (int gr = h0; gr < h1; ++gr)
            std::fill(in.begin() + gr * ptrdiff_t(w) + g0, in.begin() + gr * ptrdiff_t(w) + std::max(g0, g1), 1);
    }
    for (size_t k = 0; k < in.size(); ++k)
        if (!in[k]) (*v)[k] = kVoid;
}

// True when the pixel (c, r) of a mosaic lies in none of its members.
bool in_hole(const Raster& r, int c, int row) {
    if (r.parts.empty()) return false;
    for (const auto& p : r.parts)
        if (c >= p[0] && c < p[2] && row >= p[1] && row < p[3]) return false;
    return true;
}

// Turns the values read into metres in place; voids become NaN: no-data pixels, values that
// are not numbers and, where the raster declares no no-data value, heights no place on earth
// has.
void to_metres(const Raster& r, std::vector<float>* v) {
    for (float& f : *v) {
        if ((r.has_nodata && double(f) == double(float(r.nodata))) || !std::isfinite(f)) {
            f = kVoid;
            continue;
        }
        double m = (double(f) * r.scale + r.offset) * r.metres_per_unit;
        f = (!r.has_nodata && (m < kLowest || m > kHighest)) ? kVoid : float(m);
    }
}

// Why reading the pixels c0.., r0.. (w x h) of r failed, naming the one file that failed: its
// first row that cannot be read. A mosaic's members are read one by one to find it.
std::string read_failure(const Raster& r, const std::vector<Raster>& all, int c0, int r0, int w, int h) {
    const std::string said = gdal_message();
    auto failing_row = [](GDALRasterBandH band, int c, int r, int cw, int rh) {
        std::vector<float> row(static_cast<size_t>(cw));
        for (int y = r; y < r + rh; ++y)
            if (GDALRasterIO(band, GF_Read, c, y, cw, 1, row.data(), cw, 1, GDT_Float32, 0, 0) != CE_None) return y;
        return -1;
    };
    auto damaged = [&](const Raster& f, int row) {
        return f.path + ": is damaged or incomplete (read failed at row " + std::to_string(row + 1) + " of " +
               std::to_string(f.height) + ": " + said + ")";
    };
    if (r.members.empty()) {
        int row = failing_row(r.band, c0, r0, w, h);
        return row >= 0 ? damaged(r, row) : r.path + ": " + said;
    }
    for (size_t q = 0; q < r.members.size(); ++q) {
        const auto& p = r.parts[q];
        int a0 = std::max(c0, p[0]), a1 = std::min(c0 + w, p[2]), b0 = std::max(r0, p[1]), b1 = std::min(r0 + h, p[3]);
        if (a0 >= a1 || b0 >= b1) continue;
        Raster m = all[r.members[q]];
        std::string why;
        if (!reopen(&m, &why)) return why;
        int row = failing_row(m.band, a0 - p[0], b0 - p[1], a1 - a0, b1 - b0);
        close_file(&m);
        if (row >= 0) return damaged(m, row);
    }
    return r.path + ": " + said;
}

bool read_window(const Raster& r, const std::vector<Raster>& all, int c0, int r0, int w, int h, Window* out,
                 std::string* error) {
    out->c0 = c0;
    out->r0 = r0;
    out->w = w;
    out->h = h;
    if (!r.members.empty()) {
        // A mosaic's members are read one by one, each opened only for its part of the window
        // (the virtual raster would open each member anew, coordinate system and all); the
        // holes stay void.
        out->v.assign(size_t(w) * size_t(h), kVoid);
        for (size_t q = 0; q < r.members.size(); ++q) {
            const auto& p = r.parts[q];
            int a0 = std::max(c0, p[0]), a1 = std::min(c0 + w, p[2]), b0 = std::max(r0, p[1]), b1 = std::min(r0 + h, p[3]);
            if (a0 >= a1 || b0 >= b1) continue;
            Raster f = all[r.members[q]];
            if (!reopen(&f, error)) return false;
            CPLErrorReset();
            bool ok = GDALRasterIO(f.band, GF_Read, a0 - p[0], b0 - p[1], a1 - a0, b1 - b0,
                                   out->v.data() + size_t(b0 - r0) * size_t(w) + size_t(a0 - c0), a1 - a0, b1 - b0,
                                   GDT_Float32, 0, GSpacing(w) * GSpacing(sizeof(float))) == CE_None;
            if (!ok) *error = read_failure(f, all, a0 - p[0], b0 - p[1], a1 - a0, b1 - b0);
            close_file(&f);
            if (!ok) return false;
        }
        to_metres(r, &out->v);
        return true;
    }
    out->v.resize(size_t(w) * size_t(h));
    CPLErrorReset();
    if (GDALRasterIO(r.band, GF_Read, c0, r0, w, h, out->v.data(), w, h, GDT_Float32, 0, 0) != CE_None) {
        *error = read_failure(r, all, c0, r0, w, h);
        return false;
    }
    to_metres(r, &out->v);
    return true;
}

// The fill of r's voids around the samples: their pixels and as much again on every side,
// read at a coarser grid when that is large. A mosaic's holes are not filled from.
bool make_fill(Raster& r, const std::vector<Raster>& all, std::string* error) {
    r.fill_made = true;
    int w = r.c_hi - r.c_lo + 1, h = r.r_hi - r.r_lo + 1;
    int c0 = std::max(0, r.c_lo - w), r0 = std::max(0, r.r_lo - h);
    int c1 = std::min(r.width - 1, r.c_hi + w), r1 = std::min(r.height - 1, r.r_hi + h);
    w = c1 - c0 + 1;
    h = r1 - r0 + 1;
    int step = 1;
    while (double(w) * h / (double(step) * step) > double(kFillPixels)) ++step;
    int gw = std::max(1, w / step), gh = std::max(1, h / step);
    std::vector<float> v(size_t(gw) * size_t(gh));
    CPLErrorReset();
    if (GDALRasterIO(r.band, GF_Read, c0, r0, w, h, v.data(), gw, gh, GDT_Float32, 0, 0) != CE_None) {
        *error = read_failure(r, all, c0, r0, w, h);
        return false;
    }
    to_metres(r, &v);
    mask_holes(r, c0, r0, gw, gh, double(w) / gw, double(h) / gh, &v);
    r.fill = fill_voids(std::move(v), gw, gh, c0, r0, double(w) / gw, double(h) / gh);
    return true;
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

// Heights of the samples `ks` (all covered by r) into height[]. Without `fill`, a sample whose
// pixels hold a void keeps no height (a coarser raster may hold it) and is noted in void_in[]
// as void in r (`index`) unless a finer raster has it as void already; with `fill`, void
// pixels take r's fill (NaN when it has no valid pixel around them) and the sample is counted
// in in_void[]. At the edge of a mosaic's hole the pixels beyond the edge take those of the
// cell within, as at a raster's outer edge. The pixels are read in one window when it is small
// enough, else sample by sample.
bool sample_raster(Raster& r, const std::vector<Raster>& all, int index, const std::vector<int>& ks, bool fill,
                   double* height, std::vector<int>* void_in, std::vector<char>* in_void, std::string* error) {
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
    long long w = c_hi - c_lo + 1, h = r_hi - r_lo + 1;
    if (w * h > kWindowPixels && ks.size() > 1) {  // too wide a spread for one window
        for (int k : ks)
            if (!sample_raster(r, all, index, {k}, fill, height, void_in, in_void, error)) return false;
        return true;
    }
    Window win;
    if (!read_window(r, all, c_lo, r_lo, int(w), int(h), &win, error)) return false;
    for (size_t n = 0; n < ks.size(); ++n) {
        const Cell& c = cells[n];
        float p[4] = {win.at(c.c0, c.r0), win.at(c.c1, c.r0), win.at(c.c0, c.r1), win.at(c.c1, c.r1)};
        const int pc[4] = {c.c0, c.c1, c.c0, c.c1}, pr[4] = {c.r0, c.r0, c.r1, c.r1};
        bool hole[4];
        for (int q = 0; q < 4; ++q) hole[q] = std::isnan(p[q]) && in_hole(r, pc[q], pr[q]);
        // A pixel in a hole takes its neighbour across the cell's row, else its column, else
        // the one across: the sample lies in a member, so one of the four does.
        for (int q = 0; q < 4; ++q)
            if (hole[q]) {
                int by = !hole[q ^ 1] ? q ^ 1 : !hole[q ^ 2] ? q ^ 2 : q ^ 3;
                p[q] = p[by];
            }
        bool is_void = false;
        for (int q = 0; q < 4; ++q) {
            if (!std::isnan(p[q])) continue;
            is_void = true;
            if (!fill) break;
            int at = hole[q] ? (!hole[q ^ 1] ? q ^ 1 : !hole[q ^ 2] ? q ^ 2 : q ^ 3) : q;
            if (!r.fill_made && !make_fill(r, all, error)) return false;
            p[q] = r.fill.at(pc[at], pr[at]);
        }
        if (is_void && !fill) {
            if ((*void_in)[size_t(ks[n])] < 0) (*void_in)[size_t(ks[n])] = index;
            continue;
        }
        if (is_void) (*in_void)[size_t(ks[n])] = 1;
        height[ks[n]] = (1 - c.fr) * ((1 - c.fc) * p[0] + c.fc * p[1]) + c.fr * ((1 - c.fc) * p[2] + c.fc * p[3]);
    }
    return true;
}

// A height in the viewer's units, in which neighbouring samples lie 500 apart: metres times
// 500 / spacing, rounded (halves away from zero) and kept within 16 bits.
int16_t to_height(double metres, int spacing) {
    double v = std::round(metres * 500.0 / spacing);
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// The SRTM tile that holds a place, as its file is named: N47E011.
std::string srtm_name(double lat, double lon) {
    int la = int(std::floor(lat)), lo = int(std::floor(lon));
    if (la > 89) la = 89;
    if (lo > 179) lo = 179;
    char name[32];
    std::snprintf(name, sizeof name, "%c%02d%c%03d", la < 0 ? 'S' : 'N', std::abs(la), lo < 0 ? 'W' : 'E', std::abs(lo));
    return name;
}

// The library refuses every network request: a project's data is read from its own files.
CPLHTTPResult* refuse_request(const char*, CSLConstList, GDALProgressFunc, void*, CPLHTTPFetchWriteFunc, void*, void*) {
    auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
    result->nStatus = 1;
    result->pszErrBuf = CPLStrdup("network access is off");
    return result;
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
    // Nothing from the network, for the whole run: no HTTP, no /vsicurl/ and its kin (they
    // find only files of an ending no file has), no coordinate grids fetched by PROJ.
    CPLSetConfigOption("CPL_VSIL_CURL_ALLOWED_EXTENSIONS", ".qor-no-network");
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "1");
    CPLSetConfigOption("GDAL_HTTP_MAX_RETRY", "0");
    CPLSetConfigOption("PROJ_NETWORK", "OFF");
    CPLHTTPSetFetchCallback(refuse_request, nullptr);
    OSRSetPROJEnableNetwork(FALSE);
    // No side files beyond those the editor names: no folder listing, no .aux.xml read or
    // written.
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    CPLSetConfigOption("CPL_VSIL_GZIP_WRITE_PROPERTIES", "NO");
    // A project's .vrt is data, never code to run.
    CPLSetConfigOption("GDAL_VRT_ENABLE_PYTHON", "NO");
    // Only the formats the editor reads, so that starting costs little time and memory.
    GDALRegister_GTiff();
    GDALRegister_SRTMHGT();
    GDALRegister_AAIGrid();
    GDALRegister_USGSDEM();
    GDALRegister_DTED();
    GDALRegister_VRT();
    GDALSetCacheMax(8 << 20);
    // A mosaic keeps few of its members open at a time.
    CPLSetConfigOption("GDAL_MAX_DATASET_POOL_SIZE", "16");
    // GDAL's own messages are not shown; the editor says which file failed and why.
    CPLSetErrorHandler(CPLQuietErrorHandler);
}

int elevation_tile(const std::vector<std::string>& files, const std::string& root, const WorldArgs& args,
                   int spacing, int16_t* out, TileCounts* counts, std::string* error) {
    forget_listings();
    Samples s;
    s.spacing = spacing;
    s.n = tile_samples(spacing);
    s.count = s.n * s.n;
    s.lon.resize(size_t(s.count));
    s.lat.resize(size_t(s.count));
    for (int k = 0; k < s.count; ++k) {
        double x = double(args.x) + double(spacing) * (k % s.n);
        double z = double(args.z) + double(spacing) * (k / s.n);
        if (!sample_position(x, z, args.longitude, args.latitude, &s.lat[k], &s.lon[k]))
            s.lat[k] = s.lon[k] = kNotCovered;  // beyond the poles: no data anywhere
    }

    std::vector<Raster> rasters;
    for (const std::string& path : files) {
        Raster r;
        if (open_raster(path, root, s, &r)) rasters.push_back(std::move(r));
    }
    join_mosaics(s, &rasters);
    // The finest raster first: where files overlap it wins. Equal ones go by name.
    std::vector<size_t> order;
    for (size_t k = 0; k < rasters.size(); ++k)
        if (!rasters[k].merged && !rasters[k].near_only) order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rasters[a].fineness > rasters[b].fineness; });

    // Each raster in turn gives the samples no finer one held; then the voids that no raster
    // held are filled, each in the finest raster that has it.
    std::vector<double> height(size_t(s.count), kNotCovered);
    std::vector<int> void_in(size_t(s.count), -1), supplier(size_t(s.count), -1);
    std::vector<char> in_void(size_t(s.count), 0);
    bool ok = true;
    for (bool fill : {false, true}) {
        for (size_t o = 0; o < order.size() && ok; ++o) {
            Raster& r = rasters[order[o]];
            if (r.members.empty()) place_samples(s, &r);
            std::vector<std::vector<int>> rows(size_t(s.n));
            bool any = false;
            for (int k = 0; k < s.count; ++k)
                if (std::isnan(height[k]) && !std::isnan(r.px[k]) && (!fill || void_in[k] == int(o))) {
                    rows[size_t(k / s.n)].push_back(k);
                    any = true;
                }
            if (any) ok = reopen(&r, error);
            for (int j = 0; j < s.n && ok && any; ++j) {
                const std::vector<int>& ks = rows[size_t(j)];
                ok = sample_raster(r, rasters, int(o), ks, fill, height.data(), &void_in, &in_void, error);
                for (int k : ks)
                    if (!std::isnan(height[k]) && supplier[k] < 0) supplier[k] = int(order[o]);
            }
            r.fill = VoidFill{};  // its samples are done: one fill at a time is held
            close_file(&r);
            if (r.members.empty()) forget_places(&r);
        }
    }
    for (Raster& r : rasters)
        if (r.ds) GDALClose(r.ds);
    if (!ok) return -1;

    *counts = TileCounts{};
    std::set<std::string> missing;
    for (int k = 0; k < s.count; ++k) {
        bool has = !std::isnan(height[k]);
        out[k] = has ? to_height(height[k], spacing) : 0;  // where no file reaches: sea
        counts->covered += has;
        counts->in_voids += in_void[size_t(k)] != 0;
        if (!has && !in_void[size_t(k)]) {
            ++counts->outside;
            if (!std::isnan(s.lat[k])) missing.insert(srtm_name(s.lat[k], s.lon[k]));
        }
        if (supplier[k] < 0) continue;
        // A mosaic's sample is its member's that covers it.
        const Raster& r = rasters[size_t(supplier[k])];
        ++rasters[r.member_of.empty() ? size_t(supplier[k]) : size_t(r.member_of[size_t(k)])].supplied;
    }
    if (counts->covered > 0)
        for (const Raster& r : rasters) {
            if (!r.members.empty() || r.near_only) continue;
            if (r.supplied > 0)
                std::fprintf(stderr, "%s: supplied %d samples\n", r.line.c_str(), r.supplied);
            else
                std::fprintf(stderr, "%s: supplied no samples (finer data holds its part of the tile)\n", r.line.c_str());
        }
    // Near the poles a tile spans many degrees of longitude: the first few tiles are named.
    int named = 0;
    for (const std::string& name : missing) {
        counts->missing.push_back(name);
        if (++named <= kMissingNamed)
            std::fprintf(stderr, "world: no data for %s: put %s.hgt into dem/\n", name.c_str(), name.c_str());
    }
    if (named > kMissingNamed) std::fprintf(stderr, "world: no data for %d more SRTM tiles\n", named - kMissingNamed);
    return counts->covered;
}
