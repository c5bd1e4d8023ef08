// The Project Manager on a real X screen (Xvfb) through the SDL backend: its main window
// appears, a click on the map moves the start tile, and the window then shows, pixel for
// pixel, what the headless backend shows after the same click.
#include "manager_fixture.h"
#include "x_screen.h"

#include <filesystem>
#include <sstream>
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

// The states of a process's children, from /proc.
std::string child_states(pid_t parent) {
    std::string states;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::string stat = qt::read_file(e.path().string() + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        if (std::strtol(stat.c_str() + close + 4, nullptr, 10) == parent) states += stat[close + 2];
    }
    return states;
}

// On the real screen an editor started by its button gets no descriptor of the program's
// beyond the standard three (the screen's own pipes included), and once it has ended the
// waiting program reaps it: no defunct editor stays behind while nothing else happens.
TEST_F(Manager, OnARealScreenAnEditorGetsNoDescriptorsAndIsReaped) {
    if (std::string missing = qt::XScreen::missing_tools(); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    const std::string kit = ws.file("kit");
    std::filesystem::create_directory(kit);
    // The editor records its descriptors, then ends only when the test lets it, long after
    // every event of the click is over.
    qt::write_file(kit + "/shape", "#!/bin/sh\nls -l /proc/self/fd > \"$QOR_TEST_RECORD.part\"\n"
                                   "read go < \"$QOR_TEST_RECORD.go\"\n");
    ASSERT_EQ(mkfifo(ws.file("fds.go").c_str(), 0600), 0);
    chmod((kit + "/shape").c_str(), 0755);
    qt::write_file(ws.file("romtools.dat"), kit + "\r\n");
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(640, 480)) << "Xvfb did not start";
    qt::Child manager;
    manager.pid = qt::spawn_quiet({qt::program_path("project")},
                                  {screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + runtime,
                                   "TMP=" + ws.file("tmp"), "HOME=" + ws.path(), "QOR_TEST_RECORD=" + ws.file("fds"),
                                   "ASAN_OPTIONS=detect_leaks=0"},
                                  ws.path());
    const std::string wid = screen.find_window("^QOR - ");
    ASSERT_FALSE(wid.empty()) << "the main window did not appear";
    // The Shape Editor button, the second of the panel: 105 x 30 at (27, 74) of the client,
    // clicked once the window shows its grey face.
    const int bx = 80, by = kMenuBar + 89;
    int x = 0, y = 0, w = 0, h = 0;
    qt::Image img;
    bool drawn = false;
    for (int tries = 0; tries < 100 && !drawn; ++tries)
        drawn = screen.geometry(wid, &x, &y, &w, &h) && screen.capture(&img) && img.w > x + bx && img.h > y + by &&
                img.at(x + bx, y + by) == 0xC0C0C0;
    ASSERT_TRUE(drawn) << "the button was never drawn";
    ASSERT_EQ(screen.xdotool({"mousemove", "--window", wid, std::to_string(bx), std::to_string(by), "click", "1"}), 0);
    // The bounds only stop a broken run.
    for (int i = 0; i < 500 && qt::read_file(ws.file("fds.part")).empty(); ++i) usleep(20000);
    usleep(200000);  // the program is waiting again
    qt::write_file(ws.file("fds.go"), "\n");
    std::string states = child_states(manager.pid);
    for (int i = 0; i < 500 && !states.empty(); ++i, states = child_states(manager.pid)) usleep(20000);
    EXPECT_EQ(states, "") << "the editor was not reaped";
    std::istringstream lines(qt::read_file(ws.file("fds.part")));
    std::string line, extra;
    while (std::getline(lines, line)) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        size_t start = line.rfind(' ', arrow - 1) + 1;
        std::string fd = line.substr(start, arrow - start);
        if (fd != "0" && fd != "1" && fd != "2" && line.find("/fd", arrow) == std::string::npos) extra += line + "\n";
    }
    EXPECT_FALSE(qt::read_file(ws.file("fds.part")).empty());
    EXPECT_EQ(extra, "");
}

}  // namespace
