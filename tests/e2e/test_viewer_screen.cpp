// SPDX-License-Identifier: MIT
// The Terrain Viewer on a real X screen (Xvfb) through the SDL backend: a handed-over
// terrain shows in a real window as the same picture, pixel for pixel, as headless, also
// zoomed by the wheel and the keys; the window manager is asked for what the styles allow.
#include "test_support.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sys/stat.h>

namespace {

// The host window holds the menu bar and the client area; the host draws title and frame.
// In a headless shot they begin below the drawn frame and caption.
constexpr int kShotX = 4, kShotY = 4 + 20;

// A project whose world editor has handed over a tile of its terrain: the kit's world editor
// writes it and tells a running viewer (on the bus of `runtime`) to load it.
class ViewerScreen : public ::testing::Test {
protected:
    qt::TempDir ws;
    const std::string project = ws.file("proj") + "/", tmp = ws.file("tmp");

    void SetUp() override {
        if (std::string missing = qt::XScreen::missing_tools(true); !missing.empty())
            GTEST_SKIP() << "needs " << missing;
        mkdir(project.c_str(), 0755);
        mkdir(tmp.c_str(), 0755);
        mkdir(ws.file("rt1").c_str(), 0700);
        mkdir(ws.file("rt2").c_str(), 0700);
        qt::write_file(ws.file("project.dat"), project + "\r\n");
        qt::write_file(project + "qor.qpj", "Test\r\n4 4\r\ncols.qcd\r\n0 0\r\n");
        qt::write_file(project + "cols.qcd",
                       qt::read_file(std::string(QOR_BUILD_DIR) + "/kit/tools/TEMPLATE/cols.qcd"));
        ASSERT_EQ(edit_world("rt1"), 0);
    }
    int edit_world(const std::string& runtime) {
        std::string out;
        int status = qt::run_program({std::string(QOR_BUILD_DIR) + "/kit/tools/world", "50000", "-100000", "-7", "3090"},
                                     {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file(runtime), "TMP=" + tmp},
                                     ws.path(), &out);
        EXPECT_EQ(status, 0) << out;
        return status;
    }
    // A headless shot of the viewer after these script steps.
    qt::Image headless(const std::string& steps) {
        qt::write_file(ws.file("script"), steps + "shot \"QOR Terrain Viewer\" " + ws.file("ref.png") + "\n");
        EXPECT_EQ(qt::run_program({qt::program_path("landeye")},
                                  {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file("rt1"),
                                   "W16_SCRIPT=" + ws.file("script"), "TMP=" + tmp},
                                  ws.path()),
                  0);
        qt::Image ref;
        EXPECT_TRUE(qt::read_png(ws.file("ref.png"), &ref));
        return ref;
    }
    // Waits until the viewer's window on the screen shows the headless shot below its
    // caption; empty then, else where the last capture first differed.
    static std::string first_difference(qt::XScreen& screen, const std::string& wid, const qt::Image& ref) {
        int x = 0, y = 0, w = 0, h = 0;
        if (!screen.geometry(wid, &x, &y, &w, &h)) return "no geometry";
        if (w != ref.w - 2 * kShotX || h != ref.h - kShotY - kShotX) return "another size";
        std::string diff = "no capture";
        qt::Image img;
        for (int tries = 0; tries < 100 && !diff.empty(); ++tries) {
            if (!screen.capture(&img) || img.w < x + w || img.h < y + h) continue;
            diff.clear();
            for (int j = 0; j < h && diff.empty(); ++j)
                for (int i = 0; i < w && diff.empty(); ++i)
                    if (img.at(x + i, y + j) != ref.at(kShotX + i, kShotY + j))
                        diff = std::to_string(i) + "," + std::to_string(j);
        }
        return diff;
    }
    // The viewer on a real screen, on the bus of rt2.
    pid_t start_viewer(qt::XScreen& screen) {
        // The display's client libraries keep allocations to the end, which a sanitized build
        // would report as leaks of ours.
        return qt::spawn_quiet({qt::program_path("landeye")},
                               {screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + ws.file("rt2"), "TMP=" + tmp,
                                "W16_TRACE=" + ws.file("trace"), "ASAN_OPTIONS=detect_leaks=0"},
                               ws.path());
    }
    // Xvfb with openbox and the viewer on it: the viewer's window, or empty.
    std::string show_viewer() {
        if (!screen.start(640, 480, true)) {
            ADD_FAILURE() << "Xvfb with openbox did not start";
            return "";
        }
        viewer.pid = start_viewer(screen);
        std::string wid = screen.find_window("^QOR Terrain Viewer");
        if (wid.empty()) ADD_FAILURE() << "the viewer's window did not appear";
        return wid;
    }

