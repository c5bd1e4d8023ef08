// SPDX-License-Identifier: MIT
// The kit's editors run as the Project Manager starts them: the world editor writes the
// hand-over file and announces it; the other editors say that they are stand-ins.
#include "rasters.h"
#include "silent_file.h"
#include "test_support.h"
#include "world.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kTools = std::string(QOR_BUILD_DIR) + "/kit/tools/";

struct Launch {
    qt::TempDir dir;
    std::string output;
    std::string state = dir.file("state");

    int start(const std::vector<std::string>& argv, std::vector<std::string> env = {}) {
        qt::write_file(dir.file("script"), "");
        env.push_back("W16_VIDEO=headless");
        env.push_back("W16_RUNTIME_DIR=" + dir.path());
        env.push_back("W16_TRACE=" + dir.file("trace"));
        env.push_back("W16_SCRIPT=" + dir.file("script"));  // ends at once: boxes are closed
        env.push_back("XDG_STATE_HOME=" + state);            // what the editor remembers
        return qt::run_program(argv, env, dir.path(), &output);
    }
    std::string trace() const { return qt::read_file(dir.file("trace")); }
};

// Without world.ini the editor's tiles have the default density.
constexpr int kSide = tile_samples(kDefaultSpacing), kCount = kSide * kSide;

std::string handover_of(const std::vector<int16_t>& h) {
    qt::TempDir dir;
    int n = int(std::lround(std::sqrt(double(h.size()))));
    EXPECT_EQ(write_handover(dir.file("f").c_str(), h.data(), n), 0);
    return qt::read_file(dir.file("f"));
}

std::string expected_handover(int32_t x, int32_t z, int16_t longitude, int16_t latitude, int spacing = kDefaultSpacing) {
    return handover_of(kt::generated_tile(x, z, longitude, latitude, spacing));
}

TEST(WorldEditor, WritesTheTileToTmpAndAnnouncesIt) {
    Launch run;
    std::string tmp = run.dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ASSERT_EQ(run.start({kTools + "world", "50000", "-100000", "-7", "3090"}, {"TMP=" + tmp}), 0)
        << run.output;
    EXPECT_EQ(qt::read_file(tmp + "/~LANDEYE.TMP"), expected_handover(50000, -100000, -7, 3090));
    EXPECT_NE(run.trace().find("Broadcast\tQOR_LANDEYELOAD\t0\t0\n"), std::string::npos) << run.trace();
}

TEST(WorldEditor, WritesIntoTheProjectWithoutTmp) {
    unsetenv("TMP");  // the child inherits this process's environment
    Launch run;
    std::string project = run.dir.file("ALPS");
    ASSERT_EQ(mkdir(project.c_str(), 0700), 0);
    qt::write_file(run.dir.file("project.dat"), project + "/\r\n");
    ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}), 0) << run.output;
    EXPECT_EQ(qt::read_file(project + "/~LANDEYE.TMP"), expected_handover(0, 0, 600, 2820));
    EXPECT_FALSE(qt::file_exists(run.dir.file("~LANDEYE.TMP")));
}

// A GeoTIFF in degrees over lon0 .. lon0 + 1, lat0 .. lat0 + 1, 30 arc-seconds a pixel.
kt::RasterToMake degree_square(double lon0, double lat0) {
    return kt::RasterToMake{"GTiff", 4326, {lon0, 1 / 120.0, 0, lat0 + 1, 0, -1 / 120.0}, 120, 120,
                          [](double u, double v) { return 20 * u - 7 * v + 300; }};
}

