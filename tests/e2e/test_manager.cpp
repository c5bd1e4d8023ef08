// SPDX-License-Identifier: MIT
// The Project Manager's start-tile map run as a person would, headless: the map for several
// world sizes, choosing, dragging and scrolling on it, the status line, the start tile kept
// inside a shrunken world, the refusal of a second copy.
#include "manager_fixture.h"

#include <climits>
#include <filesystem>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using namespace manager;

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

TEST_F(Manager, DraggingMovesTheOutlineAndTheStatusLineFollows) {
    // 4 x 4: 40-pixel cells, the origin at (100, 100); the start tile (0, 0) is outlined over
    // 100 .. 140 across and 60 .. 100 down.
    ASSERT_EQ(run(at_map("press", 130, 70) + at_map("move", 110, 90) + shoot("during.png") +
                  at_map("move", 60, 140) + at_map("release", 60, 140) + shoot("after.png")),
              0);
    // During the drag the outline is drawn by XOR in white: the painted one has gone (white
    // where it lay over white and grey alike) and the new one, around (12 km, 12 km), shows
    // black over white and dark over grey: 12 km are 9 pixels, so it covers 109 .. 149 across
    // and 51 .. 91 down.
    qt::Image during = shot("during.png");
    EXPECT_EQ(map(during, 120, 60), kWhite);
    EXPECT_EQ(map(during, 140, 80), kWhite);
    EXPECT_EQ(map(during, 109, 71), kBlack);
    EXPECT_EQ(map(during, 129, 51), kBlack);
    EXPECT_EQ(map(during, 140, 51), kGrid ^ kWhite);
    EXPECT_EQ(map(during, 110, 72), kWhite);
    // After the release the map is painted again with the outline at (-50 km, -50 km):
    // 60 .. 100 across and 100 .. 140 down.
    qt::Image after = shot("after.png");
    for (auto [x, y] : {std::pair{60, 120}, {100, 120}, {80, 100}, {80, 140}}) EXPECT_EQ(map(after, x, y), kBlack);
    EXPECT_EQ(map(after, 120, 60), kGrid);
    EXPECT_EQ(map(after, 140, 80), kGrid);
    EXPECT_EQ(map(after, 110, 70), kWhite);
    // The status line after each move and after the release, padded over longer texts.
    const std::string t = trace();
    const size_t first = t.find("TextOut\tQOR\t200\t235\tx = 12 Km, z = 12 Km             \n");
    const size_t second = t.find("TextOut\tQOR\t200\t235\tx = -50 Km, z = -50 Km             \n");
    ASSERT_NE(first, std::string::npos) << t;
    ASSERT_NE(second, std::string::npos) << t;
    EXPECT_LT(first, second);
    EXPECT_NE(t.find("TextOut\tQOR\t20\t235\t0 3 E, 51 36 N      \n"), std::string::npos) << t;
    EXPECT_NE(t.find("TextOut\tQOR\t20\t235\t0 49 W, 51 4 N      \n"), std::string::npos) << t;
}

// A drag that ends outside the map still ends there: the map is painted whole, as after a
// click at the world's corner where the release keeps the start tile.
TEST_F(Manager, ADragReleasedOutsideTheMapEndsAndRepaintsIt) {
    ASSERT_EQ(run(click_map(5, 195) + shoot("clicked.png")), 0);
    const std::string outside = "\"QOR - \" 100 200\n";  // on the panel, south-west of the map
    ASSERT_EQ(run(at_map("press", 130, 70) + at_map("move", 60, 140) + "move " + outside + "release " + outside +
                  shoot("dragged.png") + at_map("move", 130, 70) + shoot("moved.png")),
              0);
    EXPECT_TRUE(same_map(shot("clicked.png"), shot("dragged.png")));
    EXPECT_TRUE(same_map(shot("clicked.png"), shot("moved.png")));  // no drag goes on
    EXPECT_TRUE(traced("TextOut\tQOR\t200\t235\tx = -100 Km, z = -100 Km             ")) << trace();
}

TEST_F(Manager, AShrunkenWorldPullsTheStartTileInside) {
    world(10, 10);
    // 10 x 10: 10-pixel cells around (100, 100), so (140, 130) is (200 km, -150 km); then the
    // world becomes 2 x 2 tiles.
    ASSERT_EQ(run(click_map(140, 130) + menu("World", "Size") + "type \"2\"\nkey Tab\ntype \"2\"\nkey Return\n"), 0);
    const std::string t = trace();
    const size_t chosen = t.find("TextOut\tQOR\t200\t235\tx = 200 Km, z = -150 Km             \n");
    ASSERT_NE(chosen, std::string::npos) << t;
    // The repaint after the dialog shows the clamped start tile.
    EXPECT_NE(t.find("TextOut\tQOR\t200\t235\tx = 0 Km, z = -50 Km\n", chosen), std::string::npos) << t;
}

