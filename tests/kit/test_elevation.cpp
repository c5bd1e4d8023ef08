// SPDX-License-Identifier: MIT
// The world editor's tile from elevation rasters: where each sample lies on the earth, how its
// height is read from the rasters of the project, and what is done with bad or missing data.
// The rasters are made here with GDAL; their heights are linear in the pixel position, so the
// bilinear mean at any place is the function itself there.
#include "rasters.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kt::kTileSampleCount;
using kt::kTileSamples;
constexpr int N = kTileSamples;

TEST(SamplePosition, TheManagersModelInDegreesWithoutCuttingToMinutes) {
    const struct { int16_t lon0, lat0; double x, z, lat, lon; } cases[] = {
        {-7, 3090, 0, 0, 51.5, -7 / 60.0},
        {0, 0, 1855, 1855, 1 / 60.0, 1855 / (1855 * std::cos(1 / 60.0 / 180 * 3.1415926)) / 60},
        {0, 0, 0, 927.5, 0.5 / 60, 0},                      // half a minute is kept
        {-4200, -1980, -50000, -50000, (-1980 - 50000 / 1855.0) / 60,
         (-4200 - 50000 / (1855 * std::cos((1980 + 50000 / 1855.0) / 60 / 180 * 3.1415926))) / 60},
        {600, 5400, 90000, 0, 90, 10},                      // at the pole the origin's longitude
        {10790, 0, 1855 * 20, 0, 0, -179 - 50 / 60.0},      // past 180 east comes round to the west
    };
    for (const auto& c : cases) {
        double lat, lon;
        ASSERT_TRUE(sample_position(c.x, c.z, c.lon0, c.lat0, &lat, &lon)) << c.x << "," << c.z;
        EXPECT_NEAR(lat, c.lat, 1e-9) << c.x << "," << c.z;
        EXPECT_NEAR(lon, c.lon, 1e-9) << c.x << "," << c.z;
    }
    double lat, lon;
    EXPECT_FALSE(sample_position(0, 1855, 0, 5400, &lat, &lon));   // beyond the north pole
    EXPECT_FALSE(sample_position(0, -1, 0, -5400, &lat, &lon));    // and the south pole
    EXPECT_FALSE(sample_position(0, 0, 0, 32767, &lat, &lon));
}

// A raster around the tile of args, in its coordinate system, with `pixel` units a pixel
// and a margin of `margin` pixels beyond the tile's outermost samples. Its grid is shifted by
// odd fractions of a pixel, so that no sample lies just between two pixels, where the
// rounding of a half would be a toss-up.
kt::RasterToMake around(const WorldArgs& args, const char* driver, int epsg, double pixel, int margin,
                      kt::PixelFunction value) {
    std::vector<double> x, y;
    kt::sample_coordinates(args, epsg, &x, &y);
    double west = *std::min_element(x.begin(), x.end()), east = *std::max_element(x.begin(), x.end());
    double south = *std::min_element(y.begin(), y.end()), north = *std::max_element(y.begin(), y.end());
    kt::RasterToMake s{driver, epsg, {}, 0, 0, value};
    s.gt[0] = (std::floor(west / pixel - margin) - 0.37) * pixel;
    s.gt[1] = pixel;
    s.gt[3] = (std::ceil(north / pixel + margin) + 0.29) * pixel;
    s.gt[5] = -pixel;
    s.width = int(std::ceil((east - s.gt[0]) / pixel)) + margin;
    s.height = int(std::ceil((s.gt[3] - south) / pixel)) + margin;
    return s;
}

// Every sample of the tile is the raster's function at its place.
void expect_function(const std::vector<int16_t>& tile, const WorldArgs& args, const kt::RasterToMake& s) {
    std::vector<double> x, y;
    kt::sample_coordinates(args, s.epsg, &x, &y);
    int wrong = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        double e = kt::expected_at(s, x[k], y[k]);
        ASSERT_FALSE(std::isnan(e)) << k;
        if (tile[k] != e && ++wrong < 5)
            ADD_FAILURE() << "sample " << k << ": " << tile[k] << ", expected " << e << " u " << std::setprecision(17)
                          << (x[k] - s.gt[0]) / s.gt[1] - 0.5 << " v " << (y[k] - s.gt[3]) / s.gt[5] - 0.5 << " w "
                          << s.width << " h " << s.height;
    }
}

