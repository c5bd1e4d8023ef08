// SPDX-License-Identifier: MIT
// The list box: selection by mouse and keys, notifications, the scroll bar, the messages.
#include "control_host.h"

namespace {

constexpr int kRows = 5;

class List : public ControlHost {
protected:
    // A list box kRows entries high, with `n` entries "e00", "e01", ...
    HWND list(int n, DWORD style = DWORD(LBS_NOTIFY) | WS_VSCROLL) {
        int16_t h = int16_t(kRows * w16::listbox_item_height() + 2);
        HWND l = make("listbox", "", WS_BORDER | style, 10, 10, 120, h, 300);
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "e%02d", i);
            SendMessage(l, LB_ADDSTRING, 0, w16::pointer_key(name));
        }
        drain();
        notices().clear();
        return l;
    }
    static LRESULT cursel(HWND l) { return SendMessage(l, LB_GETCURSEL, 0, 0); }
    static int row_y(int row) { return row * w16::listbox_item_height() + w16::listbox_item_height() / 2; }
};

TEST_F(List, ClickSelectsAndNotifies) {
    HWND l = list(10);
    click(l, 20, row_y(2));
    EXPECT_EQ(cursel(l), 2);
    std::vector<WORD> want{LBN_SELCHANGE};
    EXPECT_EQ(codes(300), want);
    EXPECT_EQ(GetFocus(), l);
    click(l, 20, row_y(2));  // the same entry again at once: a double click
    want = {LBN_SELCHANGE, LBN_DBLCLK};
    EXPECT_EQ(codes(300), want);
    click(l, 20, row_y(3));
    click(l, 20, row_y(4));  // two clicks on different entries are not
    want = {LBN_SELCHANGE, LBN_DBLCLK, LBN_SELCHANGE, LBN_SELCHANGE};
    EXPECT_EQ(codes(300), want);
    // Dragging moves the selection with the pointer.
    press(l, 20, row_y(0));
    move(l, 20, row_y(1));
    release(l, 20, row_y(1));
    EXPECT_EQ(cursel(l), 1);
    // Without LBS_NOTIFY nothing is told.
    HWND quiet = make("listbox", "", WS_BORDER, 150, 10, 100, 100, 301);
    SendMessage(quiet, LB_ADDSTRING, 0, w16::pointer_key("x"));
    click(quiet, 20, row_y(0));
    click(quiet, 20, row_y(0));
    EXPECT_EQ(cursel(quiet), 0);
    EXPECT_TRUE(codes(301).empty());
    // A click below the last entry selects nothing.
    click(quiet, 20, row_y(3));
    EXPECT_EQ(cursel(quiet), 0);
}

TEST_F(List, KeysMoveTheSelection) {
    struct Case { int from; WPARAM vk; int to; };
    const Case cases[] = {
        {-1, VK_DOWN, 0}, {0, VK_DOWN, 1}, {9, VK_DOWN, 9}, {3, VK_UP, 2}, {0, VK_UP, 0},
        {-1, VK_UP, 0},   {4, VK_HOME, 0}, {4, VK_END, 9},  {0, VK_NEXT, 4}, {8, VK_NEXT, 9},
        {9, VK_PRIOR, 5}, {2, VK_PRIOR, 0},
    };
    HWND l = list(10);
    SetFocus(l);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.vk));
        SendMessage(l, LB_SETCURSEL, WPARAM(c.from), 0);
        notices().clear();
        key(c.vk);
        EXPECT_EQ(cursel(l), c.to == -1 ? LB_ERR : c.to);
        EXPECT_EQ(codes(300).size(), c.to != c.from ? 1u : 0u);
        // The selection is in view: the first entry shown is within a page of it.
        int top = w16::window(l)->vscroll.pos;
        EXPECT_LE(top, c.to);
        EXPECT_GT(top + kRows, c.to);
    }
    SendMessage(l, LB_SETCURSEL, 0, 0);
    type("e");  // a character: the next entry beginning with it
    EXPECT_EQ(cursel(l), 1);
}

TEST_F(List, TypedCharactersFindEntriesAndDirectories) {
    HWND l = make("listbox", "", DWORD(WS_BORDER) | LBS_SORT, 10, 10, 120, 100, 302);
    for (const char* e : {"[..]", "[Krak\xC3\xB3w]", "[Z\xC3\xBCrich]", "krak\xC3\xB3w.qpj", "\xC5\x81\xC3\xB3" "d\xC5\xBA.qcd",
                          "\xC5\x82\xC4\x85ka.qcd", "zebra", "\xC3\x89tude"})
        SendMessage(l, LB_ADDSTRING, 0, w16::pointer_key(e));
    SetFocus(l);
    const struct { const char* typed; const char* selected; } steps[] = {
        {"k", "[Krak\xC3\xB3w]"}, {"K", "krak\xC3\xB3w.qpj"}, {"k", "[Krak\xC3\xB3w]"},
        {"\xC5\x82", "\xC5\x81\xC3\xB3" "d\xC5\xBA.qcd"}, {"\xC5\x81", "\xC5\x82\xC4\x85ka.qcd"},
        {"z", "[Z\xC3\xBCrich]"}, {"z", "zebra"}, {"\xC3\xA9", "\xC3\x89tude"}, {"[", "[..]"},
        {"q", "[..]"},  // nothing begins with it: the selection stays
    };
    for (const auto& st : steps) {
        type(st.typed);
        char buf[64] = "";
        SendMessage(l, LB_GETTEXT, WPARAM(SendMessage(l, LB_GETCURSEL, 0, 0)), w16::pointer_key(buf));
        EXPECT_STREQ(buf, st.selected) << st.typed;
    }
}

