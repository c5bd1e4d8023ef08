// The demo on a real X screen (Xvfb) through the SDL backend, clicked with xdotool and
// captured with import: its client area must match, pixel for pixel, the headless shot of
// the same clicks.
#include "test_support.h"
#include "x_screen.h"

#include <gtest/gtest.h>

namespace {

TEST(SdlScreen, ClickedUnderXvfbLooksLikeTheHeadlessShot) {
    if (std::string missing = qt::XScreen::missing_tools(); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    qt::TempDir dir;

    // The reference: the same clicks, headless.
    qt::write_file(dir.file("script.txt"), "click \"Demo\" 30 30\nclick \"Demo\" 150 100\nshot \"Demo\" ref.png\n");
    std::string out;
    ASSERT_EQ(qt::run_program({qt::program_path("demo")},
                              {"W16_VIDEO=headless", "W16_SCRIPT=script.txt", "W16_RUNTIME_DIR=" + dir.file("rt1")},
                              dir.path(), &out), 0) << out;
    qt::Image ref;
    ASSERT_TRUE(qt::read_png(dir.file("ref.png"), &ref));

    qt::XScreen screen;
    ASSERT_TRUE(screen.start(640, 480)) << "Xvfb did not start";
    qt::Child demo;
    // The display's client libraries (D-Bus, GL drivers) keep allocations to the end, which
    // a sanitized build would report as our leaks.
    demo.pid = qt::spawn_quiet({qt::program_path("demo")},
                               {screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + dir.file("rt2"),
                                "ASAN_OPTIONS=detect_leaks=0"},
                               dir.path());
    const std::string wid = screen.find_window("^Demo$");
    ASSERT_FALSE(wid.empty()) << "the demo's window did not appear";
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(screen.geometry(wid, &x, &y, &w, &h));
    ASSERT_EQ(w, 192);  // the host window is the client area here (no menu)
    ASSERT_EQ(h, 122);

    auto shows = [&](const qt::Image& img, int cx, int cy, uint32_t colour) {
        return img.w >= x + w && img.h >= y + h && img.at(x + cx, y + cy) == colour;
    };
    qt::Image shot;
    bool painted = false;
    for (int i = 0; i < 100 && !painted; ++i)
        painted = screen.capture(&shot) && shows(shot, 5, 5, 0xC0C0C0) && shows(shot, 50, 50, 0xFFFFFF);
    ASSERT_TRUE(painted) << "the demo never showed its window";

    ASSERT_EQ(screen.xdotool({"mousemove", "--window", wid, "30", "30", "click", "1"}), 0);
    ASSERT_EQ(screen.xdotool({"mousemove", "--window", wid, "150", "100", "click", "1"}), 0);
    bool marked = false;
    for (int i = 0; i < 100 && !marked; ++i)
        marked = screen.capture(&shot) && shows(shot, 30, 30, 0xFF0000) && shows(shot, 150, 100, 0x0000FF);
    ASSERT_TRUE(marked) << "the clicks did not draw";
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) ASSERT_EQ(shot.at(x + i, y + j), ref.at(4 + i, 24 + j)) << i << "," << j;

    // Alt+F4 closes it through the layer, as on the headless screen.
    screen.xdotool({"windowfocus", "--sync", wid});
    screen.xdotool({"key", "alt+F4"});
    EXPECT_EQ(demo.wait_exit(10000), 0);
}

}  // namespace