TEST(ElevationTile, EachSampleIsTheRastersHeightAtItsPlace) {
    const struct {
        const char* what; const char* driver; const char* name; int epsg; double pixel; WorldArgs args;
    } cases[] = {
        {"GeoTIFF in degrees", "GTiff", "alps.tif", 4326, 1 / 120.0, {0, 0, 600, 2820}},
        {"south and west", "GTiff", "andes.TIF", 4326, 1 / 120.0, {-50000, -50000, -4200, -1980}},
        {"ASCII grid", "AAIGrid", "grid.asc", 4326, 1 / 100.0, {150000, -100000, 600, 2820}},
        {"UTM GeoTIFF", "GTiff", "utm.tiff", 32632, 150, {0, 0, 600, 2820}},
        {"UTM south", "GTiff", "utm_south.tif", 32719, 200, {0, 0, -4200, -1980}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir dir;
        // Heights rise 3 m a column eastwards and fall 2 m a row southwards; below the sea too.
        kt::RasterToMake s = around(c.args, c.driver, c.epsg, c.pixel, 3,
                                  [](double u, double v) { return 3 * u - 2 * v - 50; });
        ASSERT_TRUE(kt::make_raster(dir.file(c.name), s));
        int covered = 0;
        std::vector<int16_t> tile = kt::cut_tile({dir.file(c.name)}, c.args, &covered);
        EXPECT_EQ(covered, kTileSampleCount);
        expect_function(tile, c.args, s);
        EXPECT_LT(*std::min_element(tile.begin(), tile.end()), 0);  // kept below sea level
    }
}

TEST(ElevationTile, TwoSrtmTilesAcrossTheirEdge) {
    qt::TempDir dir;
    mkdir(dir.file("dem").c_str(), 0700);
    // One height function over both files: 1 m for each sample eastwards, 2 m northwards, from
    // the south-west corner of N46E010; the edge row at 47 degrees is in both files alike.
    kt::make_hgt(dir.file("dem/N46E010.hgt"), [](int c, int r) { return int16_t(c + 2 * (1200 - r)); });
    kt::make_hgt(dir.file("dem/n47e010.HGT"), [&](int c, int r) { return int16_t(c + 2 * (2400 - r)); });
    WorldArgs args{0, -25000, 600, 2820};  // from 46.78 to 47.22 degrees north
    std::vector<std::string> files = elevation_files((dir.path() + "/").c_str());
    ASSERT_EQ(files.size(), 2u);
    int covered = 0;
    std::vector<int16_t> tile = kt::cut_tile(files, args, &covered);
    EXPECT_EQ(covered, kTileSampleCount);
    std::vector<double> lon, lat;
    kt::sample_coordinates(args, 4326, &lon, &lat);
    int wrong = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        double e = std::round((lon[k] - 10) * 1200 + 2 * (lat[k] - 46) * 1200);
        if (tile[k] != e && ++wrong < 5) ADD_FAILURE() << "sample " << k << ": " << tile[k] << ", expected " << e;
    }
    EXPECT_LT(lat[0], 47);
    EXPECT_GT(lat[kTileSampleCount - 1], 47);
}

