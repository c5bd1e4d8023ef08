// SPDX-License-Identifier: MIT
// The drop-down list combo box: sorting, CB_DIR, CB_SELECTSTRING, the text of the selection,
// and dropping down and choosing by mouse and keyboard.
#include "control_host.h"

#include <sys/stat.h>

namespace {

constexpr int16_t kWidth = 120, kHeight = 120;  // created height: the field and the list

class Combo : public ControlHost {
protected:
    HWND combo(DWORD style = CBS_DROPDOWNLIST | CBS_SORT) {
        HWND c = make("combobox", "file", style | WS_TABSTOP, 10, 10, kWidth, kHeight, 1101);
        notices().clear();
        return c;
    }
    static void add(HWND c, std::initializer_list<const char*> items) {
        for (const char* i : items) SendMessage(c, CB_ADDSTRING, 0, w16::pointer_key(i));
    }
    static std::vector<std::string> entries(HWND c) {
        std::vector<std::string> v;
        LRESULT n = SendMessage(c, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            std::string t(size_t(SendMessage(c, CB_GETLBTEXTLEN, WPARAM(i), 0)), '\0');
            EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, WPARAM(i), w16::pointer_key(t.data())), LRESULT(t.size()));
            v.push_back(t);
        }
        return v;
    }
    static LRESULT cursel(HWND c) { return SendMessage(c, CB_GETCURSEL, 0, 0); }
    // The drop-down list: the visible pop-up right below the combo box, null when closed.
    static HWND dropped_list(HWND c) {
        RECT r, lr;
        GetWindowRect(c, &r);
        for (HWND t : w16::top_windows()) {
            GetWindowRect(t, &lr);
            if (IsWindowVisible(t) && lr.top == r.bottom && lr.left == r.left) return t;
        }
        return 0;
    }
    // The middle of entry i of the open list (shown from its first entry), in the combo
    // box's client coordinates: below the field, past the list's 1-pixel border.
    static POINT entry(HWND c, int i) {
        RECT r;
        GetClientRect(c, &r);
        int ih = w16::listbox_item_height();
        return POINT{20, int16_t(r.bottom + 1 + i * ih + ih / 2)};
    }
};

TEST_F(Combo, SortsOnInsertionWithoutRegardToCase) {
    HWND c = combo();
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, w16::pointer_key("night.qcd")), 0);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, w16::pointer_key("Cols.qcd")), 0);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, w16::pointer_key("beta")), 0);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, w16::pointer_key("Alpha")), 0);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, w16::pointer_key("delta")), 3);
    EXPECT_EQ(entries(c), (std::vector<std::string>{"Alpha", "beta", "Cols.qcd", "delta", "night.qcd"}));
    // CB_INSERTSTRING puts an entry where it is told, sorted or not.
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 1, w16::pointer_key("zz")), 1);
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, WPARAM(-1), w16::pointer_key("aa")), 6);
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 8, w16::pointer_key("x")), CB_ERR);
    EXPECT_EQ(entries(c), (std::vector<std::string>{"Alpha", "zz", "beta", "Cols.qcd", "delta", "night.qcd", "aa"}));

    HWND u = make("combobox", "", CBS_DROPDOWNLIST, 10, 60, kWidth, kHeight, 1102);
    add(u, {"b", "a", "c"});
    EXPECT_EQ(entries(u), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(Combo, IndicesAreBoundsChecked) {
    HWND c = combo();
    add(c, {"a", "b", "c"});
    char buf[8] = "keep";
    for (WPARAM bad : {WPARAM(3), WPARAM(-1), WPARAM(40000)}) {
        EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, bad, w16::pointer_key(buf)), CB_ERR);
        EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, bad, 0), CB_ERR);
        EXPECT_EQ(SendMessage(c, CB_DELETESTRING, bad, 0), CB_ERR);
    }
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);  // the entries left
    EXPECT_EQ(cursel(c), 1);                              // the selection moves with its entry
    EXPECT_EQ(text(c), "c");
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 1, 0), 1);
    EXPECT_EQ(cursel(c), CB_ERR);
    EXPECT_EQ(text(c), "");
    EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, 0), CB_ERR);  // no text
}

