// SPDX-License-Identifier: MIT
// The whole road, headless, as a person would take it: a project created from the kit's
// templates in the Project Manager, a start tile chosen on its map, World Editor pressed;
// the kit's world editor writes that tile's terrain (from the project's elevation data when
// it has some) and announces it; the Terrain Viewer redraws it in the kit's colours, and
// draws another place for another start tile.
#include "manager_fixture.h"
#include "rasters.h"
#include "test_support.h"
#include "viewer_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

// The kit's colour of a record of its cols.qcd, as a shot shows it.
uint32_t kit_colour(int record) {
    std::string text = qt::read_file(std::string(QOR_BUILD_DIR) + "/kit/tools/TEMPLATE/cols.qcd");
    std::istringstream in(text);
    int count;
    in >> count;
    for (int r = 0; r < count; ++r) {
        int index;
        unsigned red, green, blue;
        char comma;
        in >> index >> std::hex >> red >> comma >> green >> comma >> blue >> std::dec;
        if (r == record) return (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
    }
    return 0xFFFFFFFF;
}

// How often each colour shows in a band of the viewer's client area, columns x0 to x1;
// the white background and the black cell edges left out.
std::map<uint32_t, int> colours(const qt::Image& img, int x0, int x1) {
    std::map<uint32_t, int> c;
    for (int y = kClientY; y < kClientY + kClientH && y < img.h; ++y)
        for (int x = kClientX + x0; x < kClientX + x1 && x < img.w; ++x) ++c[img.at(x, y)];
    c.erase(0xFFFFFF);
    c.erase(0x000000);
    return c;
}

uint32_t most_common(const std::map<uint32_t, int>& c) {
    auto it = std::max_element(c.begin(), c.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return it == c.end() ? 0xFFFFFF : it->first;
}

// A workspace naming the kit's tools, with a runtime directory of its own and a project
// "Alps" made from the kit's templates through Create Project.
class Road : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(runtime.c_str(), 0700);
        qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
        qt::write_file(ws.file("create"), "menu \"QOR\" \"Project\" \"Create Project\"\ntype \"" + ws.file("Alps") +
                                              "\"\nkey Return\n");
        ASSERT_EQ(qt::run_program({project}, env("create", "trace.create"), ws.path()), 0);
        ASSERT_EQ(qt::read_file(ws.file("project.dat")), dir + "\r\n");
    }
    std::vector<std::string> env(const std::string& script, const std::string& trace) {
        return {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP", "W16_SCRIPT=" + ws.file(script),
                "W16_TRACE=" + ws.file(trace)};
    }

    // The viewer has drawn its window, so it is on the bus and hears the announcements.
    bool listening(int viewer_pid) {
        return qt::wait_for_text(ws.file("trace.view"), "Paint\t", viewer_pid);
    }

    qt::TempDir ws;
    const std::string runtime = ws.file("runtime"), dir = ws.file("Alps/");
    const std::string tools = std::string(QOR_BUILD_DIR) + "/kit/tools";
    const std::string project = qt::program_path("project"), viewer = qt::program_path("landeye");
};