TEST_F(List, TheFocusIsMarkedWithNothingSelected) {
    // The dotted focus mark inverts every other pixel of the row's outline, the corner first.
    for (int entries : {3, 0}) {
        HWND l = list(entries);
        int ih = w16::listbox_item_height();
        EXPECT_EQ(cursel(l), LB_ERR);
        EXPECT_EQ(pixel(l, 0, 0), 0xFFFFFFu) << entries;
        SetFocus(l);
        drain();
        EXPECT_EQ(pixel(l, 0, 0), 0x000000u) << entries;
        EXPECT_EQ(pixel(l, 1, 0), 0xFFFFFFu) << entries;
        EXPECT_EQ(pixel(l, 0, ih - 1), ih % 2 ? 0x000000u : 0xFFFFFFu) << entries;
        EXPECT_EQ(pixel(l, 0, ih + 1), 0xFFFFFFu) << entries;  // one row only
        SetFocus(host);
        drain();
        EXPECT_EQ(pixel(l, 0, 0), 0xFFFFFFu) << entries;
        DestroyWindow(l);
    }
}

TEST_F(List, ScrollBarOnlyWhenEntriesDoNotFit) {
    HWND l = list(3);
    w16::Window* w = w16::window(l);
    EXPECT_FALSE(w->style & WS_VSCROLL);
    for (int i = 0; i < 7; ++i) SendMessage(l, LB_ADDSTRING, 0, w16::pointer_key("more"));
    EXPECT_TRUE(w->style & WS_VSCROLL);
    EXPECT_EQ(w->vscroll.min, 0);
    EXPECT_EQ(w->vscroll.max, 10 - kRows);

    struct Case { WPARAM code; int16_t pos; int top; };
    const Case cases[] = {
        {SB_LINEDOWN, 0, 1}, {SB_LINEDOWN, 0, 2}, {SB_LINEUP, 0, 1}, {SB_PAGEDOWN, 0, 5},
        {SB_PAGEUP, 0, 0},   {SB_BOTTOM, 0, 5},   {SB_TOP, 0, 0},    {SB_THUMBPOSITION, 3, 3},
        {SB_THUMBTRACK, 40, 5}, {SB_LINEUP, 0, 4},
    };
    for (const Case& c : cases) {
        SendMessage(l, WM_VSCROLL, c.code, MAKELONG(WORD(c.pos), l));
        EXPECT_EQ(w->vscroll.pos, c.top) << c.code;
    }
    click(l, 20, row_y(0));  // the first row shown is entry 4
    EXPECT_EQ(cursel(l), 4);
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(w->style & WS_VSCROLL);
    EXPECT_EQ(cursel(l), LB_ERR);
}

TEST_F(List, Messages) {
    HWND l = list(0, LBS_SORT | LBS_NOTIFY);
    for (const char* s : {"b", "C", "a", "c"}) SendMessage(l, LB_ADDSTRING, 0, w16::pointer_key(s));
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 4);
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) {
        char buf[8];
        EXPECT_EQ(SendMessage(l, LB_GETTEXT, WPARAM(i), w16::pointer_key(buf)), 1);
        got.push_back(buf);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "C", "c"}));
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, WPARAM(-1), w16::pointer_key("c")), 2);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 2, w16::pointer_key("c")), 3);
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, WPARAM(-1), w16::pointer_key("B")), 1);
    EXPECT_EQ(cursel(l), 1);
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, WPARAM(-1), w16::pointer_key("z")), LB_ERR);
    EXPECT_EQ(cursel(l), 1);
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 0, w16::pointer_key("first")), 0);
    EXPECT_EQ(cursel(l), 2);  // the selected entry moved down
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 0, 0), 5);
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(cursel(l), LB_ERR);
    EXPECT_TRUE(codes(300).empty());  // the program's changes are not notified

    qt::TempDir dir;
    qt::write_file(dir.file("one.qcd"), "");
    qt::write_file(dir.file("two.txt"), "");
    std::string wanted = dir.path() + "/*.QCD";
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(l, LB_DIR, 0, w16::pointer_key(wanted.c_str())), 0);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 1);
}

TEST_F(List, Look) {
    HWND l = list(3);
    SendMessage(l, LB_SETCURSEL, 1, 0);
    drain();
    int ih = w16::listbox_item_height();
    RECT c;
    GetClientRect(l, &c);
    EXPECT_EQ(pixel(l, -1, 0), 0x000000u);  // WS_BORDER
    EXPECT_EQ(count(l, RECT{0, 0, c.right, int16_t(ih)}, w16::kHighlight), 0);
    RECT row1{0, int16_t(ih), c.right, int16_t(2 * ih)};
    EXPECT_GT(count(l, row1, w16::kHighlight), (c.right * ih) / 2);  // the selected row: dark blue
    EXPECT_GT(count(l, row1, 0xFFFFFF), 0);                          // with white text
    EXPECT_EQ(count(l, RECT{0, int16_t(3 * ih), c.right, c.bottom}, 0xFFFFFF), c.right * (c.bottom - 3 * ih));
}

}  // namespace
