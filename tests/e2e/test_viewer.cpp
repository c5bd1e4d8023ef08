// SPDX-License-Identifier: MIT
// The Terrain Viewer run as a person would, headless: the picture of a handed-over terrain,
// reloads announced by another program, turning by clicks, the exit notice, and bad files.
#include "landscape.h"
#include "test_support.h"
#include "viewer_shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSea = 0x1020F0;     // record 32 of the test's colour file

// A workspace: start directory with project.dat, a project whose qor.qpj names a colour file,
// and the directory TMP names, where the hand-over file goes.
class Viewer : public ::testing::Test {
protected:
    qt::TempDir ws;
    std::string project = ws.file("proj") + "/";
    std::string tmp = ws.file("tmp");
    std::string runtime = ws.file("runtime");

    void SetUp() override {
        mkdir(project.c_str(), 0755);
        mkdir(tmp.c_str(), 0755);
        mkdir(runtime.c_str(), 0700);
        qt::write_file(ws.file("project.dat"), project + "\r\n");
        qt::write_file(project + "qor.qpj", "Test\r\n4 4\r\nshades.qcd\r\n0 0\r\n");
        std::string colours = "256\r\n";
        for (int r = 0; r < 256; ++r) {
            char line[40];
            if (r == 32) std::snprintf(line, sizeof line, "%d 10,20,f0\r\n", r);
            else std::snprintf(line, sizeof line, "%d %x,%x,%x\r\n", r, 255 - r, r, 0);
            colours += line;
        }
        qt::write_file(project + "shades.qcd", colours);
    }

    // An n x n terrain: sea in the west half, a hill in the east.
    void hand_over(int n, int peak, const std::string& dir = "") {
        std::vector<int16_t> heights;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                double d = std::hypot(i - 0.75 * n, j - 0.5 * n) / n;
                heights.push_back(int16_t(i < n / 2 ? 0 : int(peak * std::max(0.0, 1.0 - 2.5 * d)) + 1));
            }
        qt::write_file((dir.empty() ? tmp : dir) + "/~LANDEYE.TMP", qt::handover_file(n, heights));
    }

    std::vector<std::string> env(const std::string& script) {
        return {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "W16_TRACE=" + ws.file("trace"),
                "W16_SCRIPT=" + ws.file(script), "TMP=" + tmp};
    }
    int start(const std::string& script, const std::string& steps) {
        qt::write_file(ws.file(script), steps);
        return qt::start_program({qt::program_path("landeye")}, env(script), ws.path());
    }
    int run(const std::string& steps) { return qt::wait_program(start("script", steps)); }

    qt::Image shot(const std::string& name) {
        qt::Image img;
        EXPECT_TRUE(qt::read_png(ws.file(name), &img)) << name;
        return img;
    }
    std::string trace() { return qt::read_file(ws.file("trace")); }
};

