// SPDX-License-Identifier: MIT
// The demo on a real X screen (Xvfb with openbox) through the SDL backend, clicked and typed
// at with xdotool and captured with import: its client area matches, pixel for pixel, the
// headless shot of the same clicks, at every scale; its message box is a modal dialog of its
// window for the window manager; a signal ends it even while the box is open.
#include "test_support.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

// The demo's main window: the host window is its client area (no menu), 192 x 122.
constexpr int kDemoW = 192, kDemoH = 122;

// The demo on a fresh screen with a window manager, its window mapped and painted.
class Desk : public ::testing::Test {
protected:
    qt::TempDir dir;
    qt::XScreen screen;
    qt::Child demo;
    std::string wid;
    int x = 0, y = 0, w = 0, h = 0;

    void SetUp() override {
        if (std::string missing = qt::XScreen::missing_tools(true); !missing.empty())
            GTEST_SKIP() << "needs " << missing;
    }
    // Starts the screen (once) and the demo on it, and waits until the demo shows.
    void open(const std::vector<std::string>& args, const std::string& scale = "", int dpi = 0) {
        if (screen.display().empty()) {
            ASSERT_TRUE(screen.start(640, 480, true, dpi)) << "Xvfb with openbox did not start";
        }
        std::vector<std::string> argv{qt::program_path("demo")};
        argv.insert(argv.end(), args.begin(), args.end());
        // The display's client libraries (D-Bus, X) keep allocations to the end, which a
        // sanitized build would report as our leaks.
        demo.pid = qt::spawn_quiet(argv,
                                   {screen.display(), "W16_VIDEO=sdl", "W16_SCALE=" + scale,
                                    "W16_RUNTIME_DIR=" + dir.file("rt"), "ASAN_OPTIONS=detect_leaks=0"},
                                   dir.path());
        wid = screen.find_window("^Demo$");
        ASSERT_FALSE(wid.empty()) << "the demo's window did not appear; the demo " << qt::process_state(demo.pid)
                                  << "; the screen's windows:\n" << screen.window_tree();
        qt::Image shot;
        ASSERT_TRUE(wait_until(&shot, [&](const qt::Image& img) {
            return screen.geometry(wid, &x, &y, &w, &h) && shows(img, 5, 5, 0xC0C0C0);
        })) << "the demo never showed its window";
    }
    bool shows(const qt::Image& img, int cx, int cy, uint32_t colour) const {
        return img.w >= x + w && img.h >= y + h && img.at(x + cx, y + cy) == colour;
    }
    template <class Test> bool wait_until(qt::Image* shot, Test test) {
        for (int i = 0; i < 100; ++i)
            if (screen.capture(shot) && test(*shot)) return true;
        return false;
    }
    bool active(const std::string& id) {
        return screen.wait_for([&] { return screen.root_windows("_NET_ACTIVE_WINDOW") == std::vector<std::string>{id}; });
    }
    // Types a line into the demo, which shows it in its "Typed" message box; the box's id.
    std::string open_box() {
        screen.xdotool({"windowactivate", "--sync", wid});
        screen.xdotool({"type", "hi"});
        screen.xdotool({"key", "Return"});
        return screen.find_window("^Typed$");
    }
};

// When the display goes away (the session ends, the X server stops) the program ends, with
// status 1, rather than waiting for ever on a server that will not answer.
TEST_F(Desk, LosingTheDisplayEndsTheProgram) {
    open({});
    screen.end();
    EXPECT_EQ(demo.wait_exit(60000), 1);
}

// W16_SCALE, the screen's density, the scale they give.
struct Scaling {
    const char* setting;
    int dpi, k;
};
void PrintTo(const Scaling& s, std::ostream* os) { *os << "W16_SCALE=" << s.setting << " at " << s.dpi << " dpi"; }
class ScaledDesk : public Desk, public ::testing::WithParamInterface<Scaling> {};

