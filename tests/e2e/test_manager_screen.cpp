// SPDX-License-Identifier: MIT
// The Project Manager on a real X screen (Xvfb) through the SDL backend, driven with
// xdotool: each test does what a person does there and finds on the screen, pixel for
// pixel, what the headless backend shows after the same steps: a click and a drag on the
// map, the mouse wheel, the status line, the Open dialog, a tool button after its message;
// Help without a desktop opener says so; and a German user makes a project named in German
// with the keyboard alone.
#include "manager_fixture.h"
#include "x_screen.h"

#include <cctype>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A script is run through its own directory's descriptor, 3, which it keeps: the one
// descriptor beyond the standard three it may hold.
bool own_directory(const std::string& fd, const std::string& line, size_t arrow, const std::string& dir) {
    return fd == "3" && line.substr(arrow + 4) == dir;
}


using namespace manager;

// The host window holds the menu bar and the client area; the host draws title and frame.
// In a headless shot they begin below the drawn frame and caption.
constexpr int kShotX = 4, kShotY = 4 + 20;
constexpr int kMenuBar = 18;

class OnScreen : public Manager {
protected:
    qt::XScreen screen;
    qt::Child manager;
    std::string wid;
    int x = 0, y = 0, w = 0, h = 0;

    // Starts the program on a fresh screen and waits until it shows what it shows headless
    // at the start; false (with the test failed) when it does not come up.
    bool start(const std::vector<std::string>& extra_env = {}, bool window_manager = false) {
        if (run(shoot("start.png")) != 0) {
            ADD_FAILURE() << "the program did not run headless";
            return false;
        }
        if (!screen.start(640, 480, window_manager)) {
            ADD_FAILURE() << "Xvfb did not start";
            return false;
        }
        // The display's client libraries keep allocations to the end, which a sanitized
        // build would report as leaks of ours.
        std::vector<std::string> env{screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + runtime,
                                     "W16_TRACE=" + ws.file("xtrace"), "TMP=" + ws.file("tmp"), "HOME=" + ws.path(),
                                     "ASAN_OPTIONS=detect_leaks=0"};
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        manager.pid = qt::spawn_quiet({qt::program_path("project")}, env, ws.path());
        wid = screen.find_window("^QOR - ");
        if (wid.empty()) {
            ADD_FAILURE() << "the main window did not appear; the program " << qt::process_state(manager.pid)
                          << "; the screen's windows:\n" << screen.window_tree();
            return false;
        }
        std::string diff;
        if (!screen.geometry(wid, &x, &y, &w, &h) || !shows(shot("start.png"), &diff)) {
            ADD_FAILURE() << "the window does not show its start, first difference at " << diff;
            return false;
        }
        // A first click where it does nothing (below the panel), which activates the window
        // should the host spend the first click on that.
        xdo({"windowfocus", "--sync", wid});
        xdo({"mousemove", "--window", wid, "10", std::to_string(kMenuBar + 262), "click", "1"});
        return true;
    }
    int xdo(const std::vector<std::string>& args) { return screen.xdotool(args); }
    // A point of the map, in the host window's coordinates.
    static std::vector<std::string> on_map(int mx, int my) {
        return {std::to_string(kMapInMainX + mx), std::to_string(kMenuBar + kMapInMainY + my)};
    }
    int move_to_map(int mx, int my) {
        std::vector<std::string> args{"mousemove", "--window", wid};
        for (const std::string& a : on_map(mx, my)) args.push_back(a);
        return xdo(args);
    }
    // Waits until the main window shows the headless shot; the first differing pixel
    // otherwise.
    bool shows(const qt::Image& ref, std::string* diff) { return shows(x, y, w, h, ref, diff); }
    // The same for the host window at (wx, wy), ww x wh: the headless shot has the frame
    // drawn around it and the caption above it.
    bool shows(int wx, int wy, int ww, int wh, const qt::Image& ref, std::string* diff) {
        const int frame = (ref.w - ww) / 2, top = ref.h - wh - frame;
        qt::Image img;
        *diff = "no capture";
        for (int tries = 0; tries < 100; ++tries) {
            if (!screen.capture(&img) || img.w < wx + ww || img.h < wy + wh) continue;
            diff->clear();
            for (int j = 0; j < wh && diff->empty(); ++j)
                for (int i = 0; i < ww && diff->empty(); ++i)
                    if (img.at(wx + i, wy + j) != ref.at(frame + i, top + j))
                        *diff = std::to_string(i) + "," + std::to_string(j);
            if (diff->empty()) return true;
        }
        return false;
    }
    std::string xtrace() { return qt::read_file(ws.file("xtrace")); }
    // Pictures of the main window handed to the screen so far.
    size_t presents() {
        const std::string t = xtrace();
        size_t n = 0;
        for (size_t at = t.find("Present\tQOR\n"); at != std::string::npos; at = t.find("Present\tQOR\n", at + 1)) ++n;
        return n;
    }
    // Opens a menu by its Alt key and picks an item by its letter once the menu has been
    // drawn: on a busy host the letter could otherwise come before the menu is open.
    void pick(const std::string& alt_key, const std::string& item_key) {
        auto menus = [&] {
            const std::string t = xtrace();
            size_t n = 0;
            for (size_t at = t.find("Paint\t#menu\n"); at != std::string::npos; at = t.find("Paint\t#menu\n", at + 1)) ++n;
            return n;
        };
        const size_t before = menus();
        xdo({"key", alt_key});
        EXPECT_TRUE(qt::wait_until([&] { return menus() > before; })) << "the menu did not open\n" << xtrace();
        xdo({"key", item_key});
    }
    // Help, Alt+H, answered by a message box that names the help page and why it is not
    // shown; Enter closes it.
    void help_says(const std::string& why) {
        xdo({"windowfocus", "--sync", wid});
        ASSERT_EQ(xdo({"key", "alt+h"}), 0);
        const std::string message = "MessageBox\tHelp\tCannot show the help file " + std::string(QOR_BUILD_DIR) +
                                    "/bin/qor.html: the desktop's opener (xdg-open) " + why + ".\t0030\n";
        EXPECT_TRUE(qt::wait_for_text(ws.file("xtrace"), message)) << xtrace();
        ASSERT_FALSE(screen.find_window("^Help").empty());
        xdo({"key", "Return"});
        close();
    }
    // Alt+F4 closes it through the layer, as on the headless screen.
    void close() {
        xdo({"windowfocus", "--sync", wid});
        xdo({"key", "alt+F4"});
        EXPECT_EQ(manager.wait_exit(10000), 0);
    }
};

