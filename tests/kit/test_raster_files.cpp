// SPDX-License-Identifier: MIT
// What the world editor reads of a project: its rasters as people download them (zipped,
// suffixed, in folders below dem/), and nothing else: no file outside the project, no network,
// no FIFO, no block too large to hold.
#include "hostile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kt::kTileSampleCount;

using kt::alps;
using kt::kAlps;

// The lines the editor writes while cutting the tile of kAlps from files in project dir.
std::string said_cutting(const std::vector<std::string>& files, const std::string& dir, int* covered) {
    testing::internal::CaptureStderr();
    kt::cut_tile(files, kAlps, covered, nullptr, kt::kSpacing, dir);
    return testing::internal::GetCapturedStderr();
}

std::string vrt_of(const std::string& source, const char* extra = "", const char* band_class = "") {
    return std::string("<VRTDataset rasterXSize=\"120\" rasterYSize=\"120\"><SRS>EPSG:4326</SRS>"
                       "<GeoTransform>9.9, 0.008333333333, 0, 47.9, 0, -0.008333333333</GeoTransform>"
                       "<VRTRasterBand dataType=\"Float32\" band=\"1\"") + band_class + "><SimpleSource>"
           "<SourceFilename relativeToVRT=\"0\">" + source + "</SourceFilename><SourceBand>1</SourceBand>"
           "</SimpleSource>" + extra + "</VRTRasterBand></VRTDataset>\n";
}

TEST(ElevationFiles, ZipsSuffixedTilesAndEveryFolderBelowDem) {
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    for (const char* folder : {"DEM", "DEM/srtm", "DEM/srtm/a/b/c/d/e/f", "DEM/srtm/a/b/c/d/e/f/g", "other"})
        ASSERT_TRUE(std::filesystem::create_directories(d + folder)) << folder;
    for (const char* name : {"DEM/N47E011.SRTMGL1.hgt", "DEM/srtm/x.tif", "DEM/srtm/a/b/c/d/e/f/deep.tif",
                             "DEM/srtm/a/b/c/d/e/f/g/too_deep.tif", "other/not_dem.tif", "DEM/readme.txt"})
        qt::write_file(d + name, "x");
    ASSERT_EQ(symlink("..", (d + "DEM/srtm/loop").c_str()), 0);  // a folder seen once only
    // A zip as SRTM tiles come: the tile with the suffixed name, and a member leaving it.
    kt::make_hgt(d + "N47E010.hgt", [](int c, int r) { return int16_t(c + r); });
    ASSERT_EQ(qt::run_program({"/usr/bin/python3", "-c",
                               "import zipfile,sys\n"
                               "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                               "z.write(sys.argv[2],'N47E010.SRTMGL3.hgt')\n"
                               "z.writestr('../escape.hgt','x')\nz.writestr('notes.txt','x')\n",
                               d + "DEM/srtm/N47E010.SRTMGL3.hgt.zip", d + "N47E010.hgt"},
                              {}, d), 0);
    std::remove((d + "N47E010.hgt").c_str());
    // Files of other formats below dem/ are named; side files and notes are not.
    for (const char* name : {"DEM/N46E011.bil", "DEM/srtm/map.jp2", "DEM/N46E011.hdr.prj", "DEM/srtm/x.tif.aux.xml",
                             "DEM/srtm/SHA256SUMS.sha256", "DEM/empty.zip"})
        qt::write_file(d + name, "x");
    kt::start_gdal();
    testing::internal::CaptureStderr();
    std::vector<std::string> listed = elevation_files(d.c_str());
    std::string said = testing::internal::GetCapturedStderr();
    const std::string formats = "(SRTM .hgt, .hgt.zip and .hgt.gz, GeoTIFF .tif and .tif.gz, ASCII grid .asc, USGS DEM .dem, DTED .dt0 to .dt2, GDAL .vrt)";
    EXPECT_EQ(said, "world: " + d + "DEM/N46E011.bil: not in a format read here " + formats + "; passed over\n" +
                        "world: " + d + "DEM/empty.zip: is not a zip archive (damaged or incomplete?); passed over\n" + "world: " + d + "DEM/srtm/map.jp2: not in a format read here " + formats +
                        "; passed over\n");
    std::vector<std::string> expected{d + "DEM/N47E011.SRTMGL1.hgt",
                                      "/vsizip/{" + d + "DEM/srtm/N47E010.SRTMGL3.hgt.zip}/N47E010.SRTMGL3.hgt",
                                      d + "DEM/srtm/x.tif", d + "DEM/srtm/a/b/c/d/e/f/deep.tif"};
    EXPECT_EQ(listed, expected);

    // The zipped tile is read in place: the same tile as the unpacked file gives.
    int covered = 0;
    std::vector<int16_t> zipped = kt::cut_tile({expected[1]}, kAlps, &covered, nullptr, kt::kSpacing, d);
    EXPECT_EQ(covered, kTileSampleCount);
    kt::make_hgt(d + "N47E010.hgt", [](int c, int r) { return int16_t(c + r); });
    int plain_covered = 0;
    EXPECT_EQ(kt::cut_tile({d + "N47E010.hgt"}, kAlps, &plain_covered, nullptr, kt::kSpacing, d), zipped);
}