// The first click lands while another program's window is active: it acts as the second
// does. At scale 2 (set, or from a 192 dpi screen) the window is twice as large, clicks at
// scaled points hit the same places, and every pixel of the shot is a 2 x 2 square of the
// headless one (which the setting leaves alone).
TEST_P(ScaledDesk, ClicksLookAsHeadless) {
    const int k = GetParam().k;
    qt::write_file(dir.file("script.txt"), "click \"Demo\" 30 30\nclick \"Demo\" 150 100\nshot \"Demo\" ref.png\n");
    std::string out;
    ASSERT_EQ(qt::run_program({qt::program_path("demo")},
                              {"W16_VIDEO=headless", "W16_SCALE=2", "W16_SCRIPT=script.txt",
                               "W16_RUNTIME_DIR=" + dir.file("rt1")},
                              dir.path(), &out), 0) << out;
    qt::Image ref;
    ASSERT_TRUE(qt::read_png(dir.file("ref.png"), &ref));
    ASSERT_EQ(ref.w, kDemoW + 8);

    open({}, GetParam().setting, GetParam().dpi);
    ASSERT_EQ(w, kDemoW * k);
    ASSERT_EQ(h, kDemoH * k);
    qt::Child other;  // in the screen's bottom right corner, clear of the demo
    other.pid = qt::spawn_quiet({"/usr/bin/xmessage", "-geometry", "-0-0", "other"}, {screen.display()}, dir.path());
    const std::string other_id = screen.find_window("^xmessage$");
    ASSERT_FALSE(other_id.empty());
    ASSERT_TRUE(active(other_id)) << "the other window never became active";

    qt::Image shot;
    auto click = [&](int cx, int cy) {
        return screen.xdotool({"mousemove", "--window", wid, std::to_string(cx * k), std::to_string(cy * k), "click", "1"});
    };
    ASSERT_EQ(click(30, 30), 0);
    EXPECT_TRUE(wait_until(&shot, [&](const qt::Image& img) { return shows(img, 30 * k, 30 * k, 0xFF0000); }))
        << "the click that activated the window did not draw";
    ASSERT_EQ(click(150, 100), 0);
    ASSERT_TRUE(wait_until(&shot, [&](const qt::Image& img) {
        return shows(img, 30 * k, 30 * k, 0xFF0000) && shows(img, 150 * k, 100 * k, 0x0000FF);
    })) << "the clicks did not draw";
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) ASSERT_EQ(shot.at(x + i, y + j), ref.at(4 + i / k, 24 + j / k)) << i << "," << j;

    // Alt+F4 (the window manager's close) closes it through the layer.
    screen.xdotool({"windowactivate", "--sync", wid});
    screen.xdotool({"key", "alt+F4"});
    EXPECT_EQ(demo.wait_exit(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDesk,
                         ::testing::Values(Scaling{"", 96, 1}, Scaling{"2", 96, 2}, Scaling{"", 192, 2},
                                           Scaling{"1", 192, 1}),
                         [](const ::testing::TestParamInfo<Scaling>& p) {
                             return std::string(*p.param.setting ? "Set" : "Unset") + p.param.setting + "At" +
                                    std::to_string(p.param.dpi) + "Dpi";
                         });

// The message box is a modal dialog of the demo's window: the window manager keeps it above
// its owner, gives it no maximize, and cannot minimize it away.
TEST_F(Desk, MessageBoxIsAModalDialogOfItsWindow) {
    open({});
    const std::string box = open_box();
    ASSERT_FALSE(box.empty()) << "the message box did not appear";
    EXPECT_NE(screen.xprop({"-id", box, "_NET_WM_WINDOW_TYPE"}).find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
    EXPECT_NE(screen.xprop({"-id", box, "_NET_WM_STATE"}).find("_NET_WM_STATE_MODAL"), std::string::npos);
    const std::string transient = screen.xprop({"-id", box, "WM_TRANSIENT_FOR"});
    EXPECT_EQ(std::strtoul(transient.c_str() + transient.find("0x"), nullptr, 16), std::stoul(wid)) << transient;
    const std::string actions = screen.xprop({"-id", box, "_NET_WM_ALLOWED_ACTIONS"});
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;

    screen.xdotool({"windowactivate", wid});
    EXPECT_TRUE(screen.wait_for([&] { return screen.above(box, wid); })) << "activating the owner put it above its dialog";
    screen.xdotool({"windowminimize", box});
    EXPECT_TRUE(screen.wait_for([&] { return screen.viewable(box) && screen.viewable(wid); }))
        << "the dialog was minimized away";

    // Still the demo's box: Return answers it and the demo goes on.
    screen.xdotool({"windowactivate", "--sync", box});
    screen.xdotool({"key", "Return"});
    EXPECT_TRUE(screen.wait_for([&] { return screen.root_windows("_NET_CLIENT_LIST_STACKING") == std::vector<std::string>{wid}; }));
    EXPECT_EQ(waitpid(demo.pid, nullptr, WNOHANG), 0) << "the demo ended";
}

// SIGTERM, what the desktop sends at logout, ends the program while its message box is open,
// also when its window refuses to close.
TEST_F(Desk, SigtermEndsItInsideTheMessageBox) {
    for (const char* args : {"", "--stubborn"}) {
        SCOPED_TRACE(args);
        open(*args ? std::vector<std::string>{args} : std::vector<std::string>{});
        ASSERT_FALSE(open_box().empty()) << "the message box did not appear";
        kill(demo.pid, SIGTERM);
        EXPECT_EQ(demo.wait_exit(10000), 0);
        demo.stop();
    }
}

}  // namespace