#define NEEDS_X_TOOLS()                                                                      \
    if (std::string missing = qt::XScreen::missing_tools(); !missing.empty()) GTEST_SKIP() \
        << "needs " << missing

TEST_F(OnScreen, AClickMovesTheStartTileAsHeadless) {
    NEEDS_X_TOOLS();
    ASSERT_EQ(run(shoot("before.png") + click_map(130, 70) + shoot("after.png")), 0);
    const qt::Image before = shot("before.png"), after = shot("after.png");
    ASSERT_FALSE(same_map(before, after));
    ASSERT_TRUE(start());
    ASSERT_EQ(w, before.w - 2 * kShotX);
    ASSERT_EQ(h, before.h - kShotY - kShotX);
    std::string diff;
    ASSERT_EQ(move_to_map(130, 70), 0);
    ASSERT_EQ(xdo({"click", "1"}), 0);
    EXPECT_TRUE(shows(after, &diff)) << "after the click, first difference at " << diff;
    EXPECT_NE(xtrace().find("TextOut\tQOR\t200\t235\tx = 37 Km, z = 37 Km             \n"), std::string::npos);
    close();
}

// A drag released beyond the map's edge leaves the map painted whole, with the start tile
// at the world's corner, as a click there does headless.
TEST_F(OnScreen, ADragToTheWorldsEdgeLeavesTheMapWhole) {
    NEEDS_X_TOOLS();
    ASSERT_EQ(run(click_map(5, 195) + shoot("corner.png")), 0);
    const qt::Image corner = shot("corner.png");
    ASSERT_TRUE(start());
    ASSERT_EQ(move_to_map(42, 126), 0);
    ASSERT_EQ(xdo({"click", "1"}), 0);
    ASSERT_EQ(move_to_map(57, 131), 0);
    ASSERT_EQ(xdo({"mousedown", "1"}), 0);
    // Each step of the drag once the program has shown the outline of the step before.
    for (auto [mx, my] : {std::pair{40, 160}, {20, 180}, {-10, 205}, {-30, 215}}) {
        const size_t shown = presents();
        ASSERT_EQ(move_to_map(mx, my), 0);
        ASSERT_TRUE(qt::wait_until([&] { return presents() > shown; }))
            << "the step to " << mx << "," << my << " was never shown\n" << xtrace();
    }
    ASSERT_EQ(xdo({"mouseup", "1"}), 0);
    std::string diff;
    EXPECT_TRUE(shows(corner, &diff)) << "first difference at " << diff;
    close();
}

