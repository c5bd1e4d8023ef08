// SPDX-License-Identifier: MIT
// Menus: the bar of a class menu, choices by mouse and keyboard, the script's menu step, the
// look of an open menu.
#include "gdi/font.h"
#include "pictures.h"
#include "test_support.h"
#include "user/user.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const w16::Resources kResources{
    {{"MAIN",
      {{{"&File", 0, {{"&About", 101, {}}, {"", 0, {}}, {"E&xit", 102, {}}}},
        {"&Edit", 0, {{"&Copy", 201, {}}, {"&&Amp C&hips", 202, {}}}},
        {"View", 0, {{"&Zoom", 302, {}}, {"Tiles", 301, {}}}},
        {"&Help", 998, {}}}}}},
    {}, {}, {}};

qt::Events got;                // messages of the test window, as dispatched
bool exit_on_command = false;  // in a death test's child: report the first command and end

LRESULT menu_window_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    got.push_back(qt::Event{w, msg, wp, lp});
    if (msg == WM_COMMAND && exit_on_command) {
        std::fprintf(stderr, "command %u lparam %ld\n", unsigned(wp), long(lp));
        std::_Exit(0);
    }
    return DefWindowProc(w, msg, wp, lp);
}

class Menus : public qt::HeadlessTest {
protected:
    void SetUp() override {
        static w16::Program p{"test_menus", &kResources, {}};
        start(p);
        // The menu's name is looked up without regard to case.
        ASSERT_TRUE(qt::register_class(inst, "MenuWin", menu_window_proc, HBRUSH(GetStockObject(WHITE_BRUSH)), "main"));
        // Thick frame 4, caption 20: the bar's strip is screen rows 34..51 (51 the black line).
        w = CreateWindow("MenuWin", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0,
                         inst, nullptr);
        ASSERT_NE(w, 0);
        drain();
        got.clear();
    }
    void TearDown() override {
        DestroyWindow(w);
        drain();
    }
    POINT bar(const char* text) {
        POINT p{-1, -1};
        EXPECT_TRUE(w16::menu_bar_point(w, text, &p)) << text;
        return p;
    }
    POINT item(const char* text) {
        POINT p{-1, -1};
        EXPECT_TRUE(w16::menu_popup_point(text, &p)) << text;
        return p;
    }
    void press(POINT p) {
        w16::input_mouse_move(p.x, p.y);
        w16::input_mouse_button(p.x, p.y, true, true);
    }
    void release(POINT p) {
        w16::input_mouse_move(p.x, p.y);
        w16::input_mouse_button(p.x, p.y, true, false);
    }
    void click(POINT p) {
        press(p);
        release(p);
    }
    // The commands that reached the window, then every other message of these kinds.
    std::vector<WPARAM> commands() {
        drain();
        std::vector<WPARAM> v;
        for (const qt::Event& e : qt::of(got, WM_COMMAND)) {
            EXPECT_EQ(e.lp, 0);
            v.push_back(e.wp);
        }
        return v;
    }
    size_t count(UINT msg) { return qt::of(got, msg).size(); }
    HWND popup() {  // the visible pop-up the window owns, 0 for none
        for (HWND t : w16::top_windows())
            if (w16::window(t)->owner == w && IsWindowVisible(t)) return t;
        return 0;
    }
    HWND w = 0;
};

TEST_F(Menus, LoadMenuAndTheClassMenu) {
    HMENU class_menu = w16::window(w)->menu;
    EXPECT_NE(w16::handle_get(class_menu, w16::Kind::Menu), nullptr);
    HMENU m = LoadMenu(inst, "Main");
    EXPECT_NE(m, 0);
    EXPECT_NE(m, class_menu);
    EXPECT_EQ(LoadMenu(inst, "NOSUCH"), 0);
    EXPECT_EQ(LoadMenu(0, "MAIN"), 0);
    EXPECT_EQ(LoadMenu(inst, nullptr), 0);
    RECT c;
    GetClientRect(w, &c);
    EXPECT_EQ(c.bottom, 200 - 4 - 20 - 18 - 4);
}