TEST(WorldEditor, CutsTheTileFromTheProjectsElevationData) {
    // 47 degrees north, 10 east: the raster covers the tile whole, half of it, or none of it.
    const struct { const char* what; double lon0, lat0; int covered_min, covered_max; const char* said; } cases[] = {
        {"whole", 9.9, 46.9, kCount, kCount, "alps.tif: GTiff, 30 x 30 arc-seconds a pixel: supplied 2601 samples\n"},
        {"east half", 9.9 + 1 - 0.33, 46.9, 1, kCount - 1, "outside the data (sea, 0)"},
        {"elsewhere", 20, 10, 0, 0, "no elevation data covers this tile; writing generated terrain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsetenv("TMP");
        Launch run;
        std::string project = run.dir.file("ALPS/");
        ASSERT_EQ(mkdir(project.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((project + "dem").c_str(), 0700), 0);
        qt::write_file(run.dir.file("project.dat"), project + "\r\n");
        ASSERT_TRUE(kt::make_raster(project + "dem/alps.tif", degree_square(c.lon0, c.lat0)));
        ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}), 0) << run.output;

        WorldArgs args{0, 0, 600, 2820};
        int covered = 0;
        std::vector<int16_t> tile =
            kt::cut_tile(elevation_files(project.c_str()), args, &covered, nullptr, kDefaultSpacing, project);
        EXPECT_GE(covered, c.covered_min);
        EXPECT_LE(covered, c.covered_max);
        std::string expected = covered > 0 ? handover_of(tile) : expected_handover(0, 0, 600, 2820);
        EXPECT_EQ(qt::read_file(project + "~LANDEYE.TMP"), expected);
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // Where samples lie outside the data, the SRTM tile that holds them is named.
        bool west_missing = c.covered_max < kCount;
        EXPECT_EQ(run.output.find("world: no data for N47E010: put N47E010.hgt into dem/\n") != std::string::npos,
                  west_missing) << run.output;
        EXPECT_NE(run.trace().find("Broadcast\tQOR_LANDEYELOAD\t0\t0\n"), std::string::npos);
    }
}

TEST(WorldEditor, ABoxSaysOncePerProjectAndFilesWhatDataIsMissing) {
    // The east of the tile is covered, its west is sea for want of N47E010.
    unsetenv("TMP");
    qt::TempDir state;
    const std::string box = "MessageBox\tQOR World Editor\tOf the 2601 samples of this tile, ";
    const struct { const char* project; bool box; } runs[] = {{"ALPS", true}, {"ALPS", false}, {"OTHER", true}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.project);
        Launch run;
        run.state = state.path();
        std::string project = state.file(std::string(r.project) + "/");
        mkdir(project.c_str(), 0700);
        mkdir((project + "dem").c_str(), 0700);
        qt::write_file(run.dir.file("project.dat"), project + "\r\n");
        ASSERT_TRUE(kt::make_raster(project + "dem/alps.tif", degree_square(9.9 + 1 - 0.33, 46.9)));
        ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}), 0) << run.output;
        WorldArgs args{0, 0, 600, 2820};
        int covered = 0;
        TileCounts counts;
        std::vector<int16_t> tile = kt::cut_tile(elevation_files(project.c_str()), args, &covered, nullptr,
                                                 kDefaultSpacing, project, &counts);
        ASSERT_GT(counts.outside, 0);
        EXPECT_EQ(qt::read_file(project + "~LANDEYE.TMP"), handover_of(tile));
        std::string trace = run.trace();
        const std::string text = box + std::to_string(counts.outside) + " (" +
                                 std::to_string((100 * counts.outside + kCount / 2) / kCount) +
                                 " %) are sea for want of elevation data. This file would cover them: N47E010.hgt. ";
        EXPECT_EQ(trace.find(text) != std::string::npos, r.box) << trace;
        EXPECT_EQ(trace.find(box) != std::string::npos, r.box) << trace;
        // The terrain is handed over before the box is shown.
        if (r.box) {
            EXPECT_LT(trace.find("Broadcast\tQOR_LANDEYELOAD"), trace.find(box)) << trace;
        }
    }
    struct stat st;
    ASSERT_EQ(stat(state.file("qor/world-hints").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WorldEditor, DataThatCannotBeReadLeavesTheHandOverAlone) {
    Launch run;
    std::string project = run.dir.file("ALPS/");
    ASSERT_EQ(mkdir(project.c_str(), 0700), 0);
    qt::write_file(run.dir.file("project.dat"), project + "\r\n");
    ASSERT_TRUE(kt::make_raster(project + "alps.tif", degree_square(9.9, 46.9)));
    std::string bytes = qt::read_file(project + "alps.tif");
    qt::write_file(project + "alps.tif", bytes.substr(0, bytes.size() * 2 / 3));  // cut short
    qt::write_file(run.dir.file("~LANDEYE.TMP"), "earlier terrain");

    ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}, {"TMP=" + run.dir.path()}), 1);
    EXPECT_EQ(qt::read_file(run.dir.file("~LANDEYE.TMP")), "earlier terrain");
    std::string box = "MessageBox\tQOR World Editor\tCannot read the elevation data: " + project + "alps.tif: ";
    EXPECT_NE(run.trace().find(box), std::string::npos) << run.trace();
    EXPECT_EQ(run.trace().find("Broadcast"), std::string::npos);
}