TEST_F(Combo, DirListsOrdinaryFilesByPattern) {
    qt::TempDir dir;
    for (const char* f : {"cols.qcd", "NIGHT.QCD", "readme.txt", "qcd", ".hidden.qcd"})
        qt::write_file(dir.file(f), "x");
    ASSERT_EQ(mkdir(dir.file("sub.qcd").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("Proj").c_str(), 0700), 0);
    qt::write_file(dir.file("Proj/tile.qcd"), "x");

    HWND c = combo();
    std::string wanted = dir.path() + "/*.qcd";
    EXPECT_EQ(SendMessage(c, CB_DIR, 0, w16::pointer_key(wanted.c_str())), 1);  // the last one added
    EXPECT_EQ(entries(c), (std::vector<std::string>{"cols.qcd", "NIGHT.QCD"}));

    // Names come in sorted (files, then directories), so the last one added is known.
    struct Case { std::string wanted; WPARAM attrs; std::vector<std::string> names; const char* last; };
    const Case cases[] = {
        {dir.path() + "/*.QCD", 0, {"cols.qcd", "NIGHT.QCD"}, "NIGHT.QCD"},
        {dir.path() + "/n?ght.*", 0, {"NIGHT.QCD"}, "NIGHT.QCD"},
        {dir.path() + "/*.*", 0, {"cols.qcd", "NIGHT.QCD", "qcd", "readme.txt"}, "readme.txt"},
        {dir.path() + "/", 0, {"cols.qcd", "NIGHT.QCD", "qcd", "readme.txt"}, "readme.txt"},
        {dir.path() + "/*.qcd", DDL_DIRECTORY, {"[sub.qcd]", "cols.qcd", "NIGHT.QCD"}, "[sub.qcd]"},
        {dir.path() + "/*.*", DDL_DIRECTORY | DDL_EXCLUSIVE, {"[..]", "[Proj]", "[sub.qcd]"}, "[sub.qcd]"},
        {dir.path() + "/proj/*.qcd", 0, {"tile.qcd"}, "tile.qcd"},  // the directory found without regard to case
        {dir.path() + "/*.bmp", 0, {}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.wanted);
        SendMessage(c, CB_RESETCONTENT, 0, 0);
        LRESULT r = SendMessage(c, CB_DIR, k.attrs, w16::pointer_key(k.wanted.c_str()));
        std::vector<std::string> got = entries(c);
        EXPECT_EQ(got, k.names);
        if (!k.last) {
            EXPECT_EQ(r, CB_ERR);
            continue;
        }
        auto at = std::find(got.begin(), got.end(), k.last);
        ASSERT_NE(at, got.end());
        EXPECT_EQ(r, at - got.begin());
    }
    std::string missing = dir.path() + "/none/*.qcd";
    EXPECT_EQ(SendMessage(c, CB_DIR, 0, w16::pointer_key(missing.c_str())), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_DIR, 0, 0), CB_ERR);
}

TEST_F(Combo, SelectStringFindsTheFirstEntryBeginningWithTheText) {
    HWND c = combo();
    add(c, {"alpha", "Beta", "beta2", "gamma"});
    struct Case { int16_t start; const char* text; LRESULT want; };
    const Case cases[] = {
        {-1, "b", 1},     {1, "b", 2},      {2, "b", 1},   // after the start, wrapping round
        {-1, "BETA2", 2}, {-1, "GAM", 3},   {3, "alp", 0},
        {99, "g", 3},     {-1, "", 0},      {0, "", 1},
        {-1, "x", CB_ERR}, {-1, "alphabet", CB_ERR},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text) + " from " + std::to_string(k.start));
        SendMessage(c, CB_SETCURSEL, 3, 0);
        EXPECT_EQ(SendMessage(c, CB_FINDSTRING, WPARAM(k.start), w16::pointer_key(k.text)), k.want);
        EXPECT_EQ(cursel(c), 3);  // finding leaves the selection alone
        EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(k.start), w16::pointer_key(k.text)), k.want);
        EXPECT_EQ(cursel(c), k.want == CB_ERR ? 3 : k.want);  // no match: the selection stays
    }
}

