// The Project Manager's tool buttons and its File and Help commands, run as a person would:
// the command lines of the editors it starts, the help index, the About box and Exit.
#include "manager_fixture.h"

namespace {

using namespace manager;

// A step that clicks tool button i (105 x 30 at x 27, y 40 + 34 i with a 7-pixel font).
std::string click_tool(int i) {
    return std::string("click ") + kMain + " 79 " + std::to_string(55 + 34 * i) + "\n";
}

TEST_F(Manager, ToolButtonsStartTheEditorsOfTheToolsDirectory) {
    // 4 x 4 world: (30, 170) on the map is (-87.5 km, -87.5 km), cut to whole kilometres.
    ASSERT_EQ(run(click_tool(0) + click_map(30, 170) + click_tool(0) + click_tool(1) + click_tool(4)), 0);
    // Longitude before latitude, negative values with their minus sign; shown (5).
    EXPECT_TRUE(traced("WinExec\t" + tools + "/world 0 0 -7 3090\t5")) << trace();
    EXPECT_TRUE(traced("WinExec\t" + tools + "/world -87000 -87000 -7 3090\t5")) << trace();
    EXPECT_TRUE(traced("WinExec\t" + tools + "/shape\t5")) << trace();
    EXPECT_TRUE(traced("WinExec\t" + tools + "/model\t5")) << trace();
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
