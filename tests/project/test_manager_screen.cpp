// The Project Manager on a real X screen (Xvfb) through the SDL backend: its main window
// appears, a click on the map moves the start tile, and the window then shows, pixel for
// pixel, what the headless backend shows after the same click; and a German user makes a
// project named in German with the keyboard alone.
#include "manager_fixture.h"
#include "x_screen.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

using namespace manager;

// The host window holds the menu bar and the client area; the host draws title and frame.
// In a headless shot they begin below the drawn frame and caption.
constexpr int kShotX = 4, kShotY = 4 + 20;
constexpr int kMenuBar = 18;

TEST_F(Manager, OnARealScreenAClickMovesTheStartTileAsHeadless) {
    if (std::string missing = qt::XScreen::missing_tools(); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    ASSERT_EQ(run(shoot("before.png") + click_map(130, 70) + shoot("after.png")), 0);
    const qt::Image before = shot("before.png"), after = shot("after.png");
    ASSERT_FALSE(same_map(before, after));

    qt::XScreen screen;
    ASSERT_TRUE(screen.start(640, 480)) << "Xvfb did not start";
    qt::Child manager;
    // The display's client libraries keep allocations to the end, which a sanitized build
    // would report as leaks of ours.
    manager.pid = qt::spawn_quiet({qt::program_path("project")},
                                  {screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + runtime,
                                   "W16_TRACE=" + ws.file("xtrace"), "TMP=" + ws.file("tmp"), "HOME=" + ws.path(),
                                   "ASAN_OPTIONS=detect_leaks=0"},
                                  ws.path());
    const std::string wid = screen.find_window("^QOR - ");
    ASSERT_FALSE(wid.empty()) << "the main window did not appear";
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(screen.geometry(wid, &x, &y, &w, &h));
    ASSERT_EQ(w, before.w - 2 * kShotX);
    ASSERT_EQ(h, before.h - kShotY - kShotX);

    // Waits until the window shows the headless shot; the first differing pixel otherwise.
    auto shows = [&](const qt::Image& ref, std::string* diff) {
        qt::Image img;
        for (int tries = 0; tries < 100; ++tries) {
            if (!screen.capture(&img) || img.w < x + w || img.h < y + h) continue;
            diff->clear();
            for (int j = 0; j < h && diff->empty(); ++j)
                for (int i = 0; i < w && diff->empty(); ++i)
                    if (img.at(x + i, y + j) != ref.at(kShotX + i, kShotY + j))
                        *diff = std::to_string(i) + "," + std::to_string(j);
            if (diff->empty()) return true;
        }
        return false;
    };
    std::string diff;
    ASSERT_TRUE(shows(before, &diff)) << "before the click, first difference at " << diff;
    const int cx = kMapInMainX + 130, cy = kMenuBar + kMapInMainY + 70;
    ASSERT_EQ(screen.xdotool({"mousemove", "--window", wid, std::to_string(cx), std::to_string(cy), "click", "1"}), 0);
    EXPECT_TRUE(shows(after, &diff)) << "after the click, first difference at " << diff;
    EXPECT_NE(qt::read_file(ws.file("xtrace")).find("TextOut\tQOR\t200\t235\tx = 37 Km, z = 37 Km             \n"),
              std::string::npos);

    // Alt+F4 closes it through the layer, as on the headless screen.
    screen.xdotool({"windowfocus", "--sync", wid});
    screen.xdotool({"key", "alt+F4"});
    EXPECT_EQ(manager.wait_exit(10000), 0);
}

TEST_F(Manager, OnARealScreenAGermanKeyboardCreatesAProjectByKeysAlone) {
    std::string missing = qt::XScreen::missing_tools();
    for (const char* t : {"/usr/bin/openbox", "/usr/bin/setxkbmap"})
        if (access(t, X_OK) != 0) missing += std::string(missing.empty() ? "" : ", ") + t;
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(640, 480)) << "Xvfb did not start";
    qt::Child wm, manager;
    // The layout is set before the program starts, as a user's would be.
    ASSERT_EQ(qt::run_program({"/usr/bin/setxkbmap", "-layout", "de"}, {screen.display()}, ws.path()), 0);
    wm.pid = qt::spawn_quiet({"/usr/bin/openbox"}, {screen.display()}, ws.path());
    manager.pid = qt::spawn_quiet({qt::program_path("project")},
                                  {screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + runtime,
                                   "W16_TRACE=" + ws.file("xtrace"), "TMP=" + ws.file("tmp"), "HOME=" + ws.path(),
                                   "ASAN_OPTIONS=detect_leaks=0"},
                                  ws.path());
    const std::string wid = screen.find_window("^QOR - ");
    ASSERT_FALSE(wid.empty()) << "the main window did not appear";
    ASSERT_EQ(screen.xdotool({"windowactivate", "--sync", wid}), 0);
    // Keys only once the window has been painted (its status line traced): the program is
    // then taking input.
    bool painted = false;
    for (int i = 0; i < 200 && !painted; ++i) {
        painted = qt::read_file(ws.file("xtrace")).find("TextOut\tQOR\t20\t235\t") != std::string::npos;
        if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(painted) << "the window was never painted";
    // Alt alone selects "File"; Right, Return open "Project"; Down, Return: "Create Project".
    screen.xdotool({"key", "--delay", "50", "Alt_L", "Right", "Return", "Down", "Return"});
    ASSERT_FALSE(screen.find_window("^Create").empty()) << "the dialog did not open";
    // '/' is Shift+7 on this layout, 'ü' and 'ß' keys of their own; one character too many
    // is taken back with Backspace.
    const std::string dir = ws.file("Z\xC3\xBCrich_Stra\xC3\x9F" "e");
    screen.xdotool({"type", "--delay", "20", dir + "x"});
    screen.xdotool({"key", "--delay", "50", "BackSpace", "Return"});
    std::string dat;
    for (int i = 0; i < 200 && dat != dir + "/\r\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        dat = qt::read_file(ws.file("project.dat"));
    }
    EXPECT_EQ(dat, dir + "/\r\n");
    EXPECT_TRUE(qt::file_exists(dir + "/qor.qpj"));
}

}  // namespace