TEST_F(Combo, TextIsTheSelectedEntry) {
    HWND c = combo();
    EXPECT_EQ(text(c), "");  // the template's text is not an entry
    add(c, {"cols.qcd", "night.qcd"});
    EXPECT_EQ(text(c), "");
    EXPECT_EQ(SendMessage(c, WM_GETTEXTLENGTH, 0, 0), 0);
    SendMessage(c, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(text(c), "night.qcd");
    EXPECT_EQ(SendMessage(c, WM_GETTEXTLENGTH, 0, 0), 9);
    char small[6];
    EXPECT_EQ(SendMessage(c, WM_GETTEXT, sizeof small, w16::pointer_key(small)), 5);
    EXPECT_STREQ(small, "night");
    char buf[32];
    GetWindowText(c, buf, sizeof buf);
    EXPECT_STREQ(buf, "night.qcd");
    EXPECT_EQ(SendMessage(c, WM_SETTEXT, 0, w16::pointer_key("COLS.QCD")), TRUE);
    EXPECT_EQ(cursel(c), 0);
    EXPECT_EQ(SendMessage(c, WM_SETTEXT, 0, w16::pointer_key("other")), CB_ERR);
    EXPECT_EQ(cursel(c), 0);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(text(c), "");
    EXPECT_TRUE(codes(1101).empty());  // changes by the program are not notified
}

TEST_F(Combo, DropsDownOnAClickAndTakesTheEntryClicked) {
    HWND c = combo();
    add(c, {"a.qcd", "b.qcd", "c.qcd"});
    RECT r;
    GetClientRect(c, &r);
    EXPECT_LT(r.bottom, kHeight);  // the window is the field only
    ASSERT_EQ(dropped_list(c), 0);
    click(c, 30, r.bottom / 2);
    HWND list = dropped_list(c);
    ASSERT_NE(list, 0);
    EXPECT_EQ(GetFocus(), c);
    std::vector<WORD> want{CBN_DROPDOWN};
    EXPECT_EQ(codes(1101), want);

    POINT p = entry(c, 1);
    click(c, p.x, p.y);
    EXPECT_EQ(dropped_list(c), 0);
    EXPECT_EQ(cursel(c), 1);
    EXPECT_EQ(text(c), "b.qcd");
    want = {CBN_DROPDOWN, CBN_SELCHANGE};
    EXPECT_EQ(codes(1101), want);

    // A click outside closes the list and changes nothing; so does one on the field.
    notices().clear();
    click(c, 30, r.bottom / 2);
    ASSERT_NE(dropped_list(c), 0);
    click(host, 250, 180);
    EXPECT_EQ(dropped_list(c), 0);
    click(c, 30, r.bottom / 2);
    click(c, 30, r.bottom / 2);
    EXPECT_EQ(dropped_list(c), 0);
    EXPECT_EQ(cursel(c), 1);
    want = {CBN_DROPDOWN, CBN_DROPDOWN};
    EXPECT_EQ(codes(1101), want);
    // The host keeps the activation throughout.
    EXPECT_EQ(w16::active_window(), host);
}

TEST_F(Combo, ALongListScrollsByItsScrollBar) {
    HWND c = combo(CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL);
    for (int i = 0; i < 20; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "e%02d", i);
        SendMessage(c, CB_ADDSTRING, 0, w16::pointer_key(name));
    }
    EXPECT_FALSE(w16::window(c)->style & WS_VSCROLL);  // the bar is the list's, not the field's
    RECT r, lr;
    GetClientRect(c, &r);
    click(c, 30, r.bottom / 2);
    HWND list = dropped_list(c);
    ASSERT_NE(list, 0);
    // The down arrow box is the last 17 pixels of the bar at the list's right.
    GetWindowRect(list, &lr);
    POINT arrow{int16_t(lr.right - 1 - 8), int16_t(lr.bottom - 1 - 8)};
    ScreenToClient(c, &arrow);
    click(c, arrow.x, arrow.y);
    click(c, arrow.x, arrow.y);
    ASSERT_NE(dropped_list(c), 0);  // scrolling keeps the list open
    POINT p = entry(c, 0);
    click(c, p.x, p.y);
    EXPECT_EQ(text(c), "e02");
}

TEST_F(Combo, Keyboard) {
    HWND c = combo();
    add(c, {"a", "b", "c", "d"});
    SetFocus(c);
    drain();
    EXPECT_EQ(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
    key(VK_DOWN);
    EXPECT_EQ(cursel(c), 0);
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_UP);
    EXPECT_EQ(cursel(c), 1);
    key(VK_END);
    EXPECT_EQ(text(c), "d");
    key(VK_DOWN);  // at the end: no change, no notice
    std::vector<WORD> want(5, CBN_SELCHANGE);
    EXPECT_EQ(codes(1101), want);
    EXPECT_EQ(dropped_list(c), 0);

    key(VK_DOWN, w16::kAlt);  // Alt+Down opens
    ASSERT_NE(dropped_list(c), 0);
    EXPECT_EQ(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    key(VK_HOME);
    key(VK_DOWN);
    key(VK_RETURN, 0, '\r');
    EXPECT_EQ(dropped_list(c), 0);
    EXPECT_EQ(text(c), "b");
    key(VK_F4);
    ASSERT_NE(dropped_list(c), 0);
    key(VK_ESCAPE, 0, 27);
    EXPECT_EQ(dropped_list(c), 0);
    EXPECT_EQ(text(c), "b");
    type("D");  // a character selects the next entry beginning with it
    EXPECT_EQ(text(c), "d");
    key(VK_F4);
    SetFocus(host);  // losing the focus closes the list
    drain();
    EXPECT_EQ(dropped_list(c), 0);
}

}  // namespace
