// SPDX-License-Identifier: MIT
// The edit control: typing and editing keys, selection by keys and mouse, the clipboard,
// the limit, EN_CHANGE, the text messages, scrolling and the look.
#include "control_host.h"
#include "gdi/font.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

constexpr int kMargin = 2;  // text starts this far into the client area

class Edit : public ControlHost {
protected:
    HWND edit(const char* initial, int16_t width = 200, int16_t y = 10) {
        HWND e = make("edit", initial, WS_BORDER | WS_TABSTOP, 10, y, width, 24, 201);
        SetFocus(e);
        drain();
        notices().clear();
        return e;
    }
    static std::pair<int, int> sel(HWND e) {
        DWORD s = DWORD(SendMessage(e, EM_GETSEL, 0, 0));
        return {LOWORD(s), HIWORD(s)};
    }
    // Steps, blank-separated: key names (Left, Right, Home, End, Backspace, Delete, with
    // Shift+ or Ctrl+ in front, Ctrl+A/C/X/V) or "'text" to type.
    static void run(const std::string& steps) {
        std::istringstream in(steps);
        std::string s;
        while (in >> s) {
            if (s[0] == '\'') {
                type(s.substr(1));
                continue;
            }
            int mods = 0;
            if (s.rfind("Shift+", 0) == 0) mods = w16::kShift, s.erase(0, 6);
            if (s.rfind("Ctrl+", 0) == 0) mods = w16::kCtrl, s.erase(0, 5);
            if (s == "Left") key(VK_LEFT, mods);
            else if (s == "Right") key(VK_RIGHT, mods);
            else if (s == "Home") key(VK_HOME, mods);
            else if (s == "End") key(VK_END, mods);
            else if (s == "Backspace") key(VK_BACK, mods, 8);
            else if (s == "Delete") key(VK_DELETE, mods);
            else if (s == "Insert") key(VK_INSERT, mods);
            else if (s.size() == 1 && mods == w16::kCtrl) key(WPARAM(s[0]), mods, char(s[0] - 'A' + 1));
            else FAIL() << "step " << s;
        }
    }
};

TEST_F(Edit, KeysEditTheTextAndSelection) {
    struct Case { const char* initial; const char* steps; const char* text; int lo, hi; };
    const Case cases[] = {
        {"", "'hello", "hello", 5, 5},
        {"123", "'5", "5", 1, 1},  // the focus selected everything: typing replaces it
        {"abc", "End Backspace", "ab", 2, 2},
        {"abc", "Home Delete", "bc", 0, 0},
        {"abc", "Home Right 'X", "aXbc", 2, 2},
        {"abc", "End Delete", "abc", 3, 3},
        {"abc", "Home Backspace", "abc", 0, 0},
        {"abcd", "End Shift+Left Shift+Left", "abcd", 2, 4},
        {"abcd", "End Shift+Left Shift+Left Backspace", "ab", 2, 2},
        {"abcd", "End Shift+Left Shift+Left Delete", "ab", 2, 2},
        {"abcd", "Home Right Shift+End 'z", "az", 2, 2},
        {"abcd", "End Left Shift+Home", "abcd", 0, 3},
        {"abcd", "Left", "abcd", 0, 0},   // a selection collapses to its start
        {"abcd", "Right", "abcd", 4, 4},  // or its end
        {"abcd", "Home Shift+Right Shift+Right Shift+Left", "abcd", 0, 1},
        {"ab", "Home Right Right Right Left Left Left Left", "ab", 0, 0},
        {"a b", "End 'Z!", "a bZ!", 5, 5},
        {"abcd", "Home Ctrl+A", "abcd", 0, 4},  // Ctrl+A selects all, typing nothing
        {"abcd", "Home Right Ctrl+A 'x", "x", 1, 1},
        {"", "Ctrl+A", "", 0, 0},
        // Characters of several bytes are edited whole.
        {"", "'Z\xC3\xBC Backspace 'rich", "Zrich", 5, 5},                 // ü, two bytes
        {"", "'a\xE6\x9D\xB1 Backspace", "a", 1, 1},                       // 東, three
        {"", "'a\xF0\x9F\x97\xBB Backspace", "a", 1, 1},                  // 🗻, four
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Home Right Right Delete", "\xC5\x81\xC3\xB3\xC5\xBA", 4, 4},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", "End Left Shift+Left", "\xE6\x9D\xB1\xE4\xBA\xAC", 0, 3},
        {"ab", "End '\xC5\x9B Left Backspace", "a\xC5\x9B", 1, 1},
        {"\xC3\xA9", "End Left Left Right Right Right", "\xC3\xA9", 2, 2},
        {"Z\xC3rich", "Home Right Right Backspace", "Zrich", 1, 1},       // a stray byte is one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.initial) + " / " + c.steps);
        HWND e = edit(c.initial);
        run(c.steps);
        EXPECT_EQ(text(e), c.text);
        EXPECT_EQ(sel(e), std::make_pair(c.lo, c.hi));
        char buf[64];
        GetWindowText(e, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text);  // the text is the window text
        DestroyWindow(e);
    }
}

