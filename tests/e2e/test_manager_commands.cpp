// SPDX-License-Identifier: MIT
// The Project Manager's tool buttons and its File and Help commands, run as a person would:
// the command lines of the editors it starts, the buttons by keyboard, editors that cannot
// start, the help index, the About box and Exit.
#include "manager_fixture.h"

#include <sstream>

namespace {

using namespace manager;

TEST_F(Manager, ToolButtonsStartTheEditorsOfTheToolsDirectory) {
    // 4 x 4 world: (30, 170) on the map is (-87.5 km, -87.5 km), cut to whole kilometres.
    ASSERT_EQ(run(click_tool(0) + click_map(30, 170) + click_tool(0) + click_tool(1) + click_tool(4)), 0);
    // Longitude before latitude, negative values with their minus sign; shown (5).
    EXPECT_TRUE(traced("WinExec\t" + tools + "/world 0 0 -7 3090\t5")) << trace();
    EXPECT_TRUE(traced("WinExec\t" + tools + "/world -87000 -87000 -7 3090\t5")) << trace();
    EXPECT_TRUE(traced("WinExec\t" + tools + "/shape\t5")) << trace();
    EXPECT_TRUE(traced("WinExec\t" + tools + "/model\t5")) << trace();
}

// Tab moves the focus along the five buttons and the map after them, round at the ends,
// from the main window forwards to the first button and backwards to the map; the arrow
// keys along the buttons alone. Enter or Space presses.
TEST_F(Manager, KeysMoveAlongTheToolButtonsAndPressThem) {
    struct Case { const char* keys; const char* program; };
    const Case cases[] = {
        {"Tab Return", "world"},
        {"Tab Tab Space", "shape"},
        {"Shift+Tab Shift+Tab Return", "model"},
        {"Tab Shift+Tab Shift+Tab Return", "model"},
        {"Down Down Down Return", "colours"},
        {"Right Right Left Space", "world"},
        {"Up Up Return", "cockpit"},
        {"Tab Tab Tab Tab Tab Tab Tab Return", "world"},
        {"Tab Tab Tab Tab Tab Tab Shift+Tab Return", "model"},
        {"Tab Tab Tab Tab Tab Right Return", "world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string steps, key;
        for (std::istringstream in(c.keys); in >> key;) steps += "key " + key + "\n";
        ASSERT_EQ(run(steps), 0);
        const std::string t = trace();
        const std::string start = "WinExec\t" + tools + "/";
        const size_t at = t.find(start);
        ASSERT_NE(at, std::string::npos) << t;
        const size_t name = at + start.size();
        EXPECT_EQ(t.substr(name, t.find_first_of(" \t", name) - name), c.program);
        EXPECT_EQ(t.find("WinExec", name), std::string::npos) << t;  // one press, one program
    }
}

// A tool that cannot start says which program and why, and the program goes on.
TEST_F(Manager, AToolThatCannotStartIsReported) {
    const std::string bad = ws.file("badtools");
    mkdir(bad.c_str(), 0755);
    qt::write_file(bad + "/shape", "not a program");  // no execute permission
    mkdir((bad + "/model").c_str(), 0755);
    struct Case { std::string tools; int button; std::string caption, text; };
    const Case cases[] = {
        {bad, 0, "World Editor", "Cannot start " + bad + "/world: the program does not exist."},
        {bad, 1, "Shape Editor", "Cannot start " + bad + "/shape: it is not a program that can be run."},
        {bad, 4, "Model Editor", "Cannot start " + bad + "/model: it is not a program that can be run."},
        {bad + "/gone", 2, "Color Editor", "Cannot start " + bad + "/gone/colours: its directory does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qt::write_file(ws.file("romtools.dat"), c.tools + "\r\n");
        ASSERT_EQ(run(click_tool(c.button) + "key Return\n" + shoot("after.png") + menu("File", "About") +
                      "key Return\n"),
                  0);
        EXPECT_TRUE(traced("MessageBox\t" + c.caption + "\t" + c.text + "\t0030")) << trace();
        // The button was painted while the message had its window disabled: its text is
        // black all the same, not the grey of a disabled button.
        const qt::Image after = shot("after.png");
        int black = 0, grey = 0;
        for (int y = 42 + 40 + 34 * c.button + 4; y < 42 + 40 + 34 * c.button + 26; ++y)
            for (int x = 4 + 27 + 4; x < 4 + 27 + 105 - 4; ++x) {
                black += after.at(x, y) == 0x000000;
                grey += after.at(x, y) == 0x808080;
            }
        EXPECT_GT(black, 20);
        EXPECT_EQ(grey, 0);
    }
    // An editor that starts is not reported (the kit's stand-in shows a box of its own).
    qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
    ASSERT_EQ(run(click_tool(1)), 0);
    EXPECT_EQ(trace().find("MessageBox\tShape Editor\t"), std::string::npos) << trace();
}

TEST_F(Manager, HelpOpensTheIndexOfTheHelpFile) {
    ASSERT_EQ(run(std::string("menu ") + kMain + " \"Help\"\n"), 0);
    EXPECT_TRUE(traced("WinHelp\tQOR.HLP\t3")) << trace();
}

TEST_F(Manager, TheAboutBoxClosesWithOk) {
    // While the box is open the main window takes no input, so Help is traced only after OK.
    ASSERT_EQ(run(menu("File", "About") + "shot \"About QOR Project\" " + ws.file("about.png") + "\nkey Return\n" +
                  "menu " + kMain + " \"Help\"\n"),
              0);
    qt::Image about = shot("about.png");
    EXPECT_GT(about.w, 200);
    EXPECT_GT(about.h, 90);
    EXPECT_TRUE(traced("WinHelp\tQOR.HLP\t3")) << trace();
}

TEST_F(Manager, ExitEndsTheProgram) {
    // Nothing after Exit runs: the program has gone.
    EXPECT_EQ(run(menu("File", "Exit") + shoot("late.png")), 0);
    EXPECT_FALSE(qt::file_exists(ws.file("late.png")));
}

}  // namespace
