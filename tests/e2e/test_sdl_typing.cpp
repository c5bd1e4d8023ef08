// SPDX-License-Identifier: MIT
// Typing on a real X screen (Xvfb with its window manager) through the SDL backend, with the keyboard
// layouts of several countries, xdotool as the person at the keys and the desktop's
// clipboard through xclip. The program under test writes its edit field's bytes to a file.
#include "test_support.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

class Typing : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = qt::XScreen::missing_tools(true, {"setxkbmap", "xmodmap", "xclip"});
        if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
        ASSERT_TRUE(screen_.start(640, 480, true)) << "Xvfb or its window manager did not start";
        program_.pid = qt::spawn_quiet({qt::program_path("fields")},
                                       {screen_.display(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + dir_.file("rt"),
                                        "ASAN_OPTIONS=detect_leaks=0"},
                                       dir_.path());
        wid_ = screen_.find_window("^Fields$");
        ASSERT_FALSE(wid_.empty()) << "the program's window did not appear";
        ASSERT_EQ(screen_.xdotool({"windowactivate", "--sync", wid_}), 0);
    }

    int tool(const std::vector<std::string>& argv, std::string* out = nullptr) {
        return qt::run_program(argv, {screen_.display()}, dir_.path(), out);
    }
    void layout(const std::string& name, const std::string& options = "") {
        std::vector<std::string> argv{qt::find_tool("setxkbmap"), "-layout", name};
        if (!options.empty()) argv.insert(argv.end(), {"-option", "", "-option", options});
        ASSERT_EQ(tool(argv), 0) << name;
    }
    // Puts `keysyms` on a key that the layout leaves without any.
    void spare_key(const std::string& keysyms) {
        std::string keymap;
        ASSERT_EQ(tool({qt::find_tool("xmodmap"), "-pke"}, &keymap), 0);
        int spare = 0;
        for (size_t at = keymap.find("keycode"); at != std::string::npos && !spare; at = keymap.find("keycode", at + 1)) {
            const std::string line = keymap.substr(at, keymap.find('\n', at) - at);
            if (line.find_first_not_of(' ', line.find('=') + 1) == std::string::npos) spare = std::atoi(line.c_str() + 7);
        }
        ASSERT_GT(spare, 0) << keymap;
        ASSERT_EQ(tool({qt::find_tool("xmodmap"), "-e", "keycode " + std::to_string(spare) + " = " + keysyms}), 0);
    }
    // What the field holds once it holds `want`, or what it held last.
    std::string field(const std::string& want) {
        qt::wait_until([&] { return qt::read_file(dir_.file("fields.txt")) == want; });
        return qt::read_file(dir_.file("fields.txt"));
    }
    // Empties the field, once a character typed shows that the program takes keys (right
    // after a change of layout a busy host may lose the first one).
    void clear() {
        std::string got;
        for (int i = 0; i < 5 && got != "q"; ++i) {
            screen_.xdotool({"key", "End", "shift+Home", "Delete", "q"});
            got = field("q");
        }
        ASSERT_EQ(got, "q");
        screen_.xdotool({"key", "BackSpace"});
        ASSERT_EQ(field(""), "");
    }

    qt::TempDir dir_;
    qt::XScreen screen_;
    qt::Child program_;
    std::string wid_;
};

TEST_F(Typing, EveryLayoutTypesTheCharactersOnItsKeys) {
    // "us" has no key for ü: it gets a spare key of its own first, as a user's own keymap would
    // give it (xdotool would bind one just for the keystroke and take it away again, which
    // races the program's reading of the keymap).
    const struct { const char* layout; const char* text; const char* extra_key = nullptr; } cases[] = {
        {"us", "zy/-_:.~Z\xC3\xBCrich", "udiaeresis Udiaeresis"},  // Zürich
        {"de", "zy/-_:.\\@Z\xC3\xBCrich/Stra\xC3\x9F" "e"},       // '/' is Shift+7, '@' AltGr+Q
        {"fr", "zy/-_:.\xC3\xA0o\xC3\xB9"},                     // à and ù are keys of their own
        {"pl", "Krak\xC3\xB3w/\xC5\x82\xC3\xB3" "d\xC5\xBA:"},  // ó and ł with AltGr
    };
    for (const auto& c : cases) {
        layout(c.layout);
        if (c.extra_key) spare_key(c.extra_key);
        clear();
        screen_.xdotool({"type", "--delay", "30", c.text});
        EXPECT_EQ(field(c.text), c.text) << c.layout;
    }
}