    qt::XScreen screen;
    qt::Child viewer;  // declared after the screen: it ends first
};

TEST_F(ViewerScreen, ShowsTheTerrainAsHeadless) {
    const qt::Image ref = headless("");
    std::set<uint32_t> colours;  // the picture, not an empty window
    for (int j = 42; j < ref.h - 4; ++j)
        for (int i = 4; i < ref.w - 4; ++i) colours.insert(ref.at(i, j));
    ASSERT_GT(colours.size(), 4u);

    const std::string wid = show_viewer();
    ASSERT_FALSE(wid.empty());
    EXPECT_EQ(first_difference(screen, wid, ref), "");

    screen.xdotool({"windowactivate", "--sync", wid});
    screen.xdotool({"key", "alt+F4"});
    EXPECT_EQ(viewer.wait_exit(10000), 0);
}

// The wheel and the keys zoom on the real screen as the script's wheel and characters do
// headless: three notches away from the user, then '-', the keypad's '+' and '-'; Home
// brings back the unzoomed picture.
TEST_F(ViewerScreen, TheWheelAndKeysZoomAsHeadless) {
    const qt::Image unzoomed = headless(""), zoomed = headless("wheel \"QOR Terrain Viewer\" 100 100 3\ntype \"-+-\"\n");
    const std::string wid = show_viewer();
    ASSERT_FALSE(wid.empty());
    ASSERT_EQ(first_difference(screen, wid, unzoomed), "");
    screen.xdotool({"windowactivate", "--sync", wid});
    // Button 4 is the wheel turned away from the user; the menu bar is 18 pixels high.
    screen.xdotool({"mousemove", "--window", wid, "100", std::to_string(18 + 100), "click", "--repeat", "3", "4"});
    screen.xdotool({"key", "minus", "KP_Add", "KP_Subtract"});
    EXPECT_EQ(first_difference(screen, wid, zoomed), "");
    screen.xdotool({"key", "Home"});
    EXPECT_EQ(first_difference(screen, wid, unzoomed), "");
}

// How near the picture comes to the edges of the client area on its nearest side, in a
// capture of the screen: the margin left there, in pixels; a large number for an empty one.
int nearest_margin(const qt::Image& img, int x, int y, int w, int h) {
    int left = w, right = -1, top = h, bottom = -1;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (img.at(x + i, y + j) != 0xFFFFFF) {
                left = std::min(left, i);
                right = std::max(right, i);
                top = std::min(top, j);
                bottom = std::max(bottom, j);
            }
    if (right < 0) return 1 << 20;
    return std::min({left, w - 1 - right, top, h - 1 - bottom});
}

// F fits the picture to the window on the real screen as headless, and the picture stays
// fitted when the window manager resizes the window, to a margin of a twentieth of the client
// area's smaller side; Home ends the fit.
TEST_F(ViewerScreen, FFitsThePictureAndKeepsItFittedWhenTheWindowIsResized) {
    const qt::Image unzoomed = headless(""), fitted = headless("type \"f\"\n");
    const std::string wid = show_viewer();
    ASSERT_FALSE(wid.empty());
    ASSERT_EQ(first_difference(screen, wid, unzoomed), "");
    screen.xdotool({"windowactivate", "--sync", wid});
    screen.xdotool({"key", "f"});
    EXPECT_EQ(first_difference(screen, wid, fitted), "");
    // The menu bar is 18 pixels high; the client area lies below it.
    const int new_w = 600, new_h = 18 + 440, margin = 440 / 20;
    screen.xdotool({"windowsize", "--sync", wid, std::to_string(new_w), std::to_string(new_h)});
    int x = 0, y = 0, w = 0, h = 0, seen = -1;
    EXPECT_TRUE(screen.wait_for([&] {
        qt::Image img;
        if (!screen.geometry(wid, &x, &y, &w, &h) || w != new_w || h != new_h || !screen.capture(&img)) return false;
        seen = nearest_margin(img, x, y + 18, w, h - 18);
        return std::abs(seen - margin) <= 2;
    })) << "nearest margin " << seen << " in " << w << "x" << h << "\n" << screen.window_tree();
    screen.xdotool({"key", "Home"});
    EXPECT_TRUE(screen.wait_for([&] {
        qt::Image img;
        if (!screen.capture(&img)) return false;
        seen = nearest_margin(img, x, y + 18, w, h - 18);
        return seen > margin + 20;
    })) << "nearest margin " << seen;
}

// The viewer's window (an overlapped window) asks for every action and button; its About
// box for moving and closing alone, at one size. openbox draws its minimize and maximize
// buttons whatever the hints say, so the hints themselves are what is checked.
TEST_F(ViewerScreen, AsksTheWindowManagerForWhatItsStylesAllow) {
    const std::string wid = show_viewer();
    ASSERT_FALSE(wid.empty());
    // Given: functions and decorations; functions resize 2, move 4, minimize 8, maximize 16,
    // close 32; decorations border 2, resize handle 4, title 8, menu 16, minimize 32, maximize 64.
    EXPECT_EQ(screen.motif_hints(wid), "0x3, 0x3e, 0x7e, 0x0, 0x0");
    EXPECT_FALSE(screen.fixed_size(wid));
    screen.xdotool({"windowactivate", "--sync", wid});
    screen.xdotool({"key", "alt+f", "a"});
    const std::string box = screen.find_window("^QOR$");
    ASSERT_FALSE(box.empty()) << "the About box did not appear";
    EXPECT_EQ(screen.motif_hints(box), "0x3, 0x24, 0x1a, 0x0, 0x0");
    EXPECT_TRUE(screen.fixed_size(box));
    screen.xdotool({"key", "Return"});
    EXPECT_TRUE(screen.wait_for([&] { return screen.root_windows("_NET_CLIENT_LIST_STACKING") == std::vector<std::string>{wid}; }));
}

// Each load notice brings the viewer above the window that covers it, not only the first.
TEST_F(ViewerScreen, ComesToTheTopOnEveryLoadNotice) {
    const std::string wid = show_viewer();
    ASSERT_FALSE(wid.empty());
    qt::Child other;
    other.pid = qt::spawn_quiet({"/usr/bin/xmessage", "-geometry", "640x480+0+0", "covering"}, {screen.display()},
                                ws.path());
    const std::string cover = screen.find_window("^xmessage$");
    ASSERT_FALSE(cover.empty()) << "the covering window did not appear";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        screen.xdotool({"windowactivate", cover});
        ASSERT_TRUE(screen.wait_for([&] { return screen.above(cover, wid); })) << "the viewer was not covered";
        ASSERT_EQ(edit_world("rt2"), 0);
        EXPECT_TRUE(screen.wait_for([&] { return screen.above(wid, cover); })) << "the viewer stayed behind";
    }
}

