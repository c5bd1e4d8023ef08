// SPDX-License-Identifier: MIT
// The world editor's tile from data as it is mixed in real projects: mosaics with tiles
// missing, fine rasters with voids over coarse ones, grey images among the heights. The
// rasters are made here with GDAL.
#include "rasters.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using kt::kTileSampleCount;

// The tile centred on 47 N, 11 E, where the SRTM tiles N46E010, N46E011, N47E010 and N47E011
// meet, and the one on 47.4 N, 10.4 E, inside N47E010.
const WorldArgs kCorner{-24990, -24980, 660, 2820};
const WorldArgs kInside{-25000, -25000, 624, 2844};

struct Cut {
    std::vector<int16_t> tile;
    int covered = 0;
    TileCounts counts;
    std::string said, error;
};

Cut cut(const std::vector<std::string>& files, const WorldArgs& args, const std::string& root = "") {
    Cut c;
    testing::internal::CaptureStderr();
    c.tile = kt::cut_tile(files, args, &c.covered, &c.error, kt::kSpacing, root, &c.counts);
    c.said = testing::internal::GetCapturedStderr();
    return c;
}

// A one-degree tile with its south-west corner at (lon0, lat0), `per_degree` pixels a degree
// (the pixels' edges on whole degrees), heights f(u, v) of the pixel position.
kt::RasterToMake degree_tile(int lon0, int lat0, int per_degree, kt::PixelFunction f) {
    return kt::RasterToMake{"GTiff", 4326, {double(lon0), 1.0 / per_degree, 0, lat0 + 1.0, 0, -1.0 / per_degree},
                            per_degree, per_degree, f};
}

// True when the four pixel centres around (x, y) in s include a pixel for which is_void holds.
bool cell_touches(const kt::RasterToMake& s, double x, double y, const std::function<bool(int, int)>& is_void) {
    double u = std::clamp((x - s.gt[0]) / s.gt[1] - 0.5, 0.0, s.width - 1.0);
    double v = std::clamp((y - s.gt[3]) / s.gt[5] - 0.5, 0.0, s.height - 1.0);
    int c0 = std::min(int(u), s.width - 2), r0 = std::min(int(v), s.height - 2);
    return is_void(c0, r0) || is_void(c0 + 1, r0) || is_void(c0, r0 + 1) || is_void(c0 + 1, r0 + 1);
}