TEST(WorldEditor, TheHandOverIsForItsOwnerAndWorldIniSetsTheDensity) {
    for (const char* spacing : {"", "500", "2000"}) {
        SCOPED_TRACE(spacing);
        Launch run;
        std::string project = run.dir.file("ALPS/");
        ASSERT_EQ(mkdir(project.c_str(), 0700), 0);
        qt::write_file(run.dir.file("project.dat"), project + "\r\n");
        if (*spacing) qt::write_file(project + "world.ini", std::string("# density\nspacing = ") + spacing + "\n");
        ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}, {"TMP=" + run.dir.path()}), 0) << run.output;
        int s = *spacing ? std::atoi(spacing) : kDefaultSpacing;
        EXPECT_EQ(qt::read_file(run.dir.file("~LANDEYE.TMP")), expected_handover(0, 0, 600, 2820, s));
        struct stat st;
        ASSERT_EQ(stat(run.dir.file("~LANDEYE.TMP").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    // A setting that cannot be used is shown, and nothing is written.
    Launch run;
    qt::write_file(run.dir.file("world.ini"), "spacing = 300\n");
    qt::write_file(run.dir.file("~LANDEYE.TMP"), "earlier terrain");
    ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}, {"TMP=" + run.dir.path()}), 1);
    EXPECT_EQ(qt::read_file(run.dir.file("~LANDEYE.TMP")), "earlier terrain");
    EXPECT_NE(run.trace().find("MessageBox\tQOR World Editor\tThe world settings cannot be used: world.ini, line 1 "
                               "(\"spacing = 300\"), has a spacing a tile cannot have"),
              std::string::npos) << run.trace();
}

TEST(WorldEditor, ReadingThatNeverEndsStopsAfterTenSeconds) {
    // A raster of the project whose reads never return, as on a share whose server is gone.
    Launch run;
    std::string project = run.dir.file("ALPS/");
    ASSERT_EQ(mkdir(project.c_str(), 0700), 0);
    qt::write_file(run.dir.file("project.dat"), project + "\r\n");
    qt::write_file(run.dir.file("~LANDEYE.TMP"), "earlier terrain");
    {
        qt::SilentFile silent(project + "alps.tif", 1 << 20);
        if (!silent.ok()) GTEST_SKIP() << silent.why();
        ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}, {"TMP=" + run.dir.path()}), 1) << run.output;
    }
    EXPECT_EQ(qt::read_file(run.dir.file("~LANDEYE.TMP")), "earlier terrain");
    EXPECT_NE(run.trace().find("MessageBox\tQOR World Editor\tReading the elevation data took longer than 10 seconds"),
              std::string::npos) << run.trace();
}