// The wheel scrolls the map as the arrows of its bars do, sideways with Shift. Shift held
// over a few notches counts for each of them even when all of it waits in one burst (the
// program busy meanwhile; stopped here, so it takes the whole burst at once): the modifiers
// go with each event in its order, not as they are once the burst is read.
TEST_F(OnScreen, TheWheelScrollsTheMapAsHeadless) {
    NEEDS_X_TOOLS();
    world(99, 99);
    const std::string at = std::string(kMain) + " " + std::to_string(kMapInMainX + 100) + " " +
                           std::to_string(kMapInMainY + 100);
    ASSERT_EQ(run("wheel " + at + " -2\nwheel " + at + " 1 Shift\n" + shoot("wheeled.png") + "wheel " + at +
                  " -3 Shift\n" + shoot("burst.png")),
              0);
    const qt::Image wheeled = shot("wheeled.png"), burst = shot("burst.png");
    ASSERT_TRUE(start());
    ASSERT_EQ(move_to_map(100, 100), 0);
    ASSERT_EQ(xdo({"click", "--repeat", "2", "--delay", "50", "5"}), 0);  // towards the person
    ASSERT_EQ(xdo({"keydown", "shift", "click", "4", "keyup", "shift"}), 0);
    std::string diff;
    EXPECT_TRUE(shows(wheeled, &diff)) << "first difference at " << diff;
    ASSERT_EQ(kill(manager.pid, SIGSTOP), 0);
    const int sent = xdo({"keydown", "shift", "click", "--repeat", "3", "5", "keyup", "shift"});
    ASSERT_EQ(kill(manager.pid, SIGCONT), 0);
    ASSERT_EQ(sent, 0);
    EXPECT_TRUE(shows(burst, &diff)) << "after the burst, first difference at " << diff;
    close();
}