TEST_F(Menus, DestroyWindowFreesItsMenuAndEndsAnOpenOne) {
    HMENU m = w16::window(w)->menu;
    click(bar("File"));
    HWND p = popup();
    ASSERT_NE(p, 0);
    DestroyWindow(w);
    EXPECT_FALSE(w16::menu_active());
    EXPECT_FALSE(IsWindow(p));
    EXPECT_EQ(w16::handle_get(m, w16::Kind::Menu), nullptr);
}

TEST_F(Menus, MouseClickOpensAndClickChooses) {
    click(bar("File"));
    ASSERT_TRUE(w16::menu_active());
    HWND p = popup();
    ASSERT_NE(p, 0);
    RECT r;
    GetWindowRect(p, &r);
    EXPECT_EQ(r.top, 52);  // under the bar's black line
    click(item("About"));
    EXPECT_EQ(commands(), std::vector<WPARAM>{101});
    EXPECT_FALSE(w16::menu_active());
    EXPECT_FALSE(IsWindow(p));
    EXPECT_EQ(count(WM_LBUTTONDOWN) + count(WM_LBUTTONUP), 0u);
}

TEST_F(Menus, PressDragAcrossTheBarAndRelease) {
    press(bar("File"));
    w16::input_mouse_move(bar("Edit").x, bar("Edit").y);
    POINT copy;
    EXPECT_FALSE(w16::menu_popup_point("About", &copy));
    release(item("&Amp Chips"));
    EXPECT_EQ(commands(), std::vector<WPARAM>{202});
    // Released on a separator the menu stays open; released outside it closes.
    got.clear();
    press(bar("File"));
    POINT about = item("About"), exit = item("Exit");
    release(POINT{about.x, int16_t((about.y + exit.y) / 2)});
    EXPECT_TRUE(w16::menu_active());
    w16::input_key(VK_ESCAPE, 27, 0, true);
    w16::input_key(VK_ESCAPE, 27, 0, true);
    EXPECT_FALSE(w16::menu_active());
    press(bar("File"));
    release(POINT{200, 150});
    EXPECT_FALSE(w16::menu_active());
    EXPECT_TRUE(commands().empty());
}

TEST_F(Menus, BarItemWithoutPopupIsChosenDirectly) {
    click(bar("Help"));
    EXPECT_EQ(popup(), 0);
    EXPECT_EQ(commands(), std::vector<WPARAM>{998});
    // From an open pop-up too.
    click(bar("File"));
    click(bar("Help"));
    EXPECT_EQ(popup(), 0);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{998, 998}));
}

TEST_F(Menus, ClickElsewhereClosesAndIsSpent) {
    click(bar("File"));
    POINT in_client{100, 120};
    click(in_client);
    EXPECT_FALSE(w16::menu_active());
    EXPECT_EQ(popup(), 0);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(count(WM_LBUTTONDOWN), 0u);
    click(in_client);  // with the menu closed, clicks reach the window again
    drain();
    EXPECT_EQ(count(WM_LBUTTONDOWN), 1u);
    // A second click on the open item closes it too.
    click(bar("Edit"));
    click(bar("Edit"));
    EXPECT_FALSE(w16::menu_active());
}

TEST_F(Menus, DisabledWindowOpensNoMenu) {
    EnableWindow(w, FALSE);
    click(bar("File"));
    w16::input_key('F', 'f', w16::kAlt, true);
    w16::input_key(VK_F10, 0, 0, true);
    EXPECT_FALSE(w16::menu_active());
    EnableWindow(w, TRUE);
}

struct KeyCase {
    const char* name;
    std::vector<std::pair<WPARAM, char>> keys;  // 0x100 | c: Alt held; VK_MENU: Alt alone
    int command;                                // 0: none
    size_t keydowns;  // WM_KEYDOWN that reach the window: none while the menu is open
};