// Alt used for the window manager's switch, to another program and back (each way of
// qt::kAltRoundTrips), lights no menu: Right still turns the view, the menu bar unlit, as
// headless. Alt pressed and released in the window still lights the menu bar: Return then
// opens "File" and A picks About.
class ViewerAltSwitch : public ViewerScreen, public ::testing::WithParamInterface<qt::RoundTrip> {};

TEST_P(ViewerAltSwitch, LightsNoMenu) {
    const qt::Image turned = headless("key Right\n");
    const std::string wid = show_viewer();
    ASSERT_FALSE(wid.empty());
    qt::Child other;
    other.pid = qt::spawn_quiet({"/usr/bin/xmessage", "-geometry", "200x100-0-0", "other"}, {screen.display()},
                                ws.path());
    const std::string other_id = screen.find_window("^xmessage$");
    ASSERT_FALSE(other_id.empty()) << "the other program's window did not appear";
    screen.xdotool({"windowactivate", "--sync", wid});
    ASSERT_TRUE(screen.active(wid));
    for (const auto& [to, how, what] : {std::tuple{other_id, GetParam().away, "the other program"},
                                         std::tuple{wid, GetParam().back, "the viewer again"}}) {
        if (screen.switch_to(to, how)) continue;
        if (screen.switch_not_taken()) GTEST_SKIP() << "openbox did not take Alt+Tab to " << what;
        FAIL() << what << " did not become active; the other program " << qt::process_state(other.pid);
    }
    screen.xdotool({"key", "Right"});
    EXPECT_EQ(first_difference(screen, wid, turned), "");

    screen.xdotool({"key", "Alt_L", "Return"});
    EXPECT_TRUE(qt::wait_for_text(ws.file("trace"), "Paint\t#menu\n")) << "Alt alone opened no menu";
    screen.xdotool({"key", "a"});
    const std::string about = screen.find_window("^QOR$");
    ASSERT_FALSE(about.empty()) << "About did not open";
    screen.xdotool({"windowactivate", "--sync", about});
    screen.xdotool({"key", "Return"});
    EXPECT_TRUE(screen.wait_for([&] { return !screen.viewable(about); })) << "About stayed open";
}

INSTANTIATE_TEST_SUITE_P(RoundTrips, ViewerAltSwitch, ::testing::ValuesIn(qt::kAltRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