TEST_F(Edit, TakesACharacterWhenAllItsBytesHaveCome) {
    struct Case { std::vector<BYTE> bytes; const char* text; };
    const Case cases[] = {
        {{0xC3, 0xBC}, "\xC3\xBC"},
        {{0xC3, 'x'}, "x"},                           // cut short: dropped, the next one stays
        {{0xE6, 0x9D, 0xC3, 0xB3}, "\xC3\xB3"},        // a new lead byte starts again
        {{0xBC, 'a', 0x80}, "a"},                     // stray continuation bytes
        {{0xC0, 0xAF, 0xED, 0xA0, 0x80, 0xFF}, ""},   // overlong, surrogate, never a byte
        {{0xF0, 0x9F, 0x97, 0xBB}, "\xF0\x9F\x97\xBB"},
    };
    for (const Case& c : cases) {
        HWND e = edit("");
        for (BYTE b : c.bytes) SendMessage(e, WM_CHAR, b, 0);
        EXPECT_EQ(text(e), c.text) << c.text;
        DestroyWindow(e);
    }
}

TEST_F(Edit, CutsAtCharacterBoundaries) {
    // The limit, in bytes, takes no part of a character.
    HWND e = edit("");
    SendMessage(e, EM_LIMITTEXT, 4, 0);
    type("ab\xE6\x9D\xB1\xE4\xBA\xAC");
    EXPECT_EQ(text(e), "ab");
    SendMessage(e, EM_LIMITTEXT, 8, 0);
    w16::clipboard_put("\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE");
    run("End Ctrl+V");
    EXPECT_EQ(text(e), "ab\xE6\x9D\xB1\xE4\xBA\xAC");
    // Pasted bytes that are no character, and control characters, stay out.
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    w16::clipboard_put("-\xC3+\xF0\x9F\x97\xBB\x01\xBC!");
    run("End Ctrl+V");
    EXPECT_EQ(text(e), "ab\xE6\x9D\xB1\xE4\xBA\xAC-+\xF0\x9F\x97\xBB!");
    DestroyWindow(e);

    // WM_GETTEXT and GetWindowText into a short buffer.
    const struct { const char* text; int room; const char* got; } cuts[] = {
        {"Krak\xC3\xB3w_g\xC3\xB3ry.qcd", 13, "Krak\xC3\xB3w_g\xC3\xB3r"},
        {"Krak\xC3\xB3w_g\xC3\xB3ry.qcd", 11, "Krak\xC3\xB3w_g"},
        {"a\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE", 7, "a\xE6\x9D\xB1"},
        {"\xF0\x9F\x97\xBB!", 4, ""},
    };
    for (const auto& c : cuts) {
        HWND f = edit(c.text);
        char buf[32];
        EXPECT_EQ(SendMessage(f, WM_GETTEXT, WPARAM(c.room), w16::pointer_key(buf)), LRESULT(std::strlen(c.got)));
        EXPECT_STREQ(buf, c.got);
        EXPECT_EQ(GetWindowText(f, buf, int16_t(c.room)), int16_t(std::strlen(c.got)));
        EXPECT_STREQ(buf, c.got);
        DestroyWindow(f);
    }
}