TEST_F(Typing, DeadKeysComposeAndTheKeypadGiveTheirCharacters) {
    const struct { const char* layout; const char* options; std::vector<std::string> keys; const char* text; } cases[] = {
        {"de", "", {"dead_acute", "e", "dead_circumflex", "o"}, "\xC3\xA9\xC3\xB4"},
        {"us", "compose:rctrl", {"Multi_key", "o", "slash", "Multi_key", "quotedbl", "u"}, "\xC3\xB8\xC3\xBC"},
        {"us", "", {"KP_1", "KP_2", "KP_Decimal", "KP_Add"}, "12.+"},
        // Num Lock off (the case before turned it on): the keys under the digits
        {"us", "", {"Num_Lock", "a", "b", "KP_Home", "x", "KP_End", "KP_Left", "y"}, "xayb"},
        {"pl", "", {"ISO_Level3_Shift+l", "BackSpace", "ISO_Level3_Shift+z"}, "\xC5\xBC"},  // ł, then ż
    };
    for (const auto& c : cases) {
        layout(c.layout, c.options);
        clear();
        std::vector<std::string> argv{"key", "--delay", "30"};
        argv.insert(argv.end(), c.keys.begin(), c.keys.end());
        screen_.xdotool(argv);
        EXPECT_EQ(field(c.text), c.text) << c.layout << " " << c.keys[0];
    }
}

TEST_F(Typing, CutCopyAndPasteGoThroughTheDesktopClipboard) {
    layout("us");
    const std::string text = "S\xC3\xA3o Paulo/\xE6\x9D\xB1\xE4\xBA\xAC";  // São Paulo/東京
    qt::write_file(dir_.file("clip.txt"), text);
    // What the desktop's clipboard holds, once it holds `want` (xclip serves it from a
    // process of its own, which takes the clipboard a moment after it starts).
    auto desktop = [&](const std::string& want) {
        std::string out;
        for (int i = 0; i < 100 && out != want; ++i) {
            out.clear();
            tool({qt::find_tool("xclip"), "-selection", "clipboard", "-o"}, &out);
        }
        return out;
    };
    ASSERT_EQ(tool({qt::find_tool("xclip"), "-selection", "clipboard", "-i", dir_.file("clip.txt")}), 0);
    ASSERT_EQ(desktop(text), text);
    clear();
    screen_.xdotool({"key", "ctrl+v"});
    ASSERT_EQ(field(text), text);

    // The last two characters, selected and cut, reach the desktop whole.
    screen_.xdotool({"key", "End", "shift+Left", "shift+Left", "ctrl+x"});
    EXPECT_EQ(field("S\xC3\xA3o Paulo/"), "S\xC3\xA3o Paulo/");
    EXPECT_EQ(desktop("\xE6\x9D\xB1\xE4\xBA\xAC"), "\xE6\x9D\xB1\xE4\xBA\xAC");
}

TEST_F(Typing, AltAloneAndAltShortcutsReachTheMenuBar) {
    layout("de");
    clear();
    screen_.xdotool({"type", "abc"});
    ASSERT_EQ(field("abc"), "abc");
    // Alt alone selects "Field"; Return opens it and picks its first item, "Clear".
    screen_.xdotool({"key", "--delay", "50", "Alt_L", "Return", "Return"});
    EXPECT_EQ(field(""), "");
    // Alt+F opens it by its mnemonic and C picks "Clear"; neither is typed into the field.
    screen_.xdotool({"type", "xyz"});
    ASSERT_EQ(field("xyz"), "xyz");
    screen_.xdotool({"key", "--delay", "50", "alt+f", "Escape", "Escape", "y"});
    EXPECT_EQ(field("xyzy"), "xyzy");
    screen_.xdotool({"key", "--delay", "50", "alt+f", "c"});
    EXPECT_EQ(field(""), "");
}

}  // namespace