const KeyCase kKeyCases[] = {
    {"AltThenEnterOpensAndEnterChooses", {{VK_MENU, 0}, {VK_RETURN, 0}, {VK_RETURN, 0}}, 101, 0},
    {"F10RightDownEnter", {{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, 201, 0},
    {"F10LeftWrapsToHelp", {{VK_F10, 0}, {VK_LEFT, 0}, {VK_RETURN, 0}}, 998, 0},
    {"AltMnemonicThenItemMnemonic", {{0x100 | 'f', 'f'}, {'X', 'x'}}, 102, 0},
    {"DownSkipsTheSeparator", {{0x100 | 'f', 'f'}, {VK_DOWN, 0}, {VK_RETURN, 0}}, 102, 0},
    {"UpWrapsToTheLastItem", {{0x100 | 'f', 'f'}, {VK_UP, 0}, {VK_UP, 0}, {VK_RETURN, 0}}, 101, 0},
    {"RightMovesToTheNextPopup", {{0x100 | 'f', 'f'}, {VK_RIGHT, 0}, {VK_RETURN, 0}}, 201, 0},
    {"EscapeClosesOneLevel", {{0x100 | 'f', 'f'}, {VK_ESCAPE, 0}, {VK_RIGHT, 0}, {VK_RETURN, 0},
                              {VK_DOWN, 0}, {VK_RETURN, 0}}, 202, 0},
    {"EscapeTwiceClosesAll", {{0x100 | 'f', 'f'}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}, {VK_RETURN, 0}}, 0, 1},
    {"AltMnemonicOfABarItem", {{0x100 | 'h', 'h'}}, 998, 0},
    {"BarMnemonicWithoutAlt", {{VK_F10, 0}, {'E', 'e'}, {'H', 'h'}}, 202, 0},
    {"LiteralAmpersandIsNoMnemonic", {{0x100 | 'e', 'e'}, {'A', 'a'}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, 0, 0},
    {"AltAgainCloses", {{VK_F10, 0}, {VK_MENU, 0}, {VK_RETURN, 0}}, 0, 1},
    {"AltWithNoMnemonicIsTheWindows", {{0x100 | 'q', 'q'}}, 0, 0},
    {"AltFirstLetterOfABarItemWithoutMnemonic", {{0x100 | 'v', 'v'}, {VK_RETURN, 0}}, 302, 0},
    {"FirstLetterOfAnItemWithoutMnemonic", {{0x100 | 'v', 'v'}, {'T', 't'}}, 301, 0},
    {"RightPastAnItemWithoutPopupKeepsTheMenusDown",
     {{0x100 | 'f', 'f'}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_RETURN, 0}}, 101, 0},
    {"LeftPastAnItemWithoutPopupKeepsTheMenusDown", {{0x100 | 'f', 'f'}, {VK_LEFT, 0}, {VK_LEFT, 0}, {VK_RETURN, 0}}, 302, 0},
};

TEST_F(Menus, Keyboard) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        got.clear();
        for (auto [k, ch] : c.keys) {
            int mods = k & 0x100 ? w16::kAlt : 0;
            WPARAM vk = k & 0x100 ? WPARAM(std::toupper(ch)) : k;
            if (vk == VK_MENU) mods = w16::kAlt;
            w16::input_key(vk, ch, mods, true);
            w16::input_key(vk, 0, vk == VK_MENU ? 0 : mods, false);
            drain();
        }
        EXPECT_FALSE(w16::menu_active());
        std::vector<WPARAM> want;
        if (c.command) want.push_back(WPARAM(c.command));
        EXPECT_EQ(commands(), want);
        EXPECT_EQ(count(WM_KEYDOWN), c.keydowns);
    }
}

// ---- the script's menu step, in a child of the test (a script ends the process) ----------

void run_script(const std::string& dir, const std::string& text) {
    qt::write_file(dir + "/script.txt", text);
    exit_on_command = true;
    w16::script_load((dir + "/script.txt").c_str());
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    std::_Exit(3);
}

TEST_F(Menus, ScriptMenuStep) {
    GTEST_FLAG_SET(death_test_style, "fast");
    qt::TempDir dir;
    EXPECT_EXIT(run_script(dir.path(), "menu \"Men\" \"File\" \"Exit\"\n"), ::testing::ExitedWithCode(0),
                "command 102 lparam 0");
    EXPECT_EXIT(run_script(dir.path(), "menu \"Menus\" \"Help\"\n"), ::testing::ExitedWithCode(0),
                "command 998 lparam 0");
    EXPECT_EXIT(run_script(dir.path(), "menu \"Menus\" \"Edit\"\nkey Up\nkey Return\n"),
                ::testing::ExitedWithCode(0), "command 202 lparam 0");
    EXPECT_EXIT(run_script(dir.path(), "menu \"Menus\" \"Edit\"\nmenu \"Menus\" \"Edit\" \"&Amp Chips\"\n"),
                ::testing::ExitedWithCode(0), "command 202 lparam 0");
}