TEST_F(Edit, ClipboardRoundTrip) {
    HWND e = edit("hello world");
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 5));
    run("Ctrl+C End Ctrl+V");
    EXPECT_EQ(text(e), "hello worldhello");
    EXPECT_EQ(w16::clipboard_get(), "hello");

    SendMessage(e, EM_SETSEL, 0, MAKELONG(6, 11));
    run("Ctrl+X");
    EXPECT_EQ(text(e), "hello hello");
    EXPECT_EQ(w16::clipboard_get(), "world");
    run("Home Ctrl+V");
    EXPECT_EQ(text(e), "worldhello hello");

    // The messages, and the other keys of the platform.
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 5));
    SendMessage(e, WM_CUT, 0, 0);
    EXPECT_EQ(text(e), "hello hello");
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 6));
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(text(e), "hello");
    EXPECT_EQ(w16::clipboard_get(), "world");
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(text(e), "worldhello");
    SendMessage(e, EM_SETSEL, 0, MAKELONG(5, -1));
    SendMessage(e, WM_COPY, 0, 0);
    EXPECT_EQ(w16::clipboard_get(), "hello");
    run("Shift+Delete");
    EXPECT_EQ(text(e), "world");
    run("Home Shift+Insert");
    EXPECT_EQ(text(e), "helloworld");

    // Copying nothing leaves the clipboard alone; a pasted line ends at its line break.
    run("End Ctrl+C");
    EXPECT_EQ(w16::clipboard_get(), "hello");
    w16::clipboard_put("one\r\ntwo");
    run("Ctrl+V");
    EXPECT_EQ(text(e), "helloworldone");
}

TEST_F(Edit, TheHostClipboardWhenThereIsOne) {
    static std::string host_text;
    static bool host_has = false;
    static const w16::ClipboardHost hook{
        [](std::string* t) { *t = host_text; return host_has; },
        [](const std::string& t) { host_text = t; host_has = true; }};
    w16::set_clipboard_host(&hook);
    HWND e = edit("abc");
    run("Ctrl+C");
    EXPECT_EQ(host_text, "abc");
    host_text = "xyz";
    run("End Ctrl+V");
    EXPECT_EQ(text(e), "abcxyz");
    w16::set_clipboard_host(nullptr);
}

TEST_F(Edit, LimitStopsTypingAndPasting) {
    HWND e = edit("");
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    type("abcdef");
    EXPECT_EQ(text(e), "abc");
    run("Home Shift+Right");  // replacing a selection stays within the limit
    type("XY");
    EXPECT_EQ(text(e), "Xbc");
    w16::clipboard_put("12345");
    run("Home Shift+Right Ctrl+V");
    EXPECT_EQ(text(e), "1bc");
    // Text set by the program is not held to the limit.
    SendMessage(e, WM_SETTEXT, 0, w16::pointer_key("longer"));
    EXPECT_EQ(text(e), "longer");
}

TEST_F(Edit, ChangeIsNotifiedForEveryChangeOnly) {
    HWND e = edit("ab");
    run("End 'c Left Home Backspace Shift+End");
    std::vector<WORD> want{EN_CHANGE};  // only the typed c changed the text
    EXPECT_EQ(codes(201), want);
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices()[0].control, e);
    notices().clear();
    run("Delete");
    SendMessage(e, WM_SETTEXT, 0, w16::pointer_key("x"));
    want = {EN_CHANGE, EN_CHANGE};
    EXPECT_EQ(codes(201), want);
}