TEST_F(Road, FromTheWorldEditorButtonToTheViewersPicture) {
    // The viewer waits for announcements; the Project Manager presses World Editor for the
    // start tile (0, -100 km), then for (50 km, 0), a little later.
    qt::write_file(ws.file("view"), "wait QOR_LANDEYELOAD\nshot \"QOR Terrain Viewer\" first.png\n"
                                    "wait QOR_LANDEYELOAD\nshot \"QOR Terrain Viewer\" second.png\n");
    int pid = qt::start_program({viewer}, env("view", "trace.view"), ws.path());
    ASSERT_TRUE(listening(pid));
    // The 4 x 4 map: 40 pixels a tile, the origin at (100, 100) of the map, whose client area
    // lies at (161, 11) of the main window's.
    qt::write_file(ws.file("press1"), "click \"QOR\" 261 191\n" + manager::click_tool(0));
    ASSERT_EQ(qt::run_program({project}, env("press1", "trace.press1"), ws.path()), 0);
    // The second press once the viewer's shot of the first terrain is written whole (up to the
    // PNG's closing chunk).
    ASSERT_TRUE(qt::wait_for_text(ws.file("first.png"), "IEND", pid));
    qt::write_file(ws.file("press2"), "click \"QOR\" 301 111\n" + manager::click_tool(0));
    ASSERT_EQ(qt::run_program({project}, env("press2", "trace.press2"), ws.path()), 0);
    ASSERT_EQ(qt::wait_program(pid), 0);

    EXPECT_NE(qt::read_file(ws.file("trace.press1")).find("WinExec\t" + tools + "/world 0 -100000 600 2820\t5"),
              std::string::npos);
    EXPECT_NE(qt::read_file(ws.file("trace.press2")).find("WinExec\t" + tools + "/world 50000 0 600 2820\t5"),
              std::string::npos);
    qt::Image first, second;
    ASSERT_TRUE(qt::read_png(ws.file("first.png"), &first));
    ASSERT_TRUE(qt::read_png(ws.file("second.png"), &second));
    auto a = client_colours(first);
    EXPECT_TRUE(a.count(kit_colour(32))) << "the kit's sea";
    EXPECT_TRUE(a.count(kit_colour(48)) || a.count(kit_colour(52))) << "the kit's lowland";
    int differing = 0;
    for (int y = kClientY; y < kClientY + kClientH; ++y)
        for (int x = kClientX; x < kClientX + kClientW; ++x) differing += first.at(x, y) != second.at(x, y);
    EXPECT_GT(differing, kClientW * kClientH / 10) << "another start tile shows another place";
}

TEST_F(Road, TheWorldEditorButtonShowsTheProjectsElevationData) {
    // A coast: sea over the west of the start tile, land rising to 2500 m in the east. The
    // template's origin is 47 degrees north, 10 east; the start tile (0, 0) lies north-east.
    ASSERT_EQ(mkdir((dir + "dem").c_str(), 0700), 0);
    kt::RasterToMake coast{"GTiff", 4326, {9.9, 1 / 120.0, 0, 47.6, 0, -1 / 120.0}, 100, 100,
                         [](double u, double) { return std::clamp((u - 40) * 60, 0.0, 2500.0); }};
    ASSERT_TRUE(kt::make_raster(dir + "dem/coast.tif", coast));

    qt::write_file(ws.file("view"), "wait QOR_LANDEYELOAD\nshot \"QOR Terrain Viewer\" shot.png\n");
    int pid = qt::start_program({viewer}, env("view", "trace.view"), ws.path());
    ASSERT_TRUE(listening(pid));
    // The map's origin at (100, 100) of its client area, which lies at (161, 11).
    qt::write_file(ws.file("press"), "click \"QOR\" 261 111\n" + manager::click_tool(0));
    ASSERT_EQ(qt::run_program({project}, env("press", "trace.press"), ws.path()), 0);
    ASSERT_EQ(qt::wait_program(pid), 0);

    ASSERT_NE(qt::read_file(ws.file("trace.press")).find("WinExec\t" + tools + "/world 0 0 600 2820\t5"),
              std::string::npos) << qt::read_file(ws.file("trace.press"));
    // At the default density, samples 1 km apart.
    int covered = 0;
    std::vector<int16_t> tile = kt::cut_tile(elevation_files(dir.c_str()), WorldArgs{0, 0, 600, 2820}, &covered,
                                             nullptr, kDefaultSpacing, dir);
    const int n = tile_samples(kDefaultSpacing);
    ASSERT_EQ(covered, n * n);
    ASSERT_EQ(write_handover(ws.file("expected").c_str(), tile.data(), n), 0);
    EXPECT_EQ(qt::read_file(dir + "~LANDEYE.TMP"), qt::read_file(ws.file("expected")));

    qt::Image shot;
    ASSERT_TRUE(qt::read_png(ws.file("shot.png"), &shot));
    // West is on the left: the sea's colour there, none of it among the heights on the right.
    auto west = colours(shot, 0, kClientW / 4), east = colours(shot, kClientW * 3 / 4, kClientW);
    EXPECT_EQ(east.count(most_common(west)), 0u);
    EXPECT_EQ(west.count(most_common(east)), 0u);
    EXPECT_GE(colours(shot, 0, kClientW).size(), 8u) << "sea and many bands of land";
}

}  // namespace