TEST(ElevationTile, VoidsAreFilledWithinTheRangeOfTheirRim) {
    qt::TempDir dir;
    WorldArgs args{0, 0, 600, 2820};
    // Heights by row only; two rows are void across the whole raster: samples touching them
    // lie between the rows above and below, the others are exact.
    kt::RasterToMake s = around(args, "GTiff", 4326, 1 / 120.0, 3, [](double, double v) { return 100 + 5 * v; });
    const int void_row = s.height / 2;
    s.has_nodata = true;
    s.nodata = -9999;
    s.is_void = [&](int, int r) { return r == void_row || r == void_row + 1; };
    ASSERT_TRUE(kt::make_raster(dir.file("voids.tif"), s));

    int covered = 0;
    std::vector<int16_t> tile = kt::cut_tile({dir.file("voids.tif")}, args, &covered);
    EXPECT_EQ(covered, kTileSampleCount);
    std::vector<double> lon, lat;
    kt::sample_coordinates(args, 4326, &lon, &lat);
    int touching = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        double v = (lat[k] - s.gt[3]) / s.gt[5] - 0.5;
        int r0 = int(std::floor(v));
        if (r0 + 1 >= void_row && r0 <= void_row + 1) {
            ++touching;
            ASSERT_GE(tile[k], 100 + 5 * (void_row - 1)) << "sample " << k;
            ASSERT_LE(tile[k], 100 + 5 * (void_row + 2)) << "sample " << k;
        } else {
            ASSERT_EQ(tile[k], std::round(100 + 5 * v)) << "sample " << k;
        }
    }
    EXPECT_GT(touching, 0) << "the void lies between samples";

    // A raster that is void everywhere covers nothing.
    s.is_void = [](int, int) { return true; };
    ASSERT_TRUE(kt::make_raster(dir.file("empty.tif"), s));
    kt::cut_tile({dir.file("empty.tif")}, args, &covered);
    EXPECT_EQ(covered, 0);
}

TEST(ElevationTile, TheFinerRasterWinsAndUncoveredSamplesAreSea) {
    qt::TempDir dir;
    WorldArgs args{0, 0, 600, 2820};
    // a.tif: coarse, 700 m all over the west of the tile; b.tif: four times finer, over the
    // south-west quarter only; nothing over the east half.
    kt::RasterToMake coarse = around(args, "GTiff", 4326, 1 / 30.0, 2, [](double, double) { return 700; });
    kt::RasterToMake fine = around(args, "GTiff", 4326, 1 / 120.0, 0, [](double u, double v) { return 2 * u + v; });
    std::vector<double> lon, lat;
    kt::sample_coordinates(args, 4326, &lon, &lat);
    double mid_lon = lon[N / 2] + 0.001, mid_lat = lat[N / 2 * N] + 0.001;
    coarse.width = int((mid_lon - coarse.gt[0]) / coarse.gt[1]);
    fine.width = int((mid_lon - fine.gt[0]) / fine.gt[1]);
    double fine_south = fine.gt[3] + fine.height * fine.gt[5];
    fine.gt[3] = fine_south + std::ceil((mid_lat - fine_south) / fine.gt[1]) * fine.gt[1];
    fine.height = int(std::lround((fine.gt[3] - fine_south) / fine.gt[1]));
    ASSERT_TRUE(kt::make_raster(dir.file("a.tif"), coarse));
    ASSERT_TRUE(kt::make_raster(dir.file("b.tif"), fine));

    int covered = 0;
    std::vector<int16_t> tile = kt::cut_tile({dir.file("a.tif"), dir.file("b.tif")}, args, &covered);
    int from_fine = 0, from_coarse = 0, sea = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        double in_fine = kt::expected_at(fine, lon[k], lat[k]);
        bool east = lon[k] > coarse.gt[0] + coarse.width * coarse.gt[1];
        if (!std::isnan(in_fine)) {
            ASSERT_EQ(tile[k], in_fine) << k;
            ++from_fine;
        } else if (east) {
            ASSERT_EQ(tile[k], 0) << k;
            ++sea;
        } else {
            ASSERT_EQ(tile[k], 700) << k;
            ++from_coarse;
        }
    }
    EXPECT_EQ(covered, kTileSampleCount - sea);
    EXPECT_GT(from_fine, 0);
    EXPECT_GT(from_coarse, 0);
    EXPECT_GT(sea, 0);
}