// In a 99 x 99 world the start tile at the south-west corner, then at the origin, leaves
// the window as choosing the origin at once does: nothing of the longer text stays.
TEST_F(OnScreen, TheStatusLineLeavesNothingOfALongerText) {
    NEEDS_X_TOOLS();
    world(99, 99);
    ASSERT_EQ(run(click_map(95, 105) + shoot("origin.png")), 0);
    const qt::Image origin = shot("origin.png");
    ASSERT_TRUE(start());
    auto wheel = [&](const char* button, bool shift) {
        std::vector<std::string> args;
        if (shift) args = {"keydown", "shift"};
        for (const char* a : {"click", "--repeat", "40", "--delay", "5"}) args.push_back(a);
        args.push_back(button);
        if (shift) args.insert(args.end(), {"keyup", "shift"});
        return xdo(args);
    };
    ASSERT_EQ(move_to_map(100, 100), 0);
    ASSERT_EQ(wheel("5", false), 0);  // 40 notches towards the person: south
    ASSERT_EQ(wheel("4", true), 0);   // and away with Shift: west
    ASSERT_EQ(move_to_map(2, 198), 0);
    ASSERT_EQ(xdo({"click", "1"}), 0);
    ASSERT_TRUE(qt::wait_for_text(ws.file("xtrace"), "x = -2450 Km, z = -2450 Km")) << xtrace();
    ASSERT_EQ(move_to_map(100, 100), 0);
    ASSERT_EQ(wheel("4", false), 0);
    ASSERT_EQ(wheel("5", true), 0);
    ASSERT_EQ(move_to_map(95, 105), 0);
    ASSERT_EQ(xdo({"click", "1"}), 0);
    std::string diff;
    EXPECT_TRUE(shows(origin, &diff)) << "first difference at " << diff;
    close();
}