TEST(RasterRefusal, NothingOutsideTheProjectNoNetworkNoRawBytes) {
    qt::TempDir outside, dir;
    const std::string d = dir.path() + "/";
    ASSERT_TRUE(kt::make_raster(d + "alps.tif", alps()));
    ASSERT_TRUE(kt::make_raster(outside.file("secret.tif"), alps()));
    qt::write_file(outside.file("id_ed25519"), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    // A port that listens but is never answered: a request would show as a connection.
    int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 4), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::string url = "/vsicurl/http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/alps.tif";

    ASSERT_EQ(symlink(outside.file("secret.tif").c_str(), (d + "link.tif").c_str()), 0);
    qt::write_file(d + "leak.vrt", vrt_of(outside.file("secret.tif")));
    qt::write_file(d + "net.vrt", vrt_of(url));
    qt::write_file(d + "zipnet.vrt", vrt_of("/vsizip//vsicurl/http://127.0.0.1:1/a.zip/a.tif"));
    qt::write_file(d + "up.vrt", "<VRTDataset rasterXSize=\"120\" rasterYSize=\"120\"><SRS>EPSG:4326</SRS>"
                                 "<GeoTransform>9.9, 0.008333333333, 0, 47.9, 0, -0.008333333333</GeoTransform>"
                                 "<VRTRasterBand dataType=\"Float32\" band=\"1\"><SimpleSource>"
                                 "<SourceFilename relativeToVRT=\"1\">../" + outside.path().substr(outside.path().rfind('/') + 1) +
                                 "/secret.tif</SourceFilename></SimpleSource></VRTRasterBand></VRTDataset>\n");
    qt::write_file(d + "raw.vrt", "<VRTDataset rasterXSize=\"10\" rasterYSize=\"10\"><SRS>EPSG:4326</SRS>"
                                  "<GeoTransform>9.9, 0.1, 0, 47.9, 0, -0.1</GeoTransform>"
                                  "<VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">"
                                  "<SourceFilename relativeToVRT=\"0\">" + outside.file("id_ed25519") +
                                  "</SourceFilename></VRTRasterBand></VRTDataset>\n");
    qt::write_file(d + "inner.vrt", vrt_of(d + "leak.vrt"));  // through another .vrt
    qt::write_file(d + "good.vrt", vrt_of(d + "alps.tif"));
    qt::write_file(d + "huge.vrt", vrt_of(d + "alps.tif", ("<!--" + std::string(17 << 20, ' ') + "-->").c_str()));
    const struct { const char* name; std::string why; } cases[] = {
        {"link.tif", "lies outside the project"},
        {"leak.vrt", "its source " + outside.file("secret.tif") + " lies outside the project"},
        {"up.vrt", "lies outside the project"},
        {"net.vrt", "its source " + url + " is not a file of the project"},
        {"zipnet.vrt", "is not a file of the project"},
        {"raw.vrt", "its band reads raw bytes (VRTRawRasterBand)"},
        {"inner.vrt", "its source " + d + "leak.vrt its source " + outside.file("secret.tif") + " lies outside"},
        {"huge.vrt", "is a .vrt of more than 16 MiB"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases) files.push_back(d + c.name);
    files.push_back(d + "good.vrt");
    int covered = 0;
    std::string said = said_cutting(files, d, &covered);
    for (const auto& c : cases) {
        size_t at = said.find("world: " + d + c.name + ": ");
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << said;
        EXPECT_NE(said.substr(at, said.find('\n', at) - at).find(c.why), std::string::npos) << said;
    }
    EXPECT_EQ(covered, kTileSampleCount) << "the good .vrt inside the project is read";
    EXPECT_NE(said.find(d + "good.vrt: VRT, 30 x 30 arc-seconds a pixel"), std::string::npos) << said;
    EXPECT_LT(accept(server, nullptr, nullptr), 0) << "a request reached the port";
    EXPECT_EQ(errno, EAGAIN);

    // Even a /vsicurl/ name opened directly finds nothing, without a connection.
    VSIStatBufL st;
    EXPECT_NE(VSIStatL(url.c_str(), &st), 0);
    EXPECT_EQ(GDALOpen(url.c_str(), GA_ReadOnly), nullptr);
    EXPECT_LT(accept(server, nullptr, nullptr), 0) << "a request reached the port";
    close(server);
}

TEST(RasterRefusal, FifoSideFilesAndSourcesArePassedOverAtOnce) {
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    kt::RasterToMake grid = alps();
    grid.driver = "AAIGrid";
    ASSERT_TRUE(kt::make_raster(d + "grid.asc", grid));
    std::remove((d + "grid.prj").c_str());
    ASSERT_EQ(mkfifo((d + "grid.prj").c_str(), 0600), 0);
    ASSERT_TRUE(kt::make_raster(d + "tiff.tif", alps()));
    ASSERT_EQ(mkfifo((d + "tiff.tif.aux.xml").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((d + "pipe.tif").c_str(), 0600), 0);
    qt::write_file(d + "source.vrt", vrt_of(d + "pipe.tif"));
    ASSERT_TRUE(kt::make_raster(d + "noprj.asc", grid));
    std::remove((d + "noprj.prj").c_str());
    ASSERT_TRUE(kt::make_raster(d + "good.tif", alps()));
    const struct { const char* name; const char* why; } cases[] = {
        {"grid.asc", "its side file grid.prj is not a regular file"},
        {"tiff.tif", "its side file tiff.tif.aux.xml is not a regular file"},
        {"pipe.tif", "is not a regular file"},
        {"source.vrt", "is not a regular file"},
        {"noprj.asc", "has no coordinate system (put its .prj beside it)"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases) files.push_back(d + c.name);
    files.push_back(d + "good.tif");
    int covered = 0;
    std::string said = said_cutting(files, d, &covered);  // a FIFO opened would wait here for ever
    for (const auto& c : cases) {
        size_t at = said.find("world: " + d + c.name + ": ");
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << said;
        EXPECT_NE(said.substr(at, said.find('\n', at) - at).find(c.why), std::string::npos) << said;
    }
    EXPECT_EQ(covered, kTileSampleCount) << "the rest of the data is used";
    EXPECT_FALSE(qt::file_exists(d + "good.tif.aux.xml")) << "no side file written";
}

TEST(RasterRefusal, ABlockTooLargeToHoldIsPassedOverUnread) {
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    ASSERT_TRUE(kt::make_giant_tiff(d + "giant.tif"));
    int covered = -1;
    std::string said = said_cutting({d + "giant.tif"}, d, &covered);
    EXPECT_NE(said.find("giant.tif: stores its pixels in blocks of 100000 x 100000, more than 64 MiB each; passed over"),
              std::string::npos) << said;
    EXPECT_EQ(covered, 0);
}

TEST(RasterRefusal, AFileLeftOutForWantOfOpenFilesSaysSo) {
    qt::TempDir dir;
    const std::string d = dir.path() + "/";
    ASSERT_TRUE(kt::make_raster(d + "alps.tif", alps()));
    kt::start_gdal();
    testing::internal::CaptureStderr();  // its file is open before the limit
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    int highest = dup(0);  // the lowest free descriptor: none above it is open but a few
    close(highest);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(highest);  // no descriptor can be opened
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    int covered = -1;
    std::string error;
    kt::cut_tile({d + "alps.tif"}, kAlps, &covered, &error, kt::kSpacing, d);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(covered, 0);
    EXPECT_NE(said.find(d + "alps.tif: cannot be opened now (Too many open files); passed over"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("not in a format read here"), std::string::npos) << said;
    std::vector<std::string> files;
    testing::internal::CaptureStderr();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    files = elevation_files(d.c_str());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(files.empty());
    EXPECT_NE(said.find(d + ": cannot be opened now (Too many open files); passed over"), std::string::npos) << said;
}

}  // namespace