bool same_client(const qt::Image& a, const qt::Image& b) {
    for (int y = kClientY; y < kClientY + kClientH; ++y)
        for (int x = kClientX; x < kClientX + kClientW; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

TEST_F(Viewer, ShowsTheTerrainInTheProjectsColours) {
    hand_over(64, 900);
    ASSERT_EQ(run("shot \"QOR Terrain Viewer\" a.png\n"), 0);
    qt::Image a = shot("a.png");
    ASSERT_EQ(a.w, 340);
    ASSERT_EQ(a.h, 320);
    auto colours = client_colours(a);
    EXPECT_TRUE(colours.count(kSea));     // the sea, palette entry 0
    EXPECT_TRUE(colours.count(0x000000));  // the cells' outlines
    // Band k is record 44 + 4k of the colour file: (255 - r, r, 0).
    int bands = 0;
    for (int k = 1; k <= 15; ++k) bands += colours.count(uint32_t(255 - (44 + 4 * k)) << 16 | uint32_t(44 + 4 * k) << 8);
    EXPECT_GE(bands, 5);
    EXPECT_EQ(a.at(kClientX + 2, kClientY + 2), kWhite);  // the sky
}

TEST_F(Viewer, ReloadsWhenAnotherProgramAnnouncesNewTerrain) {
    hand_over(64, 900);
    int viewer = start("script", "shot \"QOR Terrain Viewer\" before.png\nwait QOR_LANDEYELOAD\n"
                                 "shot \"QOR Terrain Viewer\" after.png\n");
    ASSERT_TRUE(qt::wait_for_text(ws.file("before.png"), "IEND", viewer));  // on the bus by then
    // The kit's world editor writes its own terrain where TMP says and announces it.
    std::string out;
    ASSERT_EQ(qt::run_program({std::string(QOR_BUILD_DIR) + "/kit/tools/world", "50000", "-100000", "-7", "3090"},
                              {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP=" + tmp}, ws.path(), &out),
              0) << out;
    ASSERT_EQ(qt::wait_program(viewer), 0);
    EXPECT_NE(trace().find("Receive\tQOR_LANDEYELOAD\t0\t0"), std::string::npos) << trace();
    EXPECT_FALSE(same_client(shot("before.png"), shot("after.png")));
    EXPECT_TRUE(client_colours(shot("after.png")).count(kSea));
}

TEST_F(Viewer, ClicksNearTheEdgesTurnTheViewAndExitAnnouncesTheEnd) {
    hand_over(64, 900);
    ASSERT_EQ(run("shot \"QOR Terrain Viewer\" a.png\n"
                  "click \"QOR Terrain Viewer\" 166 137\n"
                  "shot \"QOR Terrain Viewer\" b.png\n"
                  "click \"QOR Terrain Viewer\" 300 137\n"
                  "shot \"QOR Terrain Viewer\" c.png\n"
                  "menu \"QOR Terrain Viewer\" \"File\" \"Exit\"\n"),
              0);
    EXPECT_TRUE(same_client(shot("a.png"), shot("b.png")));   // the centre turns nothing
    EXPECT_FALSE(same_client(shot("a.png"), shot("c.png")));  // the right edge turns the yaw
    EXPECT_NE(trace().find("Broadcast\tQOR_LANDEYEEXIT\t0\t0"), std::string::npos) << trace();
}

// Each arrow key turns the view as a click near its edge does, and not as another edge's.
TEST_F(Viewer, ArrowKeysTurnTheViewAsClicksNearTheEdges) {
    hand_over(64, 900);
    struct Case { const char* key; int x, y; };
    const Case cases[] = {{"Up", 166, 5}, {"Down", 166, 268}, {"Left", 5, 137}, {"Right", 326, 137}};
    std::string steps;
    for (const Case& c : cases) {
        const std::string k = c.key;
        steps += "click \"QOR Terrain Viewer\" " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n" +
                 "shot \"QOR Terrain Viewer\" " + k + "-click.png\n" +
                 "click \"QOR Terrain Viewer\" " + std::to_string(332 - c.x) + " " + std::to_string(274 - c.y) + "\n" +
                 "key " + k + "\nshot \"QOR Terrain Viewer\" " + k + "-key.png\n" +
                 "click \"QOR Terrain Viewer\" " + std::to_string(332 - c.x) + " " + std::to_string(274 - c.y) + "\n";
    }
    ASSERT_EQ(run("shot \"QOR Terrain Viewer\" start.png\n" + steps), 0);
    // Each case clicks its edge, turns back by the opposite edge, then presses its key:
    // the key's picture is the click's, and both differ from the start.
    const qt::Image start = shot("start.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const qt::Image by_click = shot(std::string(c.key) + "-click.png"), by_key = shot(std::string(c.key) + "-key.png");
        EXPECT_FALSE(same_client(start, by_click));
        EXPECT_TRUE(same_client(by_click, by_key));
    }
}

// The extent of the picture about the centre of the client area (166, 137): how far the
// drawn pixels reach left, right, up and down of it.
struct Extent { int left, right, up, down; };
Extent extent(const qt::Image& img) {
    constexpr int cx = kClientX + kClientW / 2, cy = kClientY + kClientH / 2;
    Extent e{0, 0, 0, 0};
    for (int y = kClientY; y < kClientY + kClientH; ++y)
        for (int x = kClientX; x < kClientX + kClientW; ++x)
            if (img.at(x, y) != kWhite) {
                e.left = std::max(e.left, cx - x);
                e.right = std::max(e.right, x - cx);
                e.up = std::max(e.up, cy - y);
                e.down = std::max(e.down, y - cy);
            }
    return e;
}

// The wheel (a notch a step) and '+' and '-' zoom about the centre, four steps to a
// doubling, between a half and eight times; Home and '0' set the zoom back to 1, whose
// picture is the unzoomed one; a reload and turns keep the zoom.
TEST_F(Viewer, TheWheelAndPlusAndMinusZoomAboutTheCentre) {
    hand_over(32, 900);
    const std::string t = "\"QOR Terrain Viewer\" ";
    ASSERT_EQ(run("shot " + t + "one.png\n"
                  "wheel " + t + "40 200 4\nshot " + t + "twice.png\n"
                  "type \"----\"\nshot " + t + "back.png\n"
                  "type \"----\"\nshot " + t + "half.png\n"
                  "type \"+++++\"\nkey Home\nshot " + t + "home.png\n"
                  "wheel " + t + "166 137 -2\ntype \"+\"\nkey 0\nshot " + t + "zero.png\n"
                  "type \"++++\"\npost QOR_LANDEYELOAD\nshot " + t + "reloaded.png\n"
                  "click " + t + "326 137\nshot " + t + "turned.png\nclick " + t + "5 137\nshot " + t + "back_again.png\n"
                  "key Home\nwheel " + t + "166 137 12\nshot " + t + "eight.png\n"
                  "wheel " + t + "166 137 3\nshot " + t + "most.png\n"),
              0);
    const qt::Image one = shot("one.png");
    for (const char* name : {"back.png", "home.png", "zero.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(same_client(one, shot(name)));
    }
    // Four steps in from a half make the picture twice as high about the centre (the
    // unzoomed one is as wide as the window); four more from 1 put the far edge, the part
    // that stays in the window, twice as far above it.
    const Extent e1 = extent(one), e2 = extent(shot("twice.png")), eh = extent(shot("half.png"));
    ASSERT_LT(e1.down, kClientH / 2 - 1);  // the unzoomed picture's near edge is in the window
    ASSERT_GT(e1.up, 20);
    EXPECT_NEAR(2 * eh.up, e1.up, 2);
    EXPECT_NEAR(2 * eh.down, e1.down, 2);
    EXPECT_LT(eh.left, e1.left);
    EXPECT_NEAR(e2.up, 2 * e1.up, 2);
    EXPECT_TRUE(same_client(shot("twice.png"), shot("reloaded.png")));
    // A turn and the turn back keep the zoom.
    EXPECT_FALSE(same_client(shot("twice.png"), shot("turned.png")));
    EXPECT_TRUE(same_client(shot("twice.png"), shot("back_again.png")));
    // Eight times is the most: further notches change nothing.
    EXPECT_FALSE(same_client(shot("twice.png"), shot("eight.png")));
    EXPECT_TRUE(same_client(shot("eight.png"), shot("most.png")));
}

// How near the picture comes to the client area's edges on its nearest side: the margin
// left there, in pixels (negative when it reaches beyond).
int nearest_margin(const qt::Image& img) {
    const Extent e = extent(img);
    constexpr int cx = kClientW / 2, cy = kClientH / 2;
    return std::min({cx - e.left, kClientW - 1 - cx - e.right, cy - e.up, kClientH - 1 - cy - e.down});
}

// F, or the keypad's '*', fits the picture to the window: it comes to a margin of a
// twentieth of the window's smaller side (13 pixels here) on its nearest side, and stays so
// when the view turns and the terrain reloads; a step goes on from there, Home and '0' give
// the unzoomed picture back.
TEST_F(Viewer, FFitsThePictureToTheWindowUntilAStepOrHome) {
    hand_over(32, 900);
    const std::string t = "\"QOR Terrain Viewer\" ";
    ASSERT_EQ(run("shot " + t + "one.png\ntype \"f\"\nshot " + t + "fit.png\nkey Home\nshot " + t + "home.png\n"
                  "type \"*\"\nshot " + t + "star.png\nclick " + t + "5 137\nclick " + t + "166 5\nshot " + t + "turned.png\n"
                  "post QOR_LANDEYELOAD\nshot " + t + "reloaded.png\ntype \"+\"\nshot " + t + "plus.png\n"
                  "type \"F\"\nkey Right\nkey Down\nkey 0\nshot " + t + "zero.png\n"),
              0);
    const qt::Image one = shot("one.png"), fit = shot("fit.png"), turned = shot("turned.png");
    EXPECT_FALSE(same_client(one, fit));
    EXPECT_NEAR(nearest_margin(fit), 13, 2);
    EXPECT_TRUE(same_client(fit, shot("star.png")));
    EXPECT_TRUE(same_client(one, shot("home.png")));
    EXPECT_TRUE(same_client(one, shot("zero.png")));
    EXPECT_FALSE(same_client(fit, turned));
    EXPECT_NEAR(nearest_margin(turned), 13, 2);
    EXPECT_TRUE(same_client(turned, shot("reloaded.png")));
    EXPECT_LT(nearest_margin(shot("plus.png")), nearest_margin(turned));
}

// How a zoomed picture compares with the unzoomed one scaled by f about the centre of the
// client area: each zoomed pixel whose source in the unzoomed picture lies inside it, amid
// pixels of one colour (so away from outlines and edges), is compared with that source.
struct Scaled { int compared, differing; };
Scaled compare_scaled(const qt::Image& one, const qt::Image& zoomed, double f) {
    constexpr double cx = kClientW / 2, cy = kClientH / 2;
    Scaled r{0, 0};
    for (int y = 0; y < kClientH; ++y)
        for (int x = 0; x < kClientW; ++x) {
            const int sx = int(std::floor(cx + (x + 0.5 - cx) / f)), sy = int(std::floor(cy + (y + 0.5 - cy) / f));
            if (sx < 1 || sy < 1 || sx >= kClientW - 1 || sy >= kClientH - 1) continue;
            const uint32_t c = one.at(kClientX + sx, kClientY + sy);
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform = uniform && one.at(kClientX + sx + dx, kClientY + sy + dy) == c;
            if (!uniform) continue;
            ++r.compared;
            if (zoomed.at(kClientX + x, kClientY + y) != c) ++r.differing;
        }
    return r;
}

// A zoomed picture is the unzoomed picture's geometry scaled about the centre of the client
// area, also where cell corners lie behind the eye and wrap at 16 bits: no cell the unzoomed
// picture draws vanishes when zoomed in or out.
TEST_F(Viewer, AZoomedPictureIsTheUnzoomedOneScaled) {
    std::vector<int16_t> hill;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) hill.push_back(int16_t(i < 16 ? 0 : 40 * (i - 16) + 20 * (j % 7)));
    const std::string t = "\"QOR Terrain Viewer\" ";
    const struct {
        const char* what;
        int n;
        std::vector<int16_t> heights;
        std::string turns;
    } cases[] = {
        {"corners behind the eye", 2, {32767, 32767, 0, 0}, "click " + t + "166 264\n"},
        {"a hill", 32, hill, ""},
        {"a hill turned", 32, hill, "click " + t + "5 137\nclick " + t + "166 5\nclick " + t + "5 5\n"},
    };
    const struct { const char* name; std::string steps; double f; } zooms[] = {
        {"in.png", "wheel " + t + "166 137 1\n", std::exp2(0.25)},
        {"twice.png", "wheel " + t + "166 137 4\n", 2},
        {"out.png", "wheel " + t + "166 137 -1\n", std::exp2(-0.25)},
        {"half.png", "type \"----\"\n", 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::write_file(tmp + "/~LANDEYE.TMP", qt::handover_file(c.n, c.heights));
        std::string steps = c.turns + "shot " + t + "one.png\n";
        for (const auto& z : zooms) steps += z.steps + "shot " + t + z.name + "\nkey Home\n";
        ASSERT_EQ(run(steps), 0);
        const qt::Image one = shot("one.png");
        ASSERT_GT(client_colours(one).size(), 2u);  // something is drawn unzoomed
        for (const auto& z : zooms) {
            SCOPED_TRACE(z.name);
            const qt::Image zoomed = shot(z.name);
            EXPECT_GT(client_colours(zoomed).size(), 1u);
            const Scaled r = compare_scaled(one, zoomed, z.f);
            EXPECT_GT(r.compared, kClientW * kClientH / 20);
            // Far cells thinner than a pixel unzoomed show when zoomed in: a few per cent.
            EXPECT_LE(r.differing, r.compared * 3 / 100) << r.differing << " of " << r.compared;
        }
    }
}

// The menu has no underlined letters: Alt with its first letter opens File, and the first
// letter of Exit chooses it.
TEST_F(Viewer, AltFAndEExit) {
    hand_over(16, 300);
    ASSERT_EQ(run("key Alt+F\nkey E\nshot \"QOR Terrain Viewer\" late.png\n"), 0);
    EXPECT_NE(trace().find("Broadcast\tQOR_LANDEYEEXIT\t0\t0"), std::string::npos) << trace();
    EXPECT_FALSE(qt::file_exists(ws.file("late.png")));  // nothing after Exit runs
}

TEST_F(Viewer, AMissingOrBrokenHandOverFileLeavesAWhiteWindow) {
    const std::string cases[] = {"", "not a terrain file at all", std::string("SIZE=500") + std::string(200, '\0')};
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(c);
        if (c == 0) std::remove((tmp + "/~LANDEYE.TMP").c_str());
        else qt::write_file(tmp + "/~LANDEYE.TMP", cases[c]);
        ASSERT_EQ(run("shot \"QOR Terrain Viewer\" w.png\n"), 0);
        EXPECT_EQ(client_colours(shot("w.png")), std::set<uint32_t>{kWhite});
    }
}

// In a shared TMP another user can put a file of their own, a link to one of ours, or a FIFO
// under the hand-over name first. None of them is taken (the window stays white) and the
// viewer says on standard error which file it passed over and why; none makes it hang.
TEST_F(Viewer, PassesOverHandOverFilesThatAreNotSafelyTheUsers) {
    // A terrain of the user's own, outside TMP, that a link may point to.
    hand_over(64, 900, ws.path());
    const std::string secret = ws.file("~LANDEYE.TMP");
    // Puts a terrain file under `name` in TMP and gives it away.
    auto theirs = [&](const std::string& name) {
        hand_over(64, 900);
        std::rename((tmp + "/~LANDEYE.TMP").c_str(), (tmp + "/" + name).c_str());
        ASSERT_EQ(chown((tmp + "/" + name).c_str(), 65534, 65534), 0);
    };
    const struct {
        const char* what;
        const char* name;  // what stands under it in TMP
        std::function<void(const std::string& path)> make;
        const char* why;
        bool needs_root;  // to give a file away
    } cases[] = {
        {"link to a private file", "~LANDEYE.TMP",
         [&](const std::string& p) { ASSERT_EQ(symlink(secret.c_str(), p.c_str()), 0); }, "symbolic link", false},
        {"FIFO", "~LANDEYE.TMP", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
         "not a regular file", false},
        {"another user's file", "~LANDEYE.TMP", [&](const std::string&) { theirs("~LANDEYE.TMP"); }, "is owned by nobody",
         true},
        {"another user's file in other case", "~landeye.tmp", [&](const std::string&) { theirs("~landeye.tmp"); },
         "is owned by nobody", true},
    };
    chmod(tmp.c_str(), 01777);  // like /tmp
    qt::write_file(ws.file("script"), "shot \"QOR Terrain Viewer\" w.png\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && geteuid() != 0) continue;
        const std::string path = tmp + "/" + c.name;
        c.make(path);
        std::string out;
        ASSERT_EQ(qt::run_program({qt::program_path("landeye")}, env("script"), ws.path(), &out), 0);
        EXPECT_EQ(client_colours(shot("w.png")), std::set<uint32_t>{kWhite});
        EXPECT_NE(out.find(path), std::string::npos) << out;
        EXPECT_NE(out.find(c.why), std::string::npos) << out;
        std::remove(path.c_str());
    }
    // The user's own file there is taken.
    hand_over(64, 900);
    ASSERT_EQ(run("shot \"QOR Terrain Viewer\" own.png\n"), 0);
    EXPECT_TRUE(client_colours(shot("own.png")).count(kSea));
}

// Colour files are files of the project directory: a FIFO there is a missing file, and a
// name in qor.qpj that leads out of the directory is none; the ground stays in the default
// greens instead of hanging or showing a file from elsewhere.
TEST_F(Viewer, ColourFilesComeOnlyFromTheProjectDirectory) {
    hand_over(64, 900);
    qt::write_file(ws.file("outside.qcd"), qt::read_file(project + "shades.qcd"));
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] {
             std::remove((project + "shades.qcd").c_str());
             ASSERT_EQ(mkfifo((project + "shades.qcd").c_str(), 0600), 0);
         }},
        {"name out of the project", [&] { qt::write_file(project + "qor.qpj", "Test\r\n4 4\r\n../outside.qcd\r\n0 0\r\n"); }},
        {"project.dat a FIFO", [&] {
             std::remove(ws.file("project.dat").c_str());
             ASSERT_EQ(mkfifo(ws.file("project.dat").c_str(), 0600), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        ASSERT_EQ(run("shot \"QOR Terrain Viewer\" g.png\n"), 0);
        auto colours = client_colours(shot("g.png"));
        EXPECT_GT(colours.size(), 3u);  // the terrain is drawn
        for (uint32_t colour : colours)  // sky, outlines and the green ramp 128 + 8k
            EXPECT_TRUE(colour == kWhite || colour == 0 || (colour & 0xFF00FF) == 0) << std::hex << colour;
    }
}

// With TMP unset the hand-over file lies in the project directory, and the current project
// is the one project.dat names when the notice comes, in its own colours.
TEST_F(Viewer, FollowsTheCurrentProjectOnEachLoadNotice) {
    const std::string other = ws.file("other") + "/";
    mkdir(other.c_str(), 0755);
    constexpr uint32_t kOtherSea = 0x30C040;
    std::string colours = "256\r\n";
    for (int r = 0; r < 256; ++r) colours += std::to_string(r) + (r == 32 ? " 30,c0,40\r\n" : " 0,0,ff\r\n");
    qt::write_file(other + "night.qcd", colours);
    qt::write_file(other + "qor.qpj", "Other\r\n4 4\r\nnight.qcd\r\n0 0\r\n");
    hand_over(64, 900, other);

    auto environment = env("script");
    environment.back() = "TMP";  // unset
    qt::write_file(ws.file("script"), "shot \"QOR Terrain Viewer\" before.png\nwait QOR_LANDEYELOAD\n"
                                      "shot \"QOR Terrain Viewer\" after.png\n");
    int viewer = qt::start_program({qt::program_path("landeye")}, environment, ws.path());
    ASSERT_TRUE(qt::wait_for_text(ws.file("before.png"), "IEND", viewer));
    qt::write_file(ws.file("project.dat"), other + "\r\n");  // the Project Manager's Open Project
    // The world editor announces (its own terrain goes to its TMP, not where the viewer looks).
    ASSERT_EQ(qt::run_program({std::string(QOR_BUILD_DIR) + "/kit/tools/world", "0", "0", "0", "0"},
                              {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP=" + tmp}, ws.path()),
              0);
    ASSERT_EQ(qt::wait_program(viewer), 0);
    EXPECT_EQ(client_colours(shot("before.png")), std::set<uint32_t>{kWhite});  // nothing in proj/
    auto after = client_colours(shot("after.png"));
    EXPECT_TRUE(after.count(kOtherSea));
    EXPECT_FALSE(after.count(kSea));
}

// A load notice heard while the About box is open does not reload then, and is not lost:
// the reload runs when the box closes, in the colours the colour file has by then.
TEST_F(Viewer, ANoticeWhileTheAboutBoxIsOpenReloadsWhenItCloses) {
    hand_over(16, 300);
    const std::string t = "\"QOR Terrain Viewer\" ";
    int viewer = start("script", "shot " + t + "before.png\nmenu " + t + "\"File\" \"About\"\n"
                                 "wait QOR_LANDEYELOAD\nshot " + t + "open.png\nkey Return\n"
                                 "shot " + t + "after.png\n");
    ASSERT_TRUE(qt::wait_for_text(ws.file("before.png"), "IEND", viewer));
    hand_over(64, 900);
    // World Colors: another sea in the same colour file.
    std::string colours = qt::read_file(project + "shades.qcd");
    const size_t sea = colours.find("32 10,20,f0");
    ASSERT_NE(sea, std::string::npos);
    colours.replace(sea, 11, "32 30,c0,40");
    qt::write_file(project + "shades.qcd", colours);
    // The notice, once the About box is drawn.
    ASSERT_TRUE(qt::wait_for_text(ws.file("trace"), "Paint\tw16 dialog\n", viewer));
    ASSERT_TRUE(qt::broadcast(runtime, "QOR_LANDEYELOAD"));
    ASSERT_EQ(qt::wait_program(viewer), 0);
    EXPECT_TRUE(same_client(shot("before.png"), shot("open.png")));
    const auto after = client_colours(shot("after.png"));
    EXPECT_FALSE(same_client(shot("before.png"), shot("after.png")));
    EXPECT_TRUE(after.count(0x30C040));
    EXPECT_FALSE(after.count(kSea));
}

// World Colors choosing another colour file of the same project shows with the next load
// notice, without a restart.
TEST_F(Viewer, AnotherColourFileOfTheProjectShowsOnTheNextNotice) {
    hand_over(64, 900);
    std::string colours = "256\r\n";
    for (int r = 0; r < 256; ++r) colours += std::to_string(r) + (r == 32 ? " 30,c0,40\r\n" : " 0,0,ff\r\n");
    qt::write_file(project + "night.qcd", colours);
    int viewer = start("script", "shot \"QOR Terrain Viewer\" before.png\nwait QOR_LANDEYELOAD\n"
                                 "shot \"QOR Terrain Viewer\" after.png\n");
    ASSERT_TRUE(qt::wait_for_text(ws.file("before.png"), "IEND", viewer));
    qt::write_file(project + "qor.qpj", "Test\r\n4 4\r\nnight.qcd\r\n0 0\r\n");
    ASSERT_TRUE(qt::broadcast(runtime, "QOR_LANDEYELOAD"));
    ASSERT_EQ(qt::wait_program(viewer), 0);
    EXPECT_TRUE(client_colours(shot("before.png")).count(kSea));
    const auto after = client_colours(shot("after.png"));
    EXPECT_TRUE(after.count(0x30C040));
    EXPECT_FALSE(after.count(kSea));
}

// A reload after the colour file was replaced by a shorter one shows what a fresh start
// with the same files shows: the bands the shorter file has no records for are black, not
// the old file's colours.
TEST_F(Viewer, AReloadWithAShorterColourFileLooksAsAFreshStart) {
    hand_over(64, 900);
    std::string shorter = "60\r\n";  // records 0 .. 59: water and bands 1 .. 3
    for (int r = 0; r < 60; ++r) shorter += std::to_string(r) + (r == 32 ? " 10,20,f0\r\n" : " 80,40,20\r\n");
    int viewer = start("script", "shot \"QOR Terrain Viewer\" before.png\nwait QOR_LANDEYELOAD\n"
                                 "shot \"QOR Terrain Viewer\" after.png\n");
    ASSERT_TRUE(qt::wait_for_text(ws.file("before.png"), "IEND", viewer));
    qt::write_file(project + "shades.qcd", shorter);
    mkdir(ws.file("elsewhere").c_str(), 0755);  // the editor's own terrain goes there
    ASSERT_EQ(qt::run_program({std::string(QOR_BUILD_DIR) + "/kit/tools/world", "0", "0", "0", "0"},
                              {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP=" + ws.file("elsewhere")},
                              ws.path()),
              0);
    ASSERT_EQ(qt::wait_program(viewer), 0);
    ASSERT_EQ(run("shot \"QOR Terrain Viewer\" fresh.png\n"), 0);
    const qt::Image after = shot("after.png"), fresh = shot("fresh.png");
    EXPECT_FALSE(same_client(shot("before.png"), after));
    EXPECT_TRUE(same_client(fresh, after));
    EXPECT_TRUE(client_colours(after).count(0x000000));
}

// A later copy that finds no description of the first copy's window class (the first has
// not written it yet) runs as a first copy would: it registers the class and shows its window.
TEST_F(Viewer, ALaterCopyThatFindsNoClassDescriptionsRunsAsAFirstCopy) {
    int lock = ::open((runtime + "/landeye.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);  // as the first copy holds it
    ASSERT_EQ(run("shot \"QOR Terrain Viewer\" later.png\n"), 0);
    close(lock);
    EXPECT_EQ(trace().find("cannot be created"), std::string::npos) << trace();
    EXPECT_NE(trace().find("Paint\tQOR World Viewer"), std::string::npos) << trace();
    EXPECT_TRUE(qt::file_exists(ws.file("later.png")));
}

// With a full runtime directory the first copy cannot write its class descriptions: it says
// so with the system's reason, and a later copy still runs with its own window.
TEST_F(Viewer, AFullRuntimeDirectoryIsNamedAndALaterCopyStillRuns) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    ASSERT_EQ(mount("tmpfs", runtime.c_str(), "tmpfs", 0, "size=16k,mode=0700"), 0) << strerror(errno);
    struct Unmount {
        std::string dir;
        ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount{runtime};
    FILE* filler = fopen((runtime + "/filler").c_str(), "wb");
    ASSERT_TRUE(filler);
    while (fputc('x', filler) != EOF && fflush(filler) == 0) {}
    fclose(filler);

    std::vector<std::string> first_env = env("none");
    first_env[2] = "W16_TRACE=" + ws.file("trace1");
    first_env[3] = "W16_SCRIPT";  // no script: it runs until it is told to end
    const std::string said = ws.file("first.err");
    int first = qt::start_program({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", qt::program_path("landeye"), said},
                                  first_env, ws.path());
    const std::string reason = "landeye: cannot write the window class descriptions " + runtime +
                               "/landeye.classes: No space left on device\n";
    for (int i = 0; i < 400 && qt::read_file(said) != reason; ++i) usleep(50000);
    EXPECT_EQ(qt::read_file(said), reason);
    ASSERT_EQ(run("shot \"QOR Terrain Viewer\" later.png\n"), 0);
    kill(first, SIGTERM);
    qt::wait_program(first);
    EXPECT_EQ(trace().find("cannot be created"), std::string::npos) << trace();
    EXPECT_TRUE(qt::file_exists(ws.file("later.png")));
}

TEST_F(Viewer, TwoCopiesEachReloadOnOneNotice) {
    hand_over(16, 300);
    int first = start("one", "wait QOR_LANDEYELOAD\n");
    ASSERT_TRUE(qt::wait_for_text(ws.file("trace"), "Paint\t", first));
    qt::write_file(ws.file("two"), "wait QOR_LANDEYELOAD\n");
    auto env2 = env("two");
    env2[2] = "W16_TRACE=" + ws.file("trace2");
    int second = qt::start_program({qt::program_path("landeye")}, env2, ws.path());
    ASSERT_TRUE(qt::wait_for_text(ws.file("trace2"), "Paint\t", second));
    ASSERT_EQ(qt::run_program({std::string(QOR_BUILD_DIR) + "/kit/tools/world", "0", "0", "0", "0"},
                              {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP=" + tmp}, ws.path()),
              0);
    EXPECT_EQ(qt::wait_program(first), 0);
    EXPECT_EQ(qt::wait_program(second), 0);
    const std::string notice = "Receive\tQOR_LANDEYELOAD";
    EXPECT_NE(trace().find(notice), std::string::npos);
    EXPECT_NE(qt::read_file(ws.file("trace2")).find(notice), std::string::npos);
}

}  // namespace