// Tab reaches the map after the five tool buttons. With the focus it shows a dotted frame
// one pixel inside its border, and the arrow keys move the start tile as a click would: a
// kilometre, with Shift a tile, kept in the world; the status line follows. Without the
// focus the map is as before.
TEST_F(Manager, TabReachesTheMapAndItsArrowKeysMoveTheStartTile) {
    auto keys = [](const std::string& key, int n) {
        std::string steps;
        for (int i = 0; i < n; ++i) steps += "key " + key + "\n";
        return steps;
    };
    ASSERT_EQ(run(shoot("start.png") + keys("Tab", 6) + shoot("focused.png") + "key Right\nkey Right\nkey Up\n" +
                  shoot("moved.png") + "key Shift+Left\n" + keys("Shift+Down", 5) + keys("Shift+Right", 5) +
                  "key Tab\n" + shoot("left.png")),
              0);
    const qt::Image start = shot("start.png"), focused = shot("focused.png");
    // The frame: every other pixel of the ring one pixel inside the 201 x 201 client area,
    // the rest of the map unchanged.
    int framed = 0;
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 201; ++x) {
            const bool ring = (x == 1 || x == 199 || y == 1 || y == 199) && x >= 1 && x <= 199 && y >= 1 && y <= 199;
            if (map(focused, x, y) != map(start, x, y)) {
                EXPECT_TRUE(ring) << x << "," << y;
                ++framed;
            }
        }
    EXPECT_NEAR(framed, 4 * 198 / 2, 4);
    // 4 x 4: 40-pixel cells, the origin at (100, 100). 2 km east and 1 km north: the outline
    // from 101 across (2000 m is 1.6 pixels) and up from 100 (800 m is none).
    const qt::Image moved = shot("moved.png");
    EXPECT_EQ(map(moved, 101, 80), kBlack);
    EXPECT_EQ(map(moved, 141, 80), kBlack);
    EXPECT_EQ(map(moved, 121, 60), kBlack);
    EXPECT_NE(map(moved, 100, 80), kBlack);
    const std::string t = trace();
    const size_t two_one = t.find("\tx = 2 Km, z = 1 Km"), west = t.find("\tx = -48 Km, z = 1 Km");
    const size_t south = t.find("\tx = -48 Km, z = -100 Km"), corner = t.find("\tx = 50 Km, z = -100 Km");
    EXPECT_NE(two_one, std::string::npos) << t;
    EXPECT_LT(two_one, west);
    EXPECT_LT(west, south);
    EXPECT_LT(south, corner);
    EXPECT_NE(corner, std::string::npos) << t;
    // Tab on to the first button: the frame is gone, the outline where the keys left it.
    const qt::Image left = shot("left.png");
    for (int i = 1; i < 200; ++i) EXPECT_EQ(map(left, i, 1), map(start, i, 1)) << i;
    EXPECT_EQ(map(left, 141, 180), kBlack);  // the tile 50 km east, 100 km south: 140 .. 180 each way
}

// On a world wider than the map the view scrolls by whole tiles to keep the outline in sight.
TEST_F(Manager, TheMapScrollsToKeepTheStartTileInSight) {
    world(99, 99);
    std::string steps = "key Shift+Tab\n";  // backwards from the window: the map
    for (int i = 0; i < 12; ++i) steps += "key Shift+Right\n";
    for (int i = 0; i < 15; ++i) steps += "key Shift+Up\n";
    ASSERT_EQ(run(steps + shoot("map.png")), 0);
    EXPECT_TRUE(traced("TextOut\tQOR\t200\t235\tx = 600 Km, z = 750 Km             ")) << trace();
    // 10-pixel cells: the outline is a black square of 11 x 11 pixels somewhere in the view.
    const qt::Image img = shot("map.png");
    int black = 0;
    for (int y = 2; y < 199; ++y)
        for (int x = 2; x < 199; ++x) black += map(img, x, y) == kBlack;
    EXPECT_EQ(black, 40);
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

// A FIFO where one of the start files or the description should be is passed over like a
// missing file: the program starts and runs, and a later start does too.
TEST_F(Manager, FilesThatAreNotFilesAreMissingFiles) {
    for (const std::string& name : {ws.file("project.dat"), ws.file("romtools.dat"), project + "qor.qpj"}) {
        SCOPED_TRACE(name);
        const std::string kept = qt::read_file(name);
        std::remove(name.c_str());
        ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
        ASSERT_EQ(run(shoot("a.png")), 0);
        EXPECT_TRUE(qt::file_exists(ws.file("a.png")));
        std::remove(name.c_str());
        qt::write_file(name, kept);
    }
}

// The wheel over the map moves it as the arrows of its bars do; Shift turns it sideways.
TEST_F(Manager, TheWheelScrollsTheMapAsTheArrowsDo) {
    world(99, 99);
    struct Case { const char* wheel; const char* back; int arrow_x, arrow_y; };
    const Case cases[] = {
        {"1", "-1", 209, 8},            // the vertical bar's up arrow
        {"-1", "1", 209, 192},          // its down arrow
        {"1 Shift", "-1 Shift", 8, 209},    // the horizontal bar's left arrow
        {"-1 Shift", "1 Shift", 192, 209},  // its right arrow
    };
    auto wheel = [](const char* notches) {
        return "wheel " + std::string(kMain) + " " + std::to_string(kMapInMainX + 100) + " " +
               std::to_string(kMapInMainY + 100) + " " + notches + "\n";
    };
    // Each case scrolls by the wheel, back by the wheel, then by the arrow, and back.
    std::string steps = shoot("start.png");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string n = std::to_string(i);
        steps += wheel(c.wheel) + shoot("wheel" + n + ".png") + wheel(c.back) + click_map(c.arrow_x, c.arrow_y) +
                 shoot("arrow" + n + ".png") + wheel(c.back);
    }
    ASSERT_EQ(run(steps), 0);
    const qt::Image start = shot("start.png");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].wheel);
        const qt::Image by_wheel = shot("wheel" + std::to_string(i) + ".png");
        EXPECT_FALSE(same_map(start, by_wheel));
        EXPECT_TRUE(same_map(by_wheel, shot("arrow" + std::to_string(i) + ".png")));
    }
}