TEST_F(Edit, TextAndSelectionMessages) {
    HWND e = edit("abcdef");
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 6);
    char small[4] = "zzz";
    EXPECT_EQ(SendMessage(e, WM_GETTEXT, sizeof small, w16::pointer_key(small)), 3);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(SendMessage(e, WM_GETTEXT, 0, w16::pointer_key(small)), 0);
    EXPECT_EQ(sel(e), std::make_pair(0, 6));
    SendMessage(e, EM_SETSEL, 0, MAKELONG(4, 2));
    EXPECT_EQ(sel(e), std::make_pair(2, 4));
    type("Z");  // the selection runs 4 -> 2 and is replaced all the same
    EXPECT_EQ(text(e), "abZef");
    SendMessage(e, EM_SETSEL, 0, MAKELONG(1, 999));
    EXPECT_EQ(sel(e), std::make_pair(1, 5));
    SendMessage(e, EM_SETSEL, 0, MAKELONG(WORD(-1), 0));
    EXPECT_EQ(sel(e), std::make_pair(5, 5));
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, DLGC_HASSETSEL);
    // Text changed behind the control's back keeps the selection within it.
    SetWindowText(e, "ab");
    EXPECT_EQ(sel(e), std::make_pair(2, 2));
    type("c");
    EXPECT_EQ(text(e), "abc");
}

TEST_F(Edit, MousePlacesTheCaretAndDragSelects) {
    HWND e = edit("abcdef");
    int x2 = kMargin + w16::text_width("ab", 2), x4 = kMargin + w16::text_width("abcd", 4);
    click(e, x2, 8);
    EXPECT_EQ(sel(e), std::make_pair(2, 2));
    press(e, x4, 8);
    move(e, x2, 8);
    release(e, x2, 8);
    EXPECT_EQ(sel(e), std::make_pair(2, 4));
    click(e, 150, 8);  // right of the text: its end
    EXPECT_EQ(sel(e), std::make_pair(6, 6));

    // A click into an edit field without the focus gives it the focus and places the caret.
    HWND other = edit("xyz", 200, 50);
    click(e, x2, 8);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(sel(e), std::make_pair(2, 2));
    DestroyWindow(other);
}

TEST_F(Edit, ScrollsToKeepTheCaretInView) {
    const std::string t = "0123456789abcdefghij";
    HWND e = edit(t.c_str(), 60);
    RECT c;
    GetClientRect(e, &c);
    int y = (c.bottom - w16::font_height()) / 2;
    auto caret_at = [&](int x) {
        for (int dy = 0; dy < w16::font_height(); ++dy)
            if (pixel(e, x, y + dy) != 0x000000) return false;
        return true;
    };
    run("End");
    // The longest end of the text that fits is shown, with the caret after it.
    size_t first = t.size();
    while (first > 0 && w16::text_width(t.data() + first - 1, int(t.size() - first + 1)) <= c.right - 2 * kMargin) --first;
    ASSERT_GT(first, 0u);
    int x = kMargin + w16::text_width(t.data() + first, int(t.size() - first));
    EXPECT_LT(x, c.right);
    EXPECT_TRUE(caret_at(x));
    run("Home");
    EXPECT_TRUE(caret_at(kMargin));
    // Clicking at the left edge after scrolling lands on the first character shown.
    run("End");
    click(e, 0, 8);
    EXPECT_EQ(sel(e), std::make_pair(int(first), int(first)));
}

TEST_F(Edit, Look) {
    HWND e = edit("ab");
    RECT c;
    GetClientRect(e, &c);
    RECT outer;
    GetWindowRect(e, &outer);
    EXPECT_EQ(c.right, outer.right - outer.left - 2);  // WS_BORDER: one pixel all round
    EXPECT_EQ(pixel(e, -1, -1), 0x000000u);
    EXPECT_EQ(pixel(e, c.right, c.bottom), 0x000000u);
    EXPECT_EQ(pixel(e, 0, 0), 0xFFFFFFu);
    EXPECT_GT(count(e, c, w16::kHighlight), 0);  // the whole text selected, white on dark blue
    SetFocus(host);
    drain();
    EXPECT_EQ(count(e, c, w16::kHighlight), 0);  // without the focus no selection shows
    EXPECT_GT(count(e, c, 0x000000), 0);
    EnableWindow(e, FALSE);
    drain();
    EXPECT_EQ(count(e, c, 0x000000), 0);  // disabled: grey text
    EXPECT_GT(count(e, c, 0x808080), 0);
}

}  // namespace