// The map takes the keyboard as headless: Tab after the five buttons gives it the focus
// frame, the arrow keys (with Shift a tile) move the start tile, and the status line follows.
TEST_F(OnScreen, TheMapTakesTheKeyboardAsHeadless) {
    NEEDS_X_TOOLS();
    std::string steps;
    for (int i = 0; i < 6; ++i) steps += "key Tab\n";
    ASSERT_EQ(run(steps + "key Right\nkey Right\nkey Shift+Up\n" + shoot("keys.png")), 0);
    const qt::Image keys = shot("keys.png");
    ASSERT_TRUE(start());
    xdo({"key", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Right", "Right", "shift+Up"});
    std::string diff;
    EXPECT_TRUE(shows(keys, &diff)) << "first difference at " << diff;
    close();
}

// Alt used for the window manager's switch, to another program and back (each way of
// qt::kAltRoundTrips), lights no menu: the map still takes the arrow keys, the menu bar
// unlit, as headless. Alt pressed and released in the window still lights the menu bar.
class ManagerAltSwitch : public OnScreen, public ::testing::WithParamInterface<qt::RoundTrip> {};

TEST_P(ManagerAltSwitch, LightsNoMenu) {
    if (std::string missing = qt::XScreen::missing_tools(true); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    std::string steps;
    for (int i = 0; i < 6; ++i) steps += "key Tab\n";
    ASSERT_EQ(run(steps + "key Right\n" + shoot("right.png")), 0);
    ASSERT_TRUE(start({}, true));
    qt::Child other;
    other.pid = qt::spawn_quiet({"/usr/bin/xmessage", "-geometry", "200x100-0-0", "other"}, {screen.display()},
                                ws.path());
    const std::string other_id = screen.find_window("^xmessage$");
    ASSERT_FALSE(other_id.empty()) << "the other program's window did not appear";
    xdo({"windowactivate", "--sync", wid});
    ASSERT_TRUE(screen.active(wid));
    xdo({"key", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
    for (const auto& [to, how, what] : {std::tuple{other_id, GetParam().away, "the other program"},
                                         std::tuple{wid, GetParam().back, "the program again"}}) {
        if (screen.switch_to(to, how)) continue;
        if (screen.switch_not_taken()) GTEST_SKIP() << "openbox did not take Alt+Tab to " << what;
        FAIL() << what << " did not become active; the other program " << qt::process_state(other.pid);
    }
    xdo({"key", "Right"});
    std::string diff;
    EXPECT_TRUE(shows(shot("right.png"), &diff)) << "first difference at " << diff;

    auto menus = [&] {
        const std::string t = xtrace();
        size_t n = 0;
        for (size_t at = t.find("Paint\t#menu\n"); at != std::string::npos; at = t.find("Paint\t#menu\n", at + 1)) ++n;
        return n;
    };
    const size_t before = menus();
    xdo({"key", "Alt_L", "Return"});  // Alt alone lights "File", Return opens it
    EXPECT_TRUE(qt::wait_until([&] { return menus() > before; })) << "Alt alone opened no menu\n" << xtrace();
    xdo({"key", "Escape", "Escape"});
    close();
}

INSTANTIATE_TEST_SUITE_P(RoundTrips, ManagerAltSwitch, ::testing::ValuesIn(qt::kAltRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// On a desktop whose panel takes the screen's bottom, a message box stands over the window
// it speaks for, transient for it: the World Size dialog's range message over the dialog;
// Help's message over the main window, moved down against the panel, kept above the panel.
TEST_F(OnScreen, AMessageBoxStandsOverItsOwnerInsideTheWorkArea) {
    if (std::string missing = qt::XScreen::missing_tools(true); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    mkdir(ws.file("bin").c_str(), 0755);  // no desktop opener: Help says so
    ASSERT_TRUE(start({"PATH=" + ws.file("bin")}, true));
    qt::Child panel;
    panel.pid = qt::spawn_quiet({"/usr/bin/xmessage", "-geometry", "640x60+0+420", "panel"}, {screen.display()},
                                ws.path());
    const std::string panel_id = screen.find_window("^xmessage$");
    ASSERT_FALSE(panel_id.empty()) << "the panel did not appear";
    screen.xprop({"-id", panel_id, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", "0,0,0,60"});
    ASSERT_TRUE(screen.wait_for([&] { return screen.xprop({"-root", "_NET_WORKAREA"}).find("= 0, 0, 640, 420,") != std::string::npos; }))
        << screen.xprop({"-root", "_NET_WORKAREA"});
    auto transient_for = [&](const std::string& box) {
        const std::string t = screen.xprop({"-id", box, "WM_TRANSIENT_FOR"});
        const size_t at = t.find("0x");
        return at == std::string::npos ? std::string() : std::to_string(std::strtoul(t.c_str() + at, nullptr, 16));
    };
    struct Place { int x = 0, y = 0, w = 0, h = 0; };
    auto place = [&](const std::string& id) {
        Place p;
        EXPECT_TRUE(screen.geometry(id, &p.x, &p.y, &p.w, &p.h)) << id;
        return p;
    };

    xdo({"windowactivate", "--sync", wid});
    pick("alt+w", "s");
    const std::string dialog = screen.find_window("^QOR World Size$");
    ASSERT_FALSE(dialog.empty()) << "no dialog; the trace:\n" << xtrace();
    xdo({"windowactivate", "--sync", dialog});
    xdo({"type", "99999"});
    xdo({"key", "Return"});
    ASSERT_TRUE(qt::wait_for_text(ws.file("xtrace"), "MessageBox\tQOR World Size\tThe number of tiles wide"));
    std::string range;
    ASSERT_TRUE(screen.wait_for([&] {
        std::string found;
        screen.xdotool({"search", "--onlyvisible", "--name", "^QOR World Size$"}, &found);
        for (size_t at = 0; at < found.size(); at = found.find('\n', at) + 1) {
            const std::string id = found.substr(at, found.find('\n', at) - at);
            if (!id.empty() && id != dialog) range = id;
            if (found.find('\n', at) == std::string::npos) break;
        }
        return !range.empty();
    })) << "the range message did not appear";
    const Place d = place(dialog), r = place(range);
    EXPECT_NEAR(r.x + r.w / 2, d.x + d.w / 2, 2) << "not over its dialog";
    EXPECT_NEAR(r.y + r.h / 2, d.y + d.h / 2, 2) << "not over its dialog";
    EXPECT_EQ(transient_for(range), dialog);
    xdo({"windowactivate", "--sync", range});
    xdo({"key", "Return"});
    ASSERT_TRUE(screen.wait_for([&] { return !screen.viewable(range); }));
    xdo({"windowactivate", "--sync", dialog});
    xdo({"key", "Escape"});
    ASSERT_TRUE(screen.wait_for([&] { return !screen.viewable(dialog); }));

    xdo({"windowmove", "--sync", wid, "120", "260"});
    xdo({"windowactivate", "--sync", wid});
    xdo({"key", "alt+h"});
    const std::string help = screen.find_window("^Help$");
    ASSERT_FALSE(help.empty()) << "no Help message; the trace:\n" << xtrace();
    const Place m = place(wid), b = place(help);
    EXPECT_NEAR(b.x + b.w / 2, m.x + m.w / 2, 2) << "not over the main window";
    EXPECT_LE(b.y + b.h, 420) << "under the panel";
    EXPECT_GT(b.y + b.h, 400) << "not as near the main window's middle as the panel lets it";
    EXPECT_EQ(transient_for(help), wid);
    xdo({"windowactivate", "--sync", help});
    xdo({"key", "Return"});
    close();
}

// A second copy shows why it cannot run and, once that is answered, brings the running copy
// to the front from under another program's window and ends; with a dialog open in the
// running copy, the dialog comes up above its window.
TEST_F(OnScreen, ASecondCopyBringsTheRunningOneToTheFront) {
    if (std::string missing = qt::XScreen::missing_tools(true); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    ASSERT_TRUE(start({}, true));
    qt::Child cover;
    cover.pid = qt::spawn_quiet({"/usr/bin/xmessage", "-geometry", "640x480+0+0", "covering"}, {screen.display()},
                                ws.path());
    const std::string cover_id = screen.find_window("^xmessage$");
    ASSERT_FALSE(cover_id.empty()) << "the covering window did not appear";
    std::string dialog;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            xdo({"windowactivate", "--sync", wid});
            pick("alt+w", "s");
            dialog = screen.find_window("^QOR World Size$");
            ASSERT_FALSE(dialog.empty()) << "no dialog; the trace:\n" << xtrace();
        }
        const std::string front = dialog.empty() ? wid : dialog;
        xdo({"windowactivate", cover_id});
        ASSERT_TRUE(screen.wait_for([&] { return screen.above(cover_id, front); })) << "the program was not covered";
        qt::Child second;
        second.pid = qt::spawn_quiet({qt::program_path("project")},
                                     {screen.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + runtime,
                                      "TMP=" + ws.file("tmp"), "HOME=" + ws.path(), "ASAN_OPTIONS=detect_leaks=0"},
                                     ws.path());
        const std::string box = screen.find_window("^Cannot run program$");
        ASSERT_FALSE(box.empty()) << "the second copy showed no box";
        xdo({"windowactivate", "--sync", box});
        xdo({"key", "Return"});
        EXPECT_EQ(second.wait_exit(10000), 0);
        EXPECT_TRUE(screen.wait_for([&] { return screen.above(front, cover_id); })) << "the running copy stayed behind";
        if (!dialog.empty()) {
            EXPECT_TRUE(screen.above(dialog, wid)) << "the dialog went under its window";
        }
    }
    xdo({"windowactivate", "--sync", dialog});
    xdo({"key", "Escape"});
    ASSERT_TRUE(screen.wait_for([&] { return !screen.viewable(dialog); }));
    close();
}

// Under a window manager the main window asks for moving, resizing and closing, with no
// minimize or maximize button (its style has a sizing border and neither box); a dialog for
// moving and closing alone, at one size. openbox draws its minimize and maximize buttons
// whatever the hints say, so the hints themselves are what is checked.
TEST_F(OnScreen, AsksTheWindowManagerForWhatItsStylesAllow) {
    if (std::string missing = qt::XScreen::missing_tools(true); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    ASSERT_TRUE(start({}, true));
    // Functions resize 2, move 4, close 32; decorations border 2, resize handle 4, title 8, menu 16.
    EXPECT_EQ(screen.motif_hints(wid), "0x3, 0x26, 0x1e, 0x0, 0x0");
    EXPECT_FALSE(screen.fixed_size(wid));
    xdo({"windowactivate", "--sync", wid});
    pick("alt+w", "s");
    const std::string dialog = screen.find_window("^QOR World Size");
    ASSERT_FALSE(dialog.empty()) << "no dialog; the program " << qt::process_state(manager.pid) << "; the trace:\n" << xtrace();
    EXPECT_EQ(screen.motif_hints(dialog), "0x3, 0x24, 0x1a, 0x0, 0x0");
    EXPECT_TRUE(screen.fixed_size(dialog));
    xdo({"windowactivate", "--sync", dialog});
    xdo({"key", "Escape"});
    close();
}

// The Open Project dialog shows its type, "QOR Project Files (*.QPJ)", as headless, where
// it is whole.
TEST_F(OnScreen, TheOpenDialogShowsItsTypeAsHeadless) {
    NEEDS_X_TOOLS();
    ASSERT_EQ(run(menu("Project", "Open Project") + "shot \"Open Project\" " + ws.file("open.png") + "\nkey Escape\n"), 0);
    const qt::Image open = shot("open.png");
    ASSERT_TRUE(start());
    pick("alt+p", "o");
    const std::string dialog = screen.find_window("^Open Project");
    ASSERT_FALSE(dialog.empty()) << "no dialog; the program " << qt::process_state(manager.pid) << "; the trace:\n" << xtrace();
    int dx = 0, dy = 0, dw = 0, dh = 0;
    ASSERT_TRUE(screen.geometry(dialog, &dx, &dy, &dw, &dh));
    std::string diff;
    EXPECT_TRUE(shows(dx, dy, dw, dh, open, &diff)) << "first difference at " << diff;
    xdo({"windowfocus", "--sync", dialog});
    xdo({"key", "Escape"});
    close();
}

// A tool button pressed for an editor that cannot start is painted while its message has
// the window disabled; once the message is closed its text is black, not a disabled grey.
TEST_F(OnScreen, AToolButtonIsNotLeftGreyAfterItsMessage) {
    NEEDS_X_TOOLS();
    qt::write_file(ws.file("romtools.dat"), ws.file("notools") + "\r\n");
    ASSERT_EQ(run(click_tool(1) + "key Return\n" + shoot("after.png")), 0);
    const qt::Image after = shot("after.png");
    ASSERT_TRUE(start());
    std::string diff;
    ASSERT_EQ(xdo({"mousemove", "--window", wid, "79", std::to_string(kMenuBar + 89), "click", "1"}), 0);
    const std::string box = screen.find_window("^Shape Editor");
    ASSERT_FALSE(box.empty()) << "no message";
    xdo({"windowfocus", "--sync", box});
    xdo({"key", "Return"});
    EXPECT_TRUE(shows(after, &diff)) << "first difference at " << diff;
    // The Shape Editor's face, inside its frame and shadow: black text, no grey.
    qt::Image img;
    ASSERT_TRUE(screen.capture(&img));
    int black = 0, grey = 0;
    for (int j = kMenuBar + 74 + 4; j < kMenuBar + 74 + 26; ++j)
        for (int i = 27 + 4; i < 27 + 105 - 4; ++i) {
            black += img.at(x + i, y + j) == 0x000000;
            grey += img.at(x + i, y + j) == 0x808080;
        }
    EXPECT_GT(black, 20);
    EXPECT_EQ(grey, 0);
    close();
}

// Help on a desktop without its opener (xdg-open), or with one that cannot open the page
// (no browser: it says "no method available" and exits 3), says so, naming the help file.
TEST_F(OnScreen, HelpWithoutADesktopOpenerNamesTheHelpFile) {
    NEEDS_X_TOOLS();
    mkdir(ws.file("bin").c_str(), 0755);  // a PATH with no programs at all
    ASSERT_TRUE(start({"PATH=" + ws.file("bin")}));
    help_says("cannot be started");
}

TEST_F(OnScreen, HelpWhoseOpenerCannotOpenThePageNamesTheHelpFile) {
    NEEDS_X_TOOLS();
    mkdir(ws.file("bin").c_str(), 0755);
    qt::write_file(ws.file("bin/xdg-open"), "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    chmod(ws.file("bin/xdg-open").c_str(), 0755);
    ASSERT_TRUE(start({"PATH=" + ws.file("bin") + ":/usr/bin:/bin"}));
    help_says("could not open it");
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

// True while the process's main thread is blocked in its wait for the screen's input (one
// ppoll of the X connection), with nothing left to handle.
bool waits_for_input(pid_t pid) {
    const std::string call = qt::read_file("/proc/" + std::to_string(pid) + "/syscall");
    return !call.empty() && std::isdigit(static_cast<unsigned char>(call[0])) &&
           std::strtol(call.c_str(), nullptr, 10) == SYS_ppoll;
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
    qt::wait_until([&] { return !qt::read_file(ws.file("fds.part")).empty(); });
    ASSERT_TRUE(qt::wait_until([&] { return waits_for_input(manager.pid); })) << "the program never waited again";
    qt::write_file(ws.file("fds.go"), "\n");
    qt::wait_until([&] { return child_states(manager.pid).empty(); });
    EXPECT_EQ(child_states(manager.pid), "") << "the editor was not reaped";
    std::istringstream lines(qt::read_file(ws.file("fds.part")));
    std::string line, extra;
    while (std::getline(lines, line)) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        size_t start = line.rfind(' ', arrow - 1) + 1;
        std::string fd = line.substr(start, arrow - start);
        if (fd != "0" && fd != "1" && fd != "2" && !own_directory(fd, line, arrow, kit) && line.find("/fd", arrow) == std::string::npos) extra += line + "\n";
    }
    EXPECT_FALSE(qt::read_file(ws.file("fds.part")).empty());
    EXPECT_EQ(extra, "");
}

TEST_F(Manager, OnARealScreenAGermanKeyboardCreatesAProjectByKeysAlone) {
    std::string missing = qt::XScreen::missing_tools(true, {"setxkbmap"});
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(640, 480, true)) << "Xvfb or its window manager did not start";
    qt::Child manager;
    // The layout is set before the program starts, as a user's would be.
    ASSERT_EQ(qt::run_program({qt::find_tool("setxkbmap"), "-layout", "de"}, {screen.display()}, ws.path()), 0);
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
    ASSERT_TRUE(qt::wait_for_text(ws.file("xtrace"), "TextOut\tQOR\t20\t235\t")) << "the window was never painted";
    // Alt alone selects "File"; Right, Return open "Project"; Down, Return: "Create Project".
    screen.xdotool({"key", "--delay", "50", "Alt_L", "Right", "Return", "Down", "Return"});
    ASSERT_FALSE(screen.find_window("^Create").empty()) << "the dialog did not open";
    // '/' is Shift+7 on this layout, 'ü' and 'ß' keys of their own; one character too many
    // is taken back with Backspace.
    const std::string dir = ws.file("Z\xC3\xBCrich_Stra\xC3\x9F" "e");
    screen.xdotool({"type", "--delay", "20", dir + "x"});
    screen.xdotool({"key", "--delay", "50", "BackSpace", "Return"});
    qt::wait_until([&] { return qt::read_file(ws.file("project.dat")) == dir + "/\r\n"; });
    EXPECT_EQ(qt::read_file(ws.file("project.dat")), dir + "/\r\n");
    EXPECT_TRUE(qt::file_exists(dir + "/qor.qpj"));
}

}  // namespace