// The status line shows no pixels of a longer earlier text: in a 99 x 99 world the start
// tile at the south-west corner, then the origin, shows as the origin chosen at once.
TEST_F(Manager, TheStatusLineLeavesNothingOfALongerText) {
    world(99, 99);
    auto wheel = [](const char* notches) { return "wheel " + std::string(kMain) + " 261 111 " + notches + "\n"; };
    const std::string origin = click_map(95, 105) + shoot("status.png");
    ASSERT_EQ(run(origin), 0);
    const qt::Image at_once = shot("status.png");
    ASSERT_EQ(run(wheel("-40") + wheel("40 Shift") + click_map(2, 198) + wheel("40") + wheel("-40 Shift") + origin), 0);
    ASSERT_TRUE(traced("TextOut\tQOR\t200\t235\tx = -2450 Km, z = -2450 Km             ")) << trace();
    ASSERT_TRUE(traced("TextOut\tQOR\t200\t235\tx = 0 Km, z = 0 Km             ")) << trace();
    const qt::Image after = shot("status.png");
    // The status line's rows, client 235 .. 250, across the whole client area.
    for (int y = 4 + 20 + 18 + 235; y < 4 + 20 + 18 + 251; ++y)
        for (int x = 4; x < at_once.w - 4; ++x) ASSERT_EQ(after.at(x, y), at_once.at(x, y)) << x << "," << y;
}

// A second copy says it cannot run and, once its box is answered, tells the running copy on
// the bus to come to the front (which the real screen's tests see it do).
TEST_F(Manager, ASecondCopyIsRefused) {
    // The first copy runs until the world editor's announcement, sent once the second is done.
    qt::write_file(ws.file("first"), "wait QOR_LANDEYELOAD\n");
    int first = qt::start_program({qt::program_path("project")}, env("first", "trace1"), ws.path());
    ASSERT_TRUE(qt::wait_for_text(ws.file("trace1"), "Paint\tQOR", first));
    EXPECT_EQ(run(""), 0);
    const std::string t = trace();
    const size_t box = t.find("MessageBox\tCannot run program\tCannot start more than one copy of QOR Project Manager\t0030\n");
    EXPECT_NE(box, std::string::npos) << t;
    EXPECT_NE(t.find("Broadcast\tQOR_PROJECTSHOW\t0\t0\n", box), std::string::npos) << t;
    EXPECT_EQ(qt::run_program({tools + "/world", "0", "0", "0", "0"}, {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP=" + ws.file("tmp")}, ws.path()),
              0);
    EXPECT_EQ(qt::wait_program(first), 0);
}

// Without a romtools.dat the program takes the kit's tools that came with it: run from the
// build tree, those built beside it (build/kit/tools), from whose templates Create Project
// fills the project and whose editor World Editor starts. A copy of the program with no kit
// beside it takes the start directory for the tools directory.
TEST_F(Manager, WithoutRomtoolsTheKitBesideTheProgramIsUsed) {
    std::remove(ws.file("romtools.dat").c_str());
    char built[PATH_MAX];
    ASSERT_NE(realpath(tools.c_str(), built), nullptr);
    ASSERT_EQ(run(menu("Project", "Create Project") + "type \"" + ws.file("Alps") + "\"\nkey Return\n" + click_tool(0)), 0);
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), ws.file("Alps") + "/\r\n");
    EXPECT_EQ(qt::read_file(ws.file("Alps/qor.qpj")), qt::read_file(tools + "/TEMPLATE/qor.qpj"));
    EXPECT_NE(trace().find("WinExec\t" + std::string(built) + "/world "), std::string::npos) << trace();
    EXPECT_EQ(trace().find("MessageBox"), std::string::npos) << trace();

    const std::string lone = ws.file("lone/bin/project");
    std::filesystem::create_directories(ws.file("lone/bin"));
    std::filesystem::copy_file(qt::program_path("project"), lone);
    qt::write_file(ws.file("script"), click_tool(0) + "key Return\n");
    ASSERT_EQ(qt::run_program({lone}, env("script"), ws.path()), 0);
    char start[PATH_MAX];
    ASSERT_NE(realpath(ws.path().c_str(), start), nullptr);
    EXPECT_NE(trace().find("WinExec\t" + std::string(start) + "/world "), std::string::npos) << trace();
}

}  // namespace