TEST_F(Menus, ScriptMenuStepWithUnknownItemsStops) {
    GTEST_FLAG_SET(death_test_style, "fast");
    qt::TempDir dir;
    EXPECT_EXIT(run_script(dir.path(), "# comment\nmenu \"Menus\" \"File\" \"Quit\"\n"),
                ::testing::ExitedWithCode(2), "script.txt:2: no menu item \"Quit\" under \"File\"");
    EXPECT_EXIT(run_script(dir.path(), "menu \"Menus\" \"&File\"\n"), ::testing::ExitedWithCode(2),
                "script.txt:1: no menu item \"&File\" in \"Menus\"");
    EXPECT_EXIT(run_script(dir.path(), "menu \"Menus\" \"\"\n"), ::testing::ExitedWithCode(2),
                "script.txt:1: no menu item");
    EXPECT_EXIT(run_script(dir.path(), "menu \"Menus\"\n"), ::testing::ExitedWithCode(2),
                "script.txt:1: malformed \"menu\" step");
    EXPECT_EXIT(run_script(dir.path(), "menu Menus File\n"), ::testing::ExitedWithCode(2),
                "script.txt:1: malformed \"menu\" step");
}

// ---- the look ---------------------------------------------------------------------------

TEST_F(Menus, OpenMenuLooksLikeWindows31) {
    click(bar("File"));
    HWND p = popup();
    ASSERT_NE(p, 0);
    w16::input_mouse_move(item("Exit").x, item("Exit").y);
    drain();
    w16::Surface s;
    w16::compose_screen(s, 320, 240);
    qt::keep_shot(s, "menu.png");
    constexpr uint32_t kHighlight = 0x000080, kBlack = 0, kWhite = 0xFFFFFF;
    // The bar: white, the open item inverted, the black line under it.
    POINT f = bar("File"), ed = bar("Edit");
    EXPECT_EQ(s.row(36)[f.x - 10], kHighlight);
    EXPECT_EQ(s.row(36)[280], kWhite);
    EXPECT_EQ(s.row(51)[280], kBlack);
    EXPECT_EQ(s.row(51)[f.x], kBlack);
    // "&Edit" unselected: black on white, the E underlined one row under the baseline, the
    // rest of the word not.
    TEXTMETRIC tm;
    w16::font_metrics(&tm);
    int text_x = ed.x - w16::text_width("Edit", 4) / 2, under = 34 + (17 - tm.tmHeight) / 2 + tm.tmAscent + 1;
    int hw = w16::text_width("E", 1);
    for (int x = text_x; x < text_x + w16::text_width("Edit", 4); ++x)
        EXPECT_EQ(s.row(under)[x], x < text_x + hw ? kBlack : kWhite) << x;
    // The pop-up: black frame, white inside, the selected item inverted.
    RECT r;
    GetWindowRect(p, &r);
    EXPECT_EQ(s.row(r.top)[r.left + 5], kBlack);
    EXPECT_EQ(s.row(r.bottom - 1)[r.left + 5], kBlack);
    EXPECT_EQ(s.row(r.top + 5)[r.left], kBlack);
    EXPECT_EQ(s.row(r.top + 3)[r.left + 3], kWhite);
    POINT e = item("Exit");
    EXPECT_EQ(s.row(e.y)[r.left + 3], kHighlight);
    EXPECT_EQ(s.row(e.y)[r.right - 3], kHighlight);
    POINT a = item("About");
    EXPECT_EQ(s.row(a.y)[r.left + 3], kWhite);
    // The separator: a black line across between About and Exit.
    int sep = 0;
    for (int y = a.y; y < e.y; ++y) sep += s.row(y)[r.left + 3] == kBlack;
    EXPECT_EQ(sep, 1);
    click(POINT{200, 150});
}

}  // namespace