TEST(ElevationTile, BeyondThePoleNothingIsCovered) {
    qt::TempDir dir;
    // 80 to 90 degrees north all round the earth; the tile runs over the pole.
    kt::RasterToMake s{"GTiff", 4326, {-180, 0.25, 0, 90, 0, -0.25}, 1440, 40,
                     [](double, double v) { return 1000 + v; }};
    ASSERT_TRUE(kt::make_raster(dir.file("arctic.tif"), s));
    WorldArgs args{-25000, 160000, 0, 5300};  // 89.8 to 90.2 degrees
    int covered = 0;
    std::vector<int16_t> tile = kt::cut_tile({dir.file("arctic.tif")}, args, &covered);
    double lat, lon;
    int on_earth = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        bool here = sample_position(args.x + kt::kSpacing * (k % N), args.z + kt::kSpacing * (k / N),
                                    0, 5300, &lat, &lon);
        on_earth += here;
        if (!here) {
            ASSERT_EQ(tile[k], 0) << k;
        }
    }
    EXPECT_EQ(covered, on_earth);
    EXPECT_GT(on_earth, 0);
    EXPECT_LT(on_earth, kTileSampleCount);
}

TEST(ElevationTile, UnusableFilesArePassedOverWithAReason) {
    qt::TempDir dir;
    WorldArgs args{0, 0, 600, 2820};
    kt::RasterToMake good = around(args, "GTiff", 4326, 1 / 120.0, 3, [](double, double) { return 5; });
    kt::RasterToMake bare = good;
    bare.epsg = 0;
    bare.gt[1] = bare.gt[5] = 0;
    ASSERT_TRUE(kt::make_raster(dir.file("bare.tif"), bare));
    qt::write_file(dir.file("text.tif"), "not a raster\n");
    qt::write_file(dir.file("N47E010.hgt"), std::string(1201 * 1201, '\1'));  // half an SRTM tile
    qt::write_file(dir.file("flat.vrt"),
                   "<VRTDataset rasterXSize=\"10\" rasterYSize=\"10\"><SRS>EPSG:4326</SRS>"
                   "<GeoTransform>10, 0, 0, 47, 0, 0</GeoTransform>"
                   "<VRTRasterBand dataType=\"Int16\" band=\"1\"/></VRTDataset>\n");
    qt::write_file(dir.file("none.asc"), "ncols 0\nnrows 0\nxllcorner 10\nyllcorner 47\ncellsize 1\n");
    const struct { const char* name; const char* why; } cases[] = {
        {"bare.tif", "has no georeference"},
        {"text.tif", "is not a GeoTIFF; passed over"},
        {"N47E010.hgt", "is not an SRTM tile (its 1442401 bytes are not 1201 x 1201 or 3601 x 3601 samples"},
        {"flat.vrt", "its geotransform cannot be used (a pixel of no size or not a number)"},
        {"none.asc", "is not an ASCII grid (Invalid dataset dimensions"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases) files.push_back(dir.file(c.name));
    testing::internal::CaptureStderr();
    int covered = -1;
    std::string error;
    std::vector<int16_t> tile = kt::cut_tile(files, args, &covered, &error);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(covered, 0) << error;
    for (const auto& c : cases)
        EXPECT_NE(said.find("world: " + dir.file(c.name) + ": " + c.why), std::string::npos) << c.name << "\n" << said;
}

TEST(ElevationTile, AReadErrorIsAnErrorNotSea) {
    qt::TempDir dir;
    WorldArgs args{0, 0, 600, 2820};
    kt::RasterToMake s = around(args, "GTiff", 4326, 1 / 240.0, 3, [](double u, double) { return u; });
    ASSERT_TRUE(kt::make_raster(dir.file("cut.tif"), s));
    std::string bytes = qt::read_file(dir.file("cut.tif"));
    qt::write_file(dir.file("cut.tif"), bytes.substr(0, bytes.size() / 2));  // the rows end half way
    int covered = 0;
    std::string error;
    kt::cut_tile({dir.file("cut.tif")}, args, &covered, &error);
    EXPECT_EQ(covered, -1);
    EXPECT_NE(error.find(dir.file("cut.tif")), std::string::npos) << error;
}

TEST(ElevationFiles, RastersOfTheProjectAndItsDemFolder) {
    qt::TempDir dir;
    mkdir(dir.file("dem").c_str(), 0700);
    mkdir(dir.file("dem/folder.tif").c_str(), 0700);
    for (const char* name : {"b.TIF", "a.hgt", "c.tiff", "d.asc", "e.DEM", "f.dt0", "g.dt1", "h.DT2", "i.vrt",
                             "qor.qpj", "cols.qcd", "tif", "notes.txt", "dem/x.hgt", "dem/w.tif"})
        qt::write_file(dir.file(name), "x");
    ASSERT_EQ(mkfifo(dir.file("dem/pipe.hgt").c_str(), 0600), 0);  // listed, never opened: passed over
    ASSERT_EQ(symlink(dir.file("a.hgt").c_str(), dir.file("dem/link.hgt").c_str()), 0);
    const std::string d = dir.path() + "/";
    std::vector<std::string> expected;
    for (const char* name : {"a.hgt", "b.TIF", "c.tiff", "d.asc", "e.DEM", "f.dt0", "g.dt1", "h.DT2", "i.vrt",
                             "dem/link.hgt", "dem/pipe.hgt", "dem/w.tif", "dem/x.hgt"})
        expected.push_back(d + name);
    EXPECT_EQ(elevation_files(d.c_str()), expected);
    EXPECT_EQ(elevation_files(dir.path().c_str()), expected);  // without the closing '/'

    qt::ChangeDir cd(dir.path());  // an empty project directory is the working directory
    for (std::string& e : expected) e.erase(0, d.size());
    EXPECT_EQ(elevation_files(""), expected);
    EXPECT_TRUE(elevation_files("/nonexistent/").empty());
}

}  // namespace