TEST(WorldEditor, AGiantRasterCostsNoMemory) {
    // A raster of one 19 GB strip; a .vrt over a source of 60000 x 60000 pixels in blocks of
    // 1 GiB each, in a folder of the project not searched itself.
    const struct { const char* what; std::function<void(const std::string&)> make; long most_kib; } cases[] = {
        {"giant strip", [](const std::string& project) { ASSERT_TRUE(kt::make_giant_tiff(project + "giant.tif")); }, 100 * 1024},
        {"a .vrt over giant blocks",
         [](const std::string& project) {
             ASSERT_EQ(mkdir((project + "src").c_str(), 0700), 0);
             const char* options[] = {"TILED=YES", "BLOCKXSIZE=16384", "BLOCKYSIZE=16384", "COMPRESS=DEFLATE",
                                      "SPARSE_OK=TRUE", nullptr};
             kt::start_gdal();
             GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), (project + "src/tiled.tif").c_str(), 60000,
                                          60000, 1, GDT_Float32, const_cast<char**>(options));
             ASSERT_NE(ds, nullptr);
             double gt[6] = {9.9, 1 / 60000.0, 0, 47.9, 0, -1 / 60000.0};
             GDALSetGeoTransform(ds, gt);
             GDALClose(ds);
             qt::write_file(project + "big.vrt",
                            "<VRTDataset rasterXSize=\"120\" rasterYSize=\"120\"><SRS>EPSG:4326</SRS>"
                            "<GeoTransform>9.9, 0.008333333333, 0, 47.9, 0, -0.008333333333</GeoTransform>"
                            "<VRTRasterBand dataType=\"Float32\" band=\"1\"><SimpleSource><SourceFilename "
                            "relativeToVRT=\"1\">src/tiled.tif</SourceFilename><SourceBand>1</SourceBand>"
                            "</SimpleSource></VRTRasterBand></VRTDataset>\n");
         },
         200 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Launch run;
        std::string project = run.dir.file("ALPS/");
        ASSERT_EQ(mkdir(project.c_str(), 0700), 0);
        qt::write_file(run.dir.file("project.dat"), project + "\r\n");
        c.make(project);
        pid_t pid = qt::start_program({kTools + "world", "0", "0", "600", "2820"},
                                      {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + run.dir.path(), "TMP=" + run.dir.path()},
                                      run.dir.path());
        int status = 0;
        rusage use{};  // the editor's and its reader's
        ASSERT_EQ(wait4(pid, &status, 0, &use), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_LT(use.ru_maxrss, c.most_kib) << "KiB at the peak";
        EXPECT_TRUE(qt::file_exists(run.dir.file("~LANDEYE.TMP")));
    }
}

// A shared, sticky directory for TMP where another user (root) holds the hand-over name,
// and the home of the user (nobody) who runs the world editor there.
struct StrangersName {
    static constexpr uid_t kVictim = 65534;
    qt::TempDir ws;
    std::string shared = ws.file("tmp"), home = ws.file("home"), name = shared + "/~LANDEYE.TMP";

    static std::string skip_reason() {
        if (geteuid() != 0) return "needs root, to plant files as one user and run the editor as another";
        if (access("/usr/bin/setpriv", X_OK) != 0) return "setpriv (util-linux) is missing";
        return "";
    }
    void set_up() {
        ASSERT_EQ(chmod(ws.path().c_str(), 0755), 0);
        ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((home + "/runtime").c_str(), 0700), 0);
        qt::write_file(home + "/script", "");
        for (const std::string& p : {home, home + "/runtime", home + "/script"})
            ASSERT_EQ(chown(p.c_str(), kVictim, kVictim), 0);
    }
    std::vector<std::string> argv() const {
        return {"/usr/bin/setpriv", "--reuid=" + std::to_string(kVictim), "--regid=" + std::to_string(kVictim),
                "--clear-groups", kTools + "world", "0", "0", "600", "2820"};
    }
    // Headless, with a script that ends at once and so closes the box; on a screen, without.
    std::vector<std::string> env(const std::string& video) const {
        std::vector<std::string> e{"W16_VIDEO=" + video, "W16_RUNTIME_DIR=" + home + "/runtime",
                                   "W16_TRACE=" + home + "/trace", "TMP=" + shared, "W16_SCRIPT"};
        if (video == "headless") e.back() = "W16_SCRIPT=" + home + "/script";
        return e;
    }
    std::string message() const {
        return "The terrain hand-over file " + name +
               " belongs to root and cannot be replaced. Have it removed, or set TMP to a directory of your own.";
    }
    size_t entries() const {
        return size_t(std::distance(std::filesystem::directory_iterator(shared), std::filesystem::directory_iterator{}));
    }
};

