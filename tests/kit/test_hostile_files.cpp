// SPDX-License-Identifier: MIT
// Projects made by a hostile second user: files that claim to be other than they are, .vrt
// files reaching out of the project at any depth, archives built to cost time, a dem folder
// that leads to the root. The reader passes each over with a line, reads nothing outside the
// project, connects nowhere, and ends within its watch.
#include "hostile.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

struct Project {
    qt::TempDir dir, outside;
    std::string d = dir.path() + "/", o = outside.path() + "/";
    kt::LocalPort port;
    Project() {
        mkdir((d + "dem").c_str(), 0700);
        mkdir((d + "src").c_str(), 0700);  // sources of .vrt files: a folder not searched itself
        qt::write_file(o + "secret.txt", "PRIVATE KEY 0123456789 of the neighbour, who must never be read\n");
        kt::make_raster(o + "secret.tif", kt::alps());
        kt::make_zip(o + "photos.zip", {{"x.tif", qt::read_file(o + "secret.tif")}});
    }
};

TEST(HostileFiles, ArePassedOverUnreadWithALineEach) {
    const struct {
        const char* what;
        std::function<void(Project&)> make;
        std::function<std::string(Project&)> line;
    } cases[] = {
        {"a .tif holding a .vrt's text", [](Project& p) { qt::write_file(p.d + "dem/evil.tif", kt::raw_vrt(p.o + "secret.txt")); },
         [](Project& p) { return p.d + "dem/evil.tif: is not a GeoTIFF; passed over"; }},
        {"a zip's member holding a .vrt's text",
         [](Project& p) { kt::make_zip(p.d + "dem/N47E010.zip", {{"N47E010.hgt", kt::raw_vrt(p.o + "secret.txt")}}); },
         [](Project& p) { return "/vsizip/{" + p.d + "dem/N47E010.zip}/N47E010.hgt: is not an SRTM tile"; }},
        {"a clean .vrt over a .tif of the project holding a .vrt's text",
         [](Project& p) {
             qt::write_file(p.d + "src/inner.tif", kt::raw_vrt(p.o + "secret.txt"));
             qt::write_file(p.d + "clean.vrt", kt::vrt_of(p.d + "src/inner.tif"));
         },
         [](Project& p) { return p.d + "clean.vrt: its source " + p.d + "src/inner.tif is not a GeoTIFF"; }},
        {"the same two .vrt files deep",
         [](Project& p) {
             qt::write_file(p.d + "src/deep.tif", kt::raw_vrt(p.o + "secret.txt"));
             qt::write_file(p.d + "src/mid.vrt", kt::vrt_of(p.d + "src/deep.tif"));
             qt::write_file(p.d + "outer.vrt", kt::vrt_of(p.d + "src/mid.vrt"));
         },
         [](Project& p) {
             return p.d + "outer.vrt: its source " + p.d + "src/mid.vrt its source " + p.d + "src/deep.tif is not a GeoTIFF";
         }},
        {"an archive path taken up to its first brace",
         [](Project& p) {
             kt::make_zip(p.d + "src/a{b.zip", {{"x.tif", qt::read_file(p.o + "secret.tif")}});
             qt::write_file(p.d + "brace.vrt",
                            kt::vrt_of("/vsizip/{" + p.d + "src/a{b.zip}/../../../../.." + p.o + "photos.zip}/x.tif"));
         },
         [](Project& p) {
             return p.d + "brace.vrt: its source /vsizip/{" + p.d + "src/a{b.zip}/../../../../.." + p.o +
                    "photos.zip}/x.tif names its archive with a brace or \"..\"";
         }},
        {"a .tif naming a local port", [](Project& p) { qt::write_file(p.d + "net.tif", kt::vrt_of(p.port.url("b.qor-no-network"))); },
         [](Project& p) { return p.d + "net.tif: is not a GeoTIFF; passed over"; }},
        {"a .vrt over a source of 1 GiB blocks",
         [](Project& p) {
             const char* options[] = {"TILED=YES", "BLOCKXSIZE=16384", "BLOCKYSIZE=16384", "COMPRESS=DEFLATE", "SPARSE_OK=TRUE",
                                      nullptr};
             kt::start_gdal();
             GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), (p.d + "src/tiled.tif").c_str(), 60000, 60000, 1,
                                          GDT_Float32, const_cast<char**>(options));
             double gt[6] = {9.9, 1 / 60000.0, 0, 47.9, 0, -1 / 60000.0};
             GDALSetGeoTransform(ds, gt);
             GDALClose(ds);
             qt::write_file(p.d + "big.vrt", kt::vrt_of(p.d + "src/tiled.tif"));
         },
         [](Project& p) {
             return p.d + "big.vrt: its source " + p.d + "src/tiled.tif stores its pixels in blocks of 16384 x 16384, more than 64 MiB";
         }},
        {"a zip of 80,000 folders",
         [](Project& p) {
             ASSERT_EQ(qt::run_program({"/usr/bin/python3", "-c",
                                        "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                        "for i in range(80000): z.writestr('f%d/' % i, '')\nz.close()\n",
                                        p.d + "dem/many.zip"},
                                       {}, p.d), 0);
         },
         [](Project& p) { return p.d + "dem/many.zip: holds 80000 entries, more than the 10000 listed here; passed over"; }},
        {"a dem folder that is a link to the root",
         [](Project& p) {
             rmdir((p.d + "dem").c_str());
             ASSERT_EQ(symlink("/", (p.d + "dem").c_str()), 0);
         },
         [](Project& p) { return p.d + "dem/: lies outside the project; not searched\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        c.make(p);
        kt::Reading r = kt::read_project(p.d);
        EXPECT_EQ(r.result.end, ReaderEnd::Read) << reader_failure(r.result, std::chrono::seconds(10));
        EXPECT_EQ(r.result.covered, 0) << "nothing of it is read";
        EXPECT_NE(r.said.find("world: " + c.line(p)), std::string::npos) << r.said;
        size_t lines = 0;
        for (const char* end : {"; passed over\n", "; not searched\n"})
            for (size_t at = r.said.find(end); at != std::string::npos; at = r.said.find(end, at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << "one file passed over: " << r.said;
        EXPECT_FALSE(p.port.reached()) << "a request reached the local port";
    }
}

TEST(HostileFiles, AReaderStillWorkingWhenTheLimitStrikesIsEnded) {
    // A .vrt filtering its source with a 501 x 501 kernel: seconds of work for one tile on the
    // fastest machine, fifty times the limit.
    Project p;
    kt::RasterToMake fine{"GTiff", 4326, {9.9, 1 / 1200.0, 0, 47.9, 0, -1 / 1200.0}, 1200, 1200,
                          [](double u, double v) { return u - v + 300; }};
    ASSERT_TRUE(kt::make_raster(p.d + "src/alps.tif", fine));
    std::string coefs;
    for (int k = 0; k < 501 * 501; ++k) coefs += "1 ";
    qt::write_file(p.d + "slow.vrt",
                   "<VRTDataset rasterXSize=\"1200\" rasterYSize=\"1200\"><SRS>EPSG:4326</SRS>"
                   "<GeoTransform>9.9, 0.000833333333333, 0, 47.9, 0, -0.000833333333333</GeoTransform>"
                   "<VRTRasterBand dataType=\"Float32\" band=\"1\"><KernelFilteredSource>"
                   "<SourceFilename relativeToVRT=\"1\">src/alps.tif</SourceFilename><SourceBand>1</SourceBand>"
                   "<Kernel normalized=\"1\"><Size>501</Size><Coefs>" + coefs + "</Coefs></Kernel>"
                   "</KernelFilteredSource></VRTRasterBand></VRTDataset>\n");
    kt::Reading r = kt::read_project(p.d, std::chrono::milliseconds(200));
    EXPECT_EQ(r.result.end, ReaderEnd::Watch);
    EXPECT_EQ(r.tile, std::vector<int16_t>(size_t(kt::kTileSampleCount), -1)) << "no tile handed over";
    EXPECT_EQ(reader_failure(r.result, std::chrono::milliseconds(200)),
              "Reading the elevation data took longer than 0.2 seconds; the World Editor stopped. The terrain is "
              "unchanged. A .vrt with costly filters, or a file that does not answer, can cause this.");
}

TEST(HostileFiles, TheProjectsOwnDataIsReadThroughTheReader) {
    Project p;
    ASSERT_TRUE(kt::make_raster(p.d + "dem/alps.tif", kt::alps()));
    kt::Reading r = kt::read_project(p.d);
    ASSERT_EQ(r.result.end, ReaderEnd::Read) << reader_failure(r.result, std::chrono::seconds(10));
    EXPECT_EQ(r.result.covered, kt::kTileSampleCount);
    int covered = 0;
    EXPECT_EQ(r.tile, kt::cut_tile({p.d + "dem/alps.tif"}, kt::kAlps, &covered, nullptr, kt::kSpacing, p.d));
    EXPECT_NE(r.said.find(p.d + "dem/alps.tif: GTiff, 30 x 30 arc-seconds a pixel: supplied "), std::string::npos) << r.said;
    // A project directory that is not there has no data, and that is no failure.
    kt::Reading none = kt::read_project(p.d + "missing/");
    EXPECT_EQ(none.result.end, ReaderEnd::Read) << reader_failure(none.result, std::chrono::seconds(10));
    EXPECT_EQ(none.result.covered, 0);
    EXPECT_EQ(none.said, "");
}

}  // namespace