namespace {

TEST(ElevationTile, FeetScaleAndOffsetBecomeMetresImagesAreNotHeights) {
    WorldArgs args{0, 0, 600, 2820};
    // Raw values 3 u - 2 v + 1000; in metres (raw * scale + offset) * metres per unit.
    const struct { const char* what; const char* unit; double scale, offset, metres_per_unit; } cases[] = {
        {"feet", "ft", 1, 0, 0.3048},
        {"foot", "foot", 1, 0, 0.3048},
        {"US survey foot", "US survey foot", 1, 0, 1200.0 / 3937},
        {"metres", "metre", 1, 0, 1},
        {"no unit is metres", nullptr, 1, 0, 1},
        {"scale and offset", "m", 0.5, -100, 1},
        {"tenths of feet above 10 ft", "ft", 0.1, 10, 0.3048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir dir;
        auto raw = [](double u, double v) { return 3 * u - 2 * v + 1000; };
        kt::RasterToMake s = around(args, "GTiff", 4326, 1 / 120.0, 3, raw);
        s.unit = c.unit;
        s.scale = c.scale;
        s.offset = c.offset;
        ASSERT_TRUE(kt::make_raster(dir.file("h.tif"), s));
        int covered = 0;
        std::vector<int16_t> tile = kt::cut_tile({dir.file("h.tif")}, args, &covered);
        ASSERT_EQ(covered, kTileSampleCount);
        kt::RasterToMake metres = s;
        metres.value = [&](double u, double v) { return (raw(u, v) * c.scale + c.offset) * c.metres_per_unit; };
        expect_function(tile, args, metres);
    }

    {
        // A vertical coordinate system in US survey feet where the band names no unit.
        SCOPED_TRACE("vertical feet");
        qt::TempDir dir;
        kt::RasterToMake s = around(args, "GTiff", 4326, 1 / 120.0, 3, [](double u, double v) { return 3 * u - 2 * v + 1000; });
        ASSERT_TRUE(kt::make_raster(dir.file("h.tif"), s));
        char gt[256];
        std::snprintf(gt, sizeof gt, "%.17g, %.17g, 0, %.17g, 0, %.17g", s.gt[0], s.gt[1], s.gt[3], s.gt[5]);
        qt::write_file(dir.file("navd.vrt"),
                       "<VRTDataset rasterXSize=\"" + std::to_string(s.width) + "\" rasterYSize=\"" +
                           std::to_string(s.height) + "\"><SRS>EPSG:4326+6360</SRS><GeoTransform>" + gt +
                           "</GeoTransform><VRTRasterBand dataType=\"Float32\" band=\"1\"><SimpleSource>"
                           "<SourceFilename relativeToVRT=\"1\">h.tif</SourceFilename><SourceBand>1</SourceBand>"
                           "</SimpleSource></VRTRasterBand></VRTDataset>\n");
        int covered = 0;
        std::vector<int16_t> tile = kt::cut_tile({dir.file("navd.vrt")}, args, &covered);
        ASSERT_EQ(covered, kTileSampleCount);
        kt::RasterToMake metres = s;
        metres.value = [](double u, double v) { return (3 * u - 2 * v + 1000) * 1200.0 / 3937; };
        expect_function(tile, args, metres);
    }

    qt::TempDir dir;
    kt::RasterToMake s = around(args, "GTiff", 4326, 1 / 120.0, 3, [](double, double) { return 100; });
    kt::RasterToMake colour = s, degrees = s;
    colour.bands = 3;
    degrees.unit = "degree";
    ASSERT_TRUE(kt::make_raster(dir.file("photo.tif"), colour));
    ASSERT_TRUE(kt::make_raster(dir.file("slope.tif"), degrees));
    testing::internal::CaptureStderr();
    int covered = -1;
    kt::cut_tile({dir.file("photo.tif"), dir.file("slope.tif")}, args, &covered);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(covered, 0);
    EXPECT_NE(said.find("photo.tif: is an image, not heights; passed over"), std::string::npos) << said;
    EXPECT_NE(said.find("slope.tif: its heights are in degree, not a length; passed over"), std::string::npos) << said;
}

TEST(ElevationTile, ImplausibleValuesAreVoidsAndLongitudesTo360Wrap) {
    // West of Greenwich (47 N, 10 W) from a raster in longitudes 340 .. 360.
    WorldArgs args{0, 0, -600, 2820};
    qt::TempDir dir;
    kt::RasterToMake s = around(args, "GTiff", 4326, 1 / 120.0, 3, [](double u, double) { return 200 + u; });
    s.gt[0] += 360;
    ASSERT_GT(s.gt[0], 180);
    // Without a declared no-data value, -30000 and 1e30 are no heights on earth: voids.
    const int bad_col = s.width / 2;
    s.is_void = [&](int c, int) { return c == bad_col || c == bad_col + 1; };
    s.nodata = -30000;
    ASSERT_TRUE(kt::make_raster(dir.file("west.tif"), s));
    int covered = 0;
    TileCounts counts;
    std::vector<int16_t> tile = kt::cut_tile({dir.file("west.tif")}, args, &covered, nullptr, kt::kSpacing, "", &counts);
    EXPECT_EQ(covered, kTileSampleCount);
    EXPECT_GT(counts.in_voids, 0);
    EXPECT_EQ(counts.outside, 0);
    for (int16_t h : tile) {
        ASSERT_GE(h, 200);
        ASSERT_LE(h, 200 + s.width);
    }
}

TEST(ElevationTile, AVoidOf1200PixelsIsFilledFromItsRim) {
    // A 1-arc-second tile with a square void of 1200 x 1200 pixels around 47.5 N, 10.5 E, in
    // the middle of the tile: its rim lies at 575 to 725 m, the west of the tile rises to 1700 m.
    qt::TempDir dir;
    const int n = 3601, v0 = 1200, v1 = 2400;
    auto height = [](int c, int r) { return int16_t(500 + (c + r) / 16 + (c < 600 ? (600 - c) * 2 : 0)); };
    kt::make_hgt(dir.file("N47E010.hgt"), [&](int c, int r) {
        return c >= v0 && c < v1 && r >= v0 && r < v1 ? int16_t(-32768) : height(c, r);
    }, n);
    int16_t rim_lo = 32767, rim_hi = -32768;
    for (int k = v0 - 1; k <= v1; ++k)
        for (int16_t h : {height(k, v0 - 1), height(k, v1), height(v0 - 1, k), height(v1, k)}) {
            rim_lo = std::min(rim_lo, h);
            rim_hi = std::max(rim_hi, h);
        }
    WorldArgs args{-25000, -25000, 630, 2850};  // centred on 47.5 N, 10.5 E
    int covered = 0;
    TileCounts counts;
    std::vector<int16_t> tile = kt::cut_tile({dir.file("N47E010.hgt")}, args, &covered, nullptr, kt::kSpacing, "", &counts);
    EXPECT_EQ(covered, kTileSampleCount);
    EXPECT_EQ(counts.outside, 0);
    EXPECT_GT(counts.in_voids, kTileSampleCount / 3);
    std::vector<double> lon, lat;
    kt::sample_coordinates(args, 4326, &lon, &lat);
    int inside = 0;
    for (int k = 0; k < kTileSampleCount; ++k) {
        double c = (lon[k] - 10) * 3600, r = (48 - lat[k]) * 3600;
        if (c > v0 + 1 && c < v1 - 1 && r > v0 + 1 && r < v1 - 1) {
            ++inside;
            ASSERT_GE(tile[k], rim_lo) << k;
            ASSERT_LE(tile[k], rim_hi) << k;
        }
    }
    EXPECT_GT(inside, kTileSampleCount / 4);
}

TEST(ElevationTile, SpacingSetsTheSamplesAndScalesTheHeights) {
    // Heights in the viewer's units are metres times 500 / S; the samples lie S apart.
    WorldArgs args{0, 0, 600, 2820};
    qt::TempDir dir;
    kt::RasterToMake s = around(args, "GTiff", 4326, 1 / 120.0, 3, [](double u, double v) { return 3 * u - 2 * v + 700; });
    ASSERT_TRUE(kt::make_raster(dir.file("h.tif"), s));
    for (int spacing : {500, 1000, 2000, 625}) {
        SCOPED_TRACE(spacing);
        int covered = 0;
        std::vector<int16_t> tile = kt::cut_tile({dir.file("h.tif")}, args, &covered, nullptr, spacing);
        const int n = tile_samples(spacing);
        ASSERT_EQ(tile.size(), size_t(n) * n);
        EXPECT_EQ(covered, n * n);
        std::vector<double> lon, lat;
        kt::sample_coordinates(args, 4326, &lon, &lat, spacing);
        for (int k = 0; k < n * n; k += 7) {
            double u = (lon[k] - s.gt[0]) / s.gt[1] - 0.5, v = (lat[k] - s.gt[3]) / s.gt[5] - 0.5;
            ASSERT_EQ(tile[k], std::round((3 * u - 2 * v + 700) * 500 / spacing)) << k;
        }
        // The last sample lies at the tile's far corner, 50 km east and north.
        double lat_end, lon_end;
        ASSERT_TRUE(sample_position(50000, 50000, 600, 2820, &lat_end, &lon_end));
        EXPECT_DOUBLE_EQ(lat[n * n - 1], lat_end);
        EXPECT_DOUBLE_EQ(lon[n * n - 1], lon_end);
    }
}

TEST(WorldSettings, SpacingFromWorldIniOrTheDefault) {
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    int spacing = 0;
    std::string error;
    ASSERT_TRUE(read_spacing(d.c_str(), &spacing, &error));
    EXPECT_EQ(spacing, 1000);  // no file
    // Files of 64 KiB and one byte more, whose last line is cut off by a reading of 64 KiB.
    const std::string comment = "# " + std::string(64 * 1024 - 2 - 15 - 15, 'x') + "\n";
    const struct { std::string text; int spacing; const char* error; } cases[] = {
        {"spacing = 500\n", 500, nullptr},
        {"spacing = 500\n" + comment + "spacing = 2000\n", 2000, nullptr},
        {"spacing = 500\n" + comment + "spacing = 2000 \n", 0, "world.ini, is larger than 64 KiB"},
        {"  spacing=2000  # 26 x 26 samples\r\n", 2000, nullptr},
        {"# only a comment\n\n", 1000, nullptr},
        {"spacing\t=\t625", 625, nullptr},
        {"spacing = 278\n", 0, "line 1 (\"spacing = 278\"), has a spacing a tile cannot have"},
        {"spacing = 250\n", 0, "has a spacing a tile cannot have"},
        {"spacing = 1000.5\n", 0, "has a spacing a tile cannot have"},
        {"spacing = -1000\n", 0, "has a spacing a tile cannot have"},
        {"spacing = 3000\n", 0, "has a spacing a tile cannot have"},
        {"spacing = 99999999999999999999\n", 0, "has a spacing a tile cannot have"},
        {"spacing =\n", 0, "has a spacing a tile cannot have"},
        {"\n# x\ndensity = 2\n", 0, "line 3 (\"density = 2\"), has an unknown key"},
        {"spacing 500\n", 0, "line 1 (\"spacing 500\"), is not \"key = value\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        qt::write_file(d + "world.ini", c.text);
        error.clear();
        spacing = 0;
        EXPECT_EQ(read_spacing(d.c_str(), &spacing, &error), c.error == nullptr);
        if (c.error) {
            EXPECT_NE(error.find(d + "world.ini, " ), std::string::npos) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("at least 400"), std::string::npos) << error;
            EXPECT_NE(error.find("400, 500, 625, 1000"), std::string::npos) << error;
        } else {
            EXPECT_EQ(spacing, c.spacing);
        }
    }
    // No spacing below 400 divides the tile into at most 180 steps: 400 gives 126 x 126.
    for (int s = 1; s <= 400; ++s) {
        qt::write_file(d + "world.ini", "spacing = " + std::to_string(s) + "\n");
        EXPECT_EQ(read_spacing(d.c_str(), &spacing, &error), s == 400) << s;
    }
}

}  // namespace

namespace {

TEST(ElevationTile, FourSrtmTilesAroundACornerAreOneMosaic) {
    // One height function of the global sample position, 3 arc-seconds apart from 46 N, 10 E
    // (column gc eastwards, row gr southwards from 48 N), uneven so that seams show: the four
    // SRTM tiles around 47 N, 11 E give sample for sample the tile of one raster of all four.
    auto h = [](int gc, int gr) { return int16_t((gc % 97) * 7 + gr / 3 + (gc * gr) % 13); };
    qt::TempDir dir;
    const struct { const char* name; int c0, r0; } tiles[] = {
        {"N47E010.hgt", 0, 0}, {"N47E011.hgt", 1200, 0}, {"N46E010.hgt", 0, 1200}, {"N46E011.hgt", 1200, 1200}};
    std::vector<std::string> files;
    for (const auto& t : tiles) {
        kt::make_hgt(dir.file(t.name), [&](int c, int r) { return h(t.c0 + c, t.r0 + r); });
        files.push_back(dir.file(t.name));
    }
    kt::RasterToMake whole{"GTiff", 4326, {10 - 0.5 / 1200, 1 / 1200.0, 0, 48 + 0.5 / 1200, 0, -1 / 1200.0}, 2401, 2401,
                         [&](double u, double v) { return h(int(u), int(v)); }};
    ASSERT_TRUE(kt::make_raster(dir.file("whole/all.tif"), whole) ||
                (mkdir(dir.file("whole").c_str(), 0700) == 0 && kt::make_raster(dir.file("whole/all.tif"), whole)));
    for (int spacing : {500, 1000}) {
        SCOPED_TRACE(spacing);
        // Centred 10 m east and 20 m north of the corner: a column and a row of samples lie in
        // the strips beyond the outermost pixel centres of the south and west tiles.
        WorldArgs args{-24990, -24980, 660, 2820};
        int covered = 0, covered_whole = 0;
        TileCounts counts;
        std::vector<int16_t> four = kt::cut_tile(files, args, &covered, nullptr, spacing, "", &counts);
        std::vector<int16_t> one = kt::cut_tile({dir.file("whole/all.tif")}, args, &covered_whole, nullptr, spacing);
        const int n = tile_samples(spacing);
        EXPECT_EQ(covered, n * n);
        EXPECT_EQ(counts.in_voids, 0);
        int differ = 0;
        for (int k = 0; k < n * n; ++k)
            if (four[k] != one[k] && ++differ < 5) ADD_FAILURE() << "sample " << k << ": " << four[k] << " vs " << one[k];
    }
}

}  // namespace
