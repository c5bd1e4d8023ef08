// The Project Manager run as a person would, headless: the start-tile map for several world
// sizes, choosing and scrolling on it, the status line, the tool buttons, the World dialogs,
// the refusal of a second copy.
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kAxis = 0x808080, kGrid = 0xC0C0C0;
// Client (0, 0) of the map in a shot of the main window: the frame and caption, the menu bar,
// then the map's place (160, 10) in the main window and its 1-pixel border.
constexpr int kMapX = 4 + 160 + 1, kMapY = 4 + 20 + 18 + 10 + 1;
// The map's client (0, 0) in the main window's client coordinates, where script clicks go.
constexpr int kMapInMainX = 161, kMapInMainY = 11;

class Manager : public ::testing::Test {
protected:
    qt::TempDir ws;
    std::string project = ws.file("proj") + "/";
    std::string runtime = ws.file("runtime");
    std::string tools = std::string(QOR_BUILD_DIR) + "/kit/tools";

    void SetUp() override {
        mkdir(project.c_str(), 0755);
        mkdir(runtime.c_str(), 0700);
        mkdir(ws.file("tmp").c_str(), 0755);
        qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
        qt::write_file(ws.file("project.dat"), project + "\r\n");
        world(4, 4);
    }
    void world(int w, int h) {
        qt::write_file(project + "qor.qpj", "Test\r\n" + std::to_string(w) + " " + std::to_string(h) +
                                                "\r\ncols.qcd\r\n3090 -7\r\n");
    }
    std::vector<std::string> env(const std::string& script, const std::string& trace = "trace") {
        return {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "W16_TRACE=" + ws.file(trace),
                "W16_SCRIPT=" + ws.file(script), "TMP=" + ws.file("tmp")};
    }
    int run(const std::string& steps) {
        qt::write_file(ws.file("script"), steps);
        return qt::run_program({qt::program_path("project")}, env("script"), ws.path());
    }
    qt::Image shot(const std::string& name) {
        qt::Image img;
        EXPECT_TRUE(qt::read_png(ws.file(name), &img)) << name;
        return img;
    }
    uint32_t map(const qt::Image& img, int x, int y) { return img.at(kMapX + x, kMapY + y); }
    std::string trace() { return qt::read_file(ws.file("trace")); }
    static std::string click_map(int x, int y) {
        return "click \"QOR\" " + std::to_string(kMapInMainX + x) + " " + std::to_string(kMapInMainY + y) + "\n";
    }
};

TEST_F(Manager, TheMapFitsTheWorldAroundTheViewCentre) {
    // size, pixels with their colours in the map's client coordinates
    struct Probe { int x, y; uint32_t colour; };
    const struct { int size; std::vector<Probe> probes; } cases[] = {
        // 1 x 1: one 190-pixel square from (5, 5) to (195, 195), outlined as the start tile.
        {1, {{5, 100, kBlack}, {195, 100, kBlack}, {100, 5, kBlack}, {100, 100, kWhite}, {4, 100, kWhite}}},
        // 4 x 4: 40-pixel cells from 20 to 180, axes at 100; the start tile (0, 0) north-east of them.
        {4, {{100, 150, kAxis}, {20, 150, kGrid}, {180, 150, kGrid}, {19, 150, kWhite}, {150, 100, kAxis},
             {120, 60, kBlack}, {140, 80, kBlack}}},
        // 5 x 5: 30-pixel cells, the origin at (85, 115), the extra column east and row north.
        {5, {{85, 160, kAxis}, {25, 160, kGrid}, {175, 160, kGrid}, {24, 160, kWhite}, {176, 160, kWhite},
             {40, 115, kAxis}, {40, 25, kGrid}, {40, 175, kGrid}}},
        // 99 x 99: 10-pixel cells reaching beyond the view, the origin at (95, 105).
        {99, {{95, 3, kAxis}, {3, 105, kAxis}, {85, 3, kGrid}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        world(c.size, c.size);
        ASSERT_EQ(run("shot \"QOR\" map.png\n"), 0);
        qt::Image img = shot("map.png");
        for (const Probe& p : c.probes) EXPECT_EQ(map(img, p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(Manager, AClickChoosesTheStartTileInWholeKilometres) {
    ASSERT_EQ(run(click_map(130, 70) + "shot \"QOR\" map.png\n"), 0);
    qt::Image img = shot("map.png");
    // x and z of 37 500 m cut to 37 km: the outline centred at (149, 51), 129 .. 169 and 31 .. 71.
    for (auto [x, y] : {std::pair{129, 50}, {169, 50}, {149, 31}, {149, 71}, {129, 31}, {169, 71}})
        EXPECT_EQ(map(img, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(map(img, 149, 51), kWhite);
    EXPECT_EQ(map(img, 128, 50), kWhite);
    const std::string t = trace();
    EXPECT_NE(t.find("TextOut\tQOR\t200\t235\tx = 37 Km, z = 37 Km             \n"), std::string::npos) << t;
    EXPECT_NE(t.find("TextOut\tQOR\t20\t235\t0 25 E, 51 49 N      \n"), std::string::npos) << t;
}

TEST_F(Manager, AClickFarOutsideTheGridKeepsTheStartTileInTheWorld) {
    ASSERT_EQ(run(click_map(2, 198)), 0);
    EXPECT_NE(trace().find("x = -100 Km, z = -100 Km             "), std::string::npos) << trace();
}

TEST_F(Manager, ScrollingByAnArrowMovesTheMapOneTile) {
    world(99, 99);
    // The horizontal bar lies under the 201 x 201 client area; its right arrow is at its end.
    ASSERT_EQ(run("click \"QOR\" " + std::to_string(kMapInMainX + 192) + " " + std::to_string(kMapInMainY + 209) +
                  "\nshot \"QOR\" map.png\n"),
              0);
    qt::Image img = shot("map.png");
    EXPECT_EQ(map(img, 85, 3), kAxis);
    EXPECT_EQ(map(img, 95, 3), kGrid);
}

TEST_F(Manager, ASecondCopyIsRefused) {
    qt::write_file(ws.file("first"), "sleep 2000\n");
    int first = qt::start_program({qt::program_path("project")}, env("first", "trace1"), ws.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(run(""), 0);
    EXPECT_NE(trace().find("MessageBox\tCannot run program\tCannot start more than one copy of QOR Project Manager\t0030"),
              std::string::npos)
        << trace();
    EXPECT_EQ(qt::wait_program(first), 0);
}

}  // namespace