TEST(WorldEditor, NamesTheOwnerOfAHandOverNameHeldByAnotherUser) {
    if (std::string why = StrangersName::skip_reason(); !why.empty()) GTEST_SKIP() << why;
    // What another user can leave under the name in a shared directory.
    const struct { const char* what; std::function<void(const std::string&)> plant; } cases[] = {
        {"file", [](const std::string& p) { qt::write_file(p, "stranger's terrain"); }},
        {"link", [](const std::string& p) { ASSERT_EQ(symlink("/etc/shadow", p.c_str()), 0); }},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0777), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StrangersName s;
        s.set_up();
        c.plant(s.name);
        struct stat before;
        ASSERT_EQ(lstat(s.name.c_str(), &before), 0);

        std::string output;
        EXPECT_EQ(qt::run_program(s.argv(), s.env("headless"), s.home, &output), 1) << output;
        std::string trace = qt::read_file(s.home + "/trace");
        EXPECT_NE(trace.find("MessageBox\tQOR World Editor\t" + s.message() + "\t"), std::string::npos) << trace;
        EXPECT_NE(output.find(s.message()), std::string::npos) << output;
        struct stat after;
        ASSERT_EQ(lstat(s.name.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(s.entries(), 1u) << "no temporary file is left behind";
    }
}

TEST(WorldEditor, TheOwnersNameShowsInABoxOnARealScreen) {
    if (std::string why = StrangersName::skip_reason(); !why.empty()) GTEST_SKIP() << why;
    if (std::string missing = qt::XScreen::missing_tools(); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    StrangersName s;
    s.set_up();
    qt::write_file(s.name, "stranger's terrain");
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(640, 480)) << "Xvfb did not start";
    std::vector<std::string> env = s.env("sdl");
    env.push_back(screen.display());
    env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the display's libraries keep allocations
    qt::Child editor;
    editor.pid = qt::spawn_quiet(s.argv(), env, s.home);
    const std::string wid = screen.find_window("^QOR World Editor$");
    ASSERT_FALSE(wid.empty()) << "the message box did not appear";
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(screen.geometry(wid, &x, &y, &w, &h));
    std::set<uint32_t> colours;  // a drawn box: its face, its text, its icon, once painted
    for (int tries = 0; tries < 100 && colours.size() < 3; ++tries) {
        qt::Image img;
        colours.clear();
        if (!screen.capture(&img)) continue;
        for (int j = y; j < y + h && j < img.h; ++j)
            for (int i = x; i < x + w && i < img.w; ++i) colours.insert(img.at(i, j));
    }
    EXPECT_GE(colours.size(), 3u);
    screen.xdotool({"windowfocus", "--sync", wid});
    screen.xdotool({"key", "Return"});
    EXPECT_EQ(editor.wait_exit(10000), 1);
    EXPECT_EQ(qt::read_file(s.name), "stranger's terrain");
}

TEST(WorldEditor, BadArgumentsGiveUsageAndStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"0", "0", "0"}, {"0", "0", "0", "0", "0"}, {"0", "0", "E", "N"}, {"1e3", "0", "0", "0"},
    };
    for (const auto& args : cases) {
        Launch run;
        std::vector<std::string> argv{kTools + "world"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(run.start(argv, {"TMP=" + run.dir.path()}), 2) << argv.size();
        EXPECT_NE(run.output.find("usage: world X Z LONGITUDE LATITUDE"), std::string::npos) << run.output;
        EXPECT_FALSE(qt::file_exists(run.dir.file("~LANDEYE.TMP")));
        EXPECT_EQ(run.trace().find("Broadcast"), std::string::npos);
    }
}

TEST(StandIns, EachSaysWhatItIs) {
    const char* editors[][2] = {{"shape", "Shape"}, {"colours", "Color"}, {"cockpit", "Cockpit"},
                                {"model", "Model"}};
    for (const auto& e : editors) {
        Launch run;
        EXPECT_EQ(run.start({kTools + e[0]}), 0) << e[0] << ": " << run.output;
        std::string line = std::string("MessageBox\tQOR ") + e[1] + " Editor\t" + e[1] +
                           " Editor: this editor is not part of this kit.\t";
        std::string trace = run.trace();
        size_t at = trace.find(line);
        ASSERT_NE(at, std::string::npos) << trace;
        EXPECT_EQ(std::strtoul(trace.c_str() + at + line.size(), nullptr, 16), unsigned(MB_ICONINFORMATION));
    }
}

}  // namespace