TEST(DataMixes, AMosaicsMissingTilesAreOutsideTheDataAndNamed) {
    // Two tiles of the four around the corner, diagonally: the other two quadrants are no
    // land. SRTM tiles declare their voids; Copernicus-like float tiles declare none.
    auto h = [](int c, int r) { return int16_t(900 + (c % 89) * 5 + r / 4); };
    const struct { const char* what; const char* sw; const char* ne; } cases[] = {
        {"SRTM tiles", "N46E010.hgt", "N47E011.hgt"},
        {"float GeoTIFFs without no-data", "N46E010.tif", "N47E011.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir dir;
        if (std::string(c.sw).find(".hgt") != std::string::npos) {
            kt::make_hgt(dir.file(c.sw), h);
            kt::make_hgt(dir.file(c.ne), [&](int cc, int r) { return h(cc + 7, r + 3); });
        } else {
            ASSERT_TRUE(kt::make_raster(dir.file(c.sw), degree_tile(10, 46, 120, [&](double u, double v) {
                return h(int(u), int(v)); })));
            ASSERT_TRUE(kt::make_raster(dir.file(c.ne), degree_tile(11, 47, 120, [&](double u, double v) {
                return h(int(u) + 7, int(v) + 3); })));
        }
        Cut both = cut({dir.file(c.sw), dir.file(c.ne)}, kCorner);
        Cut sw = cut({dir.file(c.sw)}, kCorner), ne = cut({dir.file(c.ne)}, kCorner);
        ASSERT_GT(sw.covered, 0);
        ASSERT_GT(ne.covered, 0);
        // Each tile alone gives the samples it covers; the rest is sea and outside the data.
        int outside = 0, wrong = 0;
        // (Heights are 900 m and more: 0 is a sample a tile alone does not cover.) Right at
        // the corner a sample lies between the pixels of both tiles, interpolated across.
        std::vector<double> lon, lat;
        kt::sample_coordinates(kCorner, 4326, &lon, &lat);
        for (int k = 0; k < kTileSampleCount; ++k) {
            bool in_sw = sw.tile[k] != 0, in_ne = ne.tile[k] != 0;
            outside += !in_sw && !in_ne;
            if (std::fabs(lon[k] - 11) < 0.01 && std::fabs(lat[k] - 47) < 0.01) continue;
            bool right = (in_sw && both.tile[k] == sw.tile[k]) || (in_ne && both.tile[k] == ne.tile[k]) ||
                         (!in_sw && !in_ne && both.tile[k] == 0);
            if (!right && ++wrong < 5)
                ADD_FAILURE() << "sample " << k << ": " << both.tile[k] << ", alone " << sw.tile[k] << " and "
                              << ne.tile[k];
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(outside, kTileSampleCount / 3);
        EXPECT_EQ(both.counts.outside, outside) << both.said;
        EXPECT_EQ(both.counts.in_voids, 0) << both.said;
        EXPECT_EQ(both.covered, kTileSampleCount - outside);
        EXPECT_NE(both.said.find("world: no data for N46E011: put N46E011.hgt into dem/\n"), std::string::npos)
            << both.said;
        EXPECT_NE(both.said.find("world: no data for N47E010: put N47E010.hgt into dem/\n"), std::string::npos)
            << both.said;
        EXPECT_EQ(both.counts.missing, (std::vector<std::string>{"N46E011", "N47E010"}));
        // One line per file, with the samples it gave.
        for (const char* name : {c.sw, c.ne})
            EXPECT_NE(both.said.find(dir.file(name) + ": "), std::string::npos) << both.said;
        EXPECT_NE(both.said.find(": supplied " + std::to_string(sw.covered) + " samples\n"), std::string::npos)
            << both.said;
        EXPECT_NE(both.said.find(": supplied " + std::to_string(ne.covered) + " samples\n"), std::string::npos)
            << both.said;
    }
}

TEST(DataMixes, EachSampleComesFromTheFinestRasterWithDataThere) {
    // fine.tif: 3 arc-seconds, 1500 m rising eastwards; coarse.tif: 30 arc-seconds, 800 m
    // rising southwards, both over N47E010 whole. Where the fine raster has no data the coarse
    // one gives it; only where neither has it is the void filled, from the fine raster's rim.
    const int per = 1200;
    auto middle = [&](int c, int r) { return c >= 480 && c < 720 && r >= 480 && r < 720; };
    auto east = [&](int c, int) { return c >= 600; };
    const struct {
        const char* what;
        std::function<bool(int, int)> fine_void, coarse_void;  // in each raster's pixels
        bool filled;  // samples void in both take the fine raster's rim (a constant 1500 m)
    } cases[] = {
        {"voids of the fine tile over a complete coarse one", middle, nullptr, false},
        {"a national grid with no data east of a border", east, nullptr, false},
        {"voids in both", middle, [](int c, int r) { return c >= 50 && c < 70 && r >= 50 && r < 70; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir dir;
        kt::RasterToMake fine = degree_tile(10, 47, per, [&](double u, double) { return c.filled ? 1500 : 1500 + 0.5 * u; });
        fine.has_nodata = true;
        fine.nodata = -32768;
        fine.is_void = c.fine_void;
        fine.options = {"TILED=YES", "COMPRESS=DEFLATE"};
        kt::RasterToMake coarse = degree_tile(10, 47, 120, [](double, double v) { return 800 + 3 * v; });
        coarse.has_nodata = true;
        coarse.nodata = -9999;
        coarse.is_void = c.coarse_void;
        ASSERT_TRUE(kt::make_raster(dir.file("coarse.tif"), coarse));
        ASSERT_TRUE(kt::make_raster(dir.file("fine.tif"), fine));
        Cut got = cut({dir.file("coarse.tif"), dir.file("fine.tif")}, kInside);
        ASSERT_EQ(got.covered, kTileSampleCount) << got.error << got.said;
        EXPECT_EQ(got.counts.outside, 0);
        std::vector<double> lon, lat;
        kt::sample_coordinates(kInside, 4326, &lon, &lat);
        int from_fine = 0, from_coarse = 0, filled = 0, wrong = 0;
        for (int k = 0; k < kTileSampleCount; ++k) {
            double expected;
            if (!cell_touches(fine, lon[k], lat[k], c.fine_void)) {
                expected = kt::expected_at(fine, lon[k], lat[k]);
                ++from_fine;
            } else if (!c.coarse_void || !cell_touches(coarse, lon[k], lat[k], c.coarse_void)) {
                expected = kt::expected_at(coarse, lon[k], lat[k]);
                ++from_coarse;
            } else {
                expected = 1500;
                ++filled;
            }
            if (got.tile[k] != expected && ++wrong < 5)
                ADD_FAILURE() << "sample " << k << ": " << got.tile[k] << ", expected " << expected;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(from_fine, 0);
        EXPECT_GT(from_coarse, 0);
        EXPECT_EQ(got.counts.in_voids, filled);
        EXPECT_EQ(filled > 0, c.filled);
        EXPECT_NE(got.said.find(dir.file("fine.tif") + ": GTiff, 3 x 3 arc-seconds a pixel: supplied " +
                                std::to_string(from_fine + filled) + " samples\n"),
                  std::string::npos) << got.said;
        EXPECT_NE(got.said.find(dir.file("coarse.tif") + ": GTiff, 30 x 30 arc-seconds a pixel: supplied " +
                                std::to_string(from_coarse) + " samples\n"),
                  std::string::npos) << got.said;
    }

    // A coarse raster under complete finer data supplies nothing, and says so.
    qt::TempDir dir;
    ASSERT_TRUE(kt::make_raster(dir.file("fine.tif"), degree_tile(10, 47, per, [](double u, double) { return u; })));
    ASSERT_TRUE(kt::make_raster(dir.file("coarse.tif"), degree_tile(10, 47, 120, [](double, double) { return 7; })));
    Cut got = cut({dir.file("coarse.tif"), dir.file("fine.tif")}, kInside);
    EXPECT_NE(got.said.find(dir.file("coarse.tif") +
                            ": GTiff, 30 x 30 arc-seconds a pixel: supplied no samples (finer data holds its part of "
                            "the tile)\n"),
              std::string::npos) << got.said;
}

TEST(DataMixes, EightBitGreyImagesAreNotHeightsUnlessTheirBandHasALengthUnit) {
    // A hillshade (bytes, no unit) named first and finer than the heights beside it.
    const struct { const char* what; const char* unit; bool used; } cases[] = {
        {"a hillshade", nullptr, false},
        {"bytes in metres", "m", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir dir;
        kt::RasterToMake shade = degree_tile(10, 47, 1200, [](double u, double v) { return 100 + int(u + v) % 120; });
        shade.type = GDT_Byte;
        shade.unit = c.unit;
        kt::RasterToMake heights = degree_tile(10, 47, 120, [](double u, double v) { return 1000 + 20 * u + 5 * v; });
        ASSERT_TRUE(kt::make_raster(dir.file("a_shade.tif"), shade));
        ASSERT_TRUE(kt::make_raster(dir.file("b_heights.tif"), heights));
        Cut got = cut({dir.file("a_shade.tif"), dir.file("b_heights.tif")}, kInside);
        ASSERT_EQ(got.covered, kTileSampleCount) << got.error << got.said;
        EXPECT_EQ(got.said.find(dir.file("a_shade.tif") + ": 8-bit grey image, not heights; passed over\n") ==
                      std::string::npos,
                  c.used) << got.said;
        std::vector<double> lon, lat;
        kt::sample_coordinates(kInside, 4326, &lon, &lat);
        int wrong = 0;
        for (int k = 0; k < kTileSampleCount; ++k) {
            bool low = got.tile[k] < 300;
            if (low != c.used && ++wrong < 5) ADD_FAILURE() << "sample " << k << ": " << got.tile[k];
            if (!c.used && got.tile[k] != kt::expected_at(heights, lon[k], lat[k]) && ++wrong < 5)
                ADD_FAILURE() << "sample " << k << ": " << got.tile[k];
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DataMixes, MessagesSayWhatAFileIs) {
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    ASSERT_EQ(mkdir((d + "dem").c_str(), 0700), 0);
    const std::string page = "<!DOCTYPE html>\n<html><head><title>Earthdata Login</title></head></html>\n";
    qt::write_file(d + "dem/N47E010.SRTMGL1.hgt.zip", page);
    qt::write_file(d + "dem/N47E011.SRTMGL1.hgt.zip", std::string(4000, 'z'));
    qt::write_file(d + "dem/alps.tif", "\n\n" + page);
    qt::write_file(d + "dem/N46E010.hgt", page);
    qt::write_file(d + "dem/N46E011.hgt", "");
    kt::start_gdal();
    testing::internal::CaptureStderr();
    std::vector<std::string> files = elevation_files(d.c_str());
    int covered = -1;
    std::string error;
    kt::cut_tile(files, kInside, &covered, &error, kt::kSpacing, d);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(covered, 0) << error;
    for (const char* line : {"dem/N47E010.SRTMGL1.hgt.zip: is an HTML page, not a zip archive; passed over\n",
                             "dem/N47E011.SRTMGL1.hgt.zip: is not a zip archive (damaged or incomplete?); passed over\n",
                             "dem/alps.tif: is an HTML page, not a GeoTIFF; passed over\n",
                             "dem/N46E010.hgt: is an HTML page, not an SRTM tile; passed over\n",
                             "dem/N46E011.hgt: is empty, not an SRTM tile; passed over\n"})
        EXPECT_NE(said.find("world: " + d + line), std::string::npos) << line << "\n" << said;

    // A tiled GeoTIFF whose download stopped half way: the file and the row that failed.
    kt::RasterToMake tiled = degree_tile(10, 47, 1200, [](double u, double v) { return 500 + u - v; });
    tiled.options = {"TILED=YES", "COMPRESS=DEFLATE", "BLOCKXSIZE=256", "BLOCKYSIZE=256"};
    ASSERT_TRUE(kt::make_raster(d + "cut.tif", tiled));
    std::string bytes = qt::read_file(d + "cut.tif");
    qt::write_file(d + "cut.tif", bytes.substr(0, bytes.size() / 3));
    Cut got = cut({d + "cut.tif"}, kInside);
    EXPECT_EQ(got.covered, -1);
    EXPECT_EQ(got.error.rfind(d + "cut.tif: is damaged or incomplete (read failed at row ", 0), 0u) << got.error;
}

TEST(DataMixes, GzippedTilesAreReadInPlace) {
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    ASSERT_EQ(mkdir((d + "dem").c_str(), 0700), 0);
    kt::make_hgt(d + "N47E010.hgt", [](int c, int r) { return int16_t(400 + c / 2 + r); });
    kt::RasterToMake east = degree_tile(11, 47, 120, [](double u, double v) { return 900 + u + 2 * v; });
    ASSERT_TRUE(kt::make_raster(d + "east.tif", east));
    Cut plain = cut({d + "N47E010.hgt", d + "east.tif"}, kCorner);
    ASSERT_GT(plain.covered, 0);
    ASSERT_EQ(qt::run_program({"/usr/bin/python3", "-c",
                               "import gzip,shutil,sys\n"
                               "for a in sys.argv[1:]:\n"
                               "  shutil.copyfileobj(open(a,'rb'), gzip.open(a.replace('.hgt','.hgt.gz').replace('.tif','.tif.gz').replace('" + d + "','" + d + "dem/'),'wb'))\n",
                               d + "N47E010.hgt", d + "east.tif"},
                              {}, d), 0);
    kt::start_gdal();
    std::vector<std::string> files = elevation_files(d.c_str());
    std::vector<std::string> gz;
    for (const std::string& f : files)
        if (f.find("dem/") != std::string::npos) gz.push_back(f);
    ASSERT_EQ(gz, (std::vector<std::string>{"/vsigzip/" + d + "dem/N47E010.hgt.gz", "/vsigzip/" + d + "dem/east.tif.gz"}));
    Cut zipped = cut(gz, kCorner, d);
    EXPECT_EQ(zipped.covered, plain.covered) << zipped.error << zipped.said;
    EXPECT_EQ(zipped.tile, plain.tile);
}

TEST(DataMixes, TheHintNamesAtMostEightFiles) {
    TileCounts counts;
    counts.outside = 1300;
    const struct { std::vector<std::string> missing; const char* names; } cases[] = {
        {{"N46E011"}, "This file would cover them: N46E011.hgt."},
        {{"N46E011", "N47E010"}, "These files would cover them: N46E011.hgt and N47E010.hgt."},
        {{"N01E001", "N01E002", "N01E003", "N01E004", "N01E005", "N01E006", "N01E007", "N01E008", "N01E009", "N01E010"},
         "These files would cover them: N01E001.hgt, N01E002.hgt, N01E003.hgt, N01E004.hgt, N01E005.hgt, N01E006.hgt, "
         "N01E007.hgt, N01E008.hgt and 2 more."},
    };
    for (const auto& c : cases) {
        counts.missing = c.missing;
        std::string text = missing_data_hint(counts, 2601);
        EXPECT_EQ(text.rfind("Of the 2601 samples of this tile, 1300 (50 %) are sea for want of elevation data. ", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.names), std::string::npos) << text;
    }
}

TEST(DataMixes, HundredsOfSmallTilesWithFewFilesOpen) {
    // 20 x 20 tiles of 48 x 30 pixels (3 arc-seconds) on one grid over the tile, and the same
    // heights in one raster: the tile is the same, read with at most 40 files open.
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    ASSERT_EQ(mkdir((d + "dem").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((d + "whole").c_str(), 0700), 0);
    auto h = [](double gc, double gr) { return 600 + 0.5 * gc + 0.25 * gr + int(gc * 7 + gr * 3) % 11; };
    const double per = 1200, lon0 = 10, lat1 = 47.65;
    kt::RasterToMake whole{"GTiff", 4326, {lon0, 1 / per, 0, lat1, 0, -1 / per}, 960, 600,
                           [&](double u, double v) { return h(int(u), int(v)); }};
    ASSERT_TRUE(kt::make_raster(d + "whole/all.tif", whole));
    std::vector<std::string> tiles;
    for (int ty = 0; ty < 20; ++ty)
        for (int tx = 0; tx < 20; ++tx) {
            kt::RasterToMake t{"GTiff", 4326, {lon0 + tx * 48 / per, 1 / per, 0, lat1 - ty * 30 / per, 0, -1 / per}, 48, 30,
                               [&, tx, ty](double u, double v) { return h(int(u) + 48 * tx, int(v) + 30 * ty); }};
            char name[64];
            std::snprintf(name, sizeof name, "dem/t_%02d_%02d.tif", ty, tx);
            ASSERT_TRUE(kt::make_raster(d + name, t));
            tiles.push_back(d + name);
        }
    Cut one = cut({d + "whole/all.tif"}, kInside, d);
    ASSERT_EQ(one.covered, kTileSampleCount);
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    struct rlimit few = was;
    few.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    Cut many = cut(tiles, kInside, d);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
    EXPECT_EQ(many.covered, kTileSampleCount) << many.error;
    EXPECT_EQ(many.said.find("Too many open files"), std::string::npos) << many.said.substr(0, 2000);
    EXPECT_EQ(many.counts.in_voids, 0);
    EXPECT_EQ(many.tile, one.tile);
}

}  // namespace
