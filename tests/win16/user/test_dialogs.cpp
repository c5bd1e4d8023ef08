// SPDX-License-Identifier: MIT
// Modal dialogs from templates: placement in dialog units, the owner, WM_INITDIALOG and the
// focus, the dialog manager's keys, the item calls, messages for other windows meanwhile.
#include "dialog_driver.h"
#include "test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// A field of the test's own: takes the focus like an edit field would; "greedy" keeps every
// key for itself.
LRESULT field_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETDLGCODE) return DLGC_WANTCHARS;
    return DefWindowProc(w, msg, wp, lp);
}
std::vector<WPARAM> greedy_keys;
LRESULT greedy_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (msg == WM_KEYDOWN) greedy_keys.push_back(wp);
    return DefWindowProc(w, msg, wp, lp);
}

const w16::Resources resources{
    .menus = {},
    .dialogs =
        {{"WORLD_SIZE",
          {"World Size", kDialog, 18, 18, 135, 57,
           {{"static", 201, "3", 100, 6, 28, 12, kChild | WS_BORDER | WS_TABSTOP},
            {"button", IDOK, "OK", 65, 39, 28, 14, kButton},
            {"button", IDCANCEL, "Cancel", 101, 39, 28, 14, kButton},
            {"static", -1, "Number Tiles Wide (1-99):", 5, 8, 88, 8, kChild | WS_GROUP | SS_LEFT}}}},
         {"TABS",
          {"Tabs", kDialog, 10, 10, 150, 60,
           {{"button", 10, "A", 5, 5, 20, 14, kButton},
            {"static", 11, "label", 30, 5, 20, 8, kChild},
            {"button", 12, "C", 55, 5, 20, 14, kChild | BS_PUSHBUTTON},
            {"button", 13, "D", 80, 5, 20, 14, kButton | WS_DISABLED},
            {"button", 14, "E", 105, 5, 20, 14, kButton},
            {"button", IDOK, "OK", 5, 30, 30, 14, kButton},
            {"button", IDCANCEL, "Cancel", 40, 30, 30, 14, kButton}}}},
         {"ENTER",
          {"Enter", kDialog, 10, 10, 150, 60,
           {{"field", 30, "", 5, 5, 40, 12, kChild | WS_TABSTOP},
            {"greedy", 31, "", 50, 5, 40, 12, kChild | WS_TABSTOP},
            {"button", IDOK, "OK", 5, 30, 30, 14, kButton},
            {"button", 40, "Def", 40, 30, 30, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {"button", IDCANCEL, "Cancel", 75, 30, 30, 14, kButton}}}},
         {"PLAIN",
          {"Plain", kDialog, 10, 10, 150, 60,
           {{"field", 30, "", 5, 5, 40, 12, kChild | WS_TABSTOP},
            {"button", IDOK, "OK", 5, 30, 30, 14, kButton},
            {"button", IDCANCEL, "Cancel", 40, 30, 30, 14, kButton}}}},
         {"NOSUCHCLASS",
          {"Broken", kDialog, 10, 10, 100, 40, {{"nosuchclass", 5, "", 5, 5, 20, 10, kChild}}}}},
    .bitmaps = {},
    .icons = {},
};

struct Command {
    WPARAM id;
    LPARAM lp;
};
std::vector<Command> commands;
std::vector<std::pair<UINT, HWND>> inits;  // WM_INITDIALOG: wParam, the focus right after
BOOL init_answer = TRUE;
bool end_on_command = true;
UINT registered = 0;
qt::Events dialog_saw;

// Records commands and ends the dialog with 100 + the id (when asked to).
BOOL recording_proc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    dialog_saw.push_back(qt::Event{d, msg, wp, lp});
    switch (msg) {
    case WM_INITDIALOG:
        inits.push_back({wp, GetFocus()});
        return init_answer;
    case WM_COMMAND:
        commands.push_back(Command{wp, lp});
        if (end_on_command) EndDialog(d, int16_t(100 + wp));
        return TRUE;
    default:
        return FALSE;
    }
}

qt::Events owner_saw;
LRESULT owner_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    owner_saw.push_back(qt::Event{w, msg, wp, lp});
    return DefWindowProc(w, msg, wp, lp);
}

class Dialogs : public qt::HeadlessTest {
protected:
    void SetUp() override {
        static w16::Program p{"test_dialogs", &resources, {}};
        start(p);
        HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
        ASSERT_TRUE(qt::register_class(inst, "Owner", owner_proc, white));
        ASSERT_TRUE(qt::register_class(inst, "field", field_proc, white));
        ASSERT_TRUE(qt::register_class(inst, "greedy", greedy_proc, white));
        owner = CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW, 50, 40, 400, 300, 0, 0, inst, nullptr);
        ShowWindow(owner, SW_SHOWNORMAL);
        commands.clear();
        inits.clear();
        owner_saw.clear();
        dialog_saw.clear();
        greedy_keys.clear();
        init_answer = TRUE;
        end_on_command = true;
    }
    void TearDown() override { DestroyWindow(owner); }

    int16_t run(const char* name, std::vector<std::function<void()>> steps) {
        dd::will_run(std::move(steps));
        return DialogBox(inst, name, owner, recording_proc);
    }

    HWND owner = 0;
};

RECT screen_rect(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
}

TEST_F(Dialogs, TemplateIsLaidOutInDialogUnitsOfTheSystemFont) {
    TEXTMETRIC tm;
    HDC dc = GetDC(0);
    GetTextMetrics(dc, &tm);
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int alphabet = LOWORD(GetTextExtent(dc, letters, 52));
    ReleaseDC(0, dc);
    ASSERT_EQ(tm.tmHeight, 15);
    // x units are a quarter of the letters' mean width, y units 15/8 pixel, rounded to the
    // nearest pixel.
    auto ux = [&](int u) { return (u * alphabet + 104) / 208; };
    auto uy = [&](int u) { return (u * 15 + 4) / 8; };
    POINT owner_origin{0, 0};
    ClientToScreen(owner, &owner_origin);
    HWND dlg = 0;
    char caption[32] = "";
    RECT client{}, outer{}, ok{}, label{};
    char cls[2][16] = {};
    BOOL owner_enabled = TRUE;
    int16_t r = run("world_size", {[&] {
                        dlg = dd::dialog();
                        GetWindowText(dlg, caption, sizeof caption);
                        GetClientRect(dlg, &client);
                        outer = screen_rect(dlg);
                        ok = screen_rect(GetDlgItem(dlg, IDOK));
                        label = screen_rect(GetDlgItem(dlg, -1));
                        snprintf(cls[0], sizeof cls[0], "%s", w16::window_class_name(GetDlgItem(dlg, IDOK)).c_str());
                        snprintf(cls[1], sizeof cls[1], "%s", w16::window_class_name(GetDlgItem(dlg, -1)).c_str());
                        owner_enabled = IsWindowEnabled(owner);
                        EXPECT_EQ(w16::window(dlg)->owner, owner);
                        EndDialog(dlg, 7);
                    }});
    EXPECT_EQ(r, 7);
    EXPECT_STREQ(caption, "World Size");
    EXPECT_EQ(client.right, ux(135));
    EXPECT_EQ(client.bottom, uy(57));
    // The client area at (18, 18) units from the owner's; a modal frame of 4 and a caption
    // of 20.
    int cx = owner_origin.x + ux(18), cy = owner_origin.y + uy(18);
    EXPECT_EQ(outer.left, cx - 4);
    EXPECT_EQ(outer.top, cy - 24);
    EXPECT_EQ(outer.right, cx + ux(135) + 4);
    EXPECT_EQ(outer.bottom, cy + uy(57) + 4);
    EXPECT_EQ(ok.left - cx, ux(65));
    EXPECT_EQ(ok.top - cy, uy(39));
    EXPECT_EQ(ok.right - ok.left, ux(28));
    EXPECT_EQ(ok.bottom - ok.top, uy(14));
    EXPECT_EQ(label.left - cx, ux(5));
    EXPECT_EQ(label.top - cy, uy(8));
    EXPECT_EQ(label.right - label.left, ux(88));
    // The longest label of the templates fits its control.
    HDC screen = GetDC(0);
    EXPECT_LE(LOWORD(GetTextExtent(screen, "Number Tiles Wide (1-99):", 25)), ux(88));
    ReleaseDC(0, screen);
    EXPECT_STREQ(cls[0], "button");
    EXPECT_STREQ(cls[1], "static");
    EXPECT_FALSE(owner_enabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(Dialogs, BadTemplateOwnerOrProcedureGiveMinusOne) {
    HWND stale = CreateWindow("Owner", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, inst, nullptr);
    DestroyWindow(stale);
    EXPECT_EQ(DialogBox(inst, "NO_SUCH_DIALOG", owner, recording_proc), -1);
    EXPECT_EQ(DialogBox(inst, nullptr, owner, recording_proc), -1);
    EXPECT_EQ(DialogBox(inst, "WORLD_SIZE", stale, recording_proc), -1);
    EXPECT_EQ(DialogBox(inst, "WORLD_SIZE", owner, nullptr), -1);
    EXPECT_EQ(DialogBox(inst, "NOSUCHCLASS", owner, recording_proc), -1);  // a control it cannot make
    EXPECT_TRUE(inits.empty());
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(MakeProcInstance(recording_proc, inst), recording_proc);
}

TEST_F(Dialogs, InitDialogNamesTheFirstTabStopAndTrueGivesItTheFocus) {
    struct Case {
        const char* name;
        BOOL answer;
        int16_t first_id;
    };
    for (Case c : {Case{"TABS", TRUE, 10}, Case{"TABS", FALSE, 10}, Case{"WORLD_SIZE", TRUE, 201}}) {
        SCOPED_TRACE(c.name);
        inits.clear();
        init_answer = c.answer;
        HWND first = 0, focus = 0;
        run(c.name, {[&] {
                first = GetDlgItem(dd::dialog(), c.first_id);
                focus = GetFocus();
            }});
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0].first, first);
        if (c.answer) EXPECT_EQ(focus, first);
        else EXPECT_NE(focus, first);
    }
}

TEST_F(Dialogs, TabAndShiftTabWalkTheTabStopsAndWrap) {
    // A, then E (the static, C without a tab stop and the disabled D are passed by), OK,
    // Cancel, A again; Shift+Tab back from A to Cancel.
    std::vector<int16_t> seen;
    auto note = [&] { seen.push_back(int16_t(w16::window(GetFocus())->id)); };
    auto tab = [] { dd::key(VK_TAB, '\t'); };
    auto back = [] { dd::key(VK_TAB, '\t', w16::kShift); };
    run("TABS", {note, tab, note, tab, note, tab, note, tab, note, back, note, back, note});
    EXPECT_EQ(seen, (std::vector<int16_t>{10, 14, IDOK, IDCANCEL, 10, IDCANCEL, IDOK}));
    EXPECT_TRUE(commands.empty());
}

TEST_F(Dialogs, EnterEscapeAndCloseGiveCommands) {
    struct Case {
        const char* dialog;
        int16_t focus;  // control given the focus first
        WPARAM key;
        WPARAM want;  // the command id, 0 for none
    };
    const Case cases[] = {
        {"ENTER", 30, VK_RETURN, 40},       // the BS_DEFPUSHBUTTON
        {"ENTER", IDCANCEL, VK_RETURN, IDCANCEL},  // a focused push button is the default
        {"PLAIN", 30, VK_RETURN, IDOK},     // no default button: IDOK
        {"ENTER", 30, VK_ESCAPE, IDCANCEL},
        {"ENTER", 31, VK_RETURN, 0},        // the control keeps Enter for itself
        {"ENTER", 31, VK_ESCAPE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dialog << " focus " << c.focus << " key " << c.key);
        commands.clear();
        greedy_keys.clear();
        HWND want_ctl = 0;
        run(c.dialog, {[&] {
                           HWND dlg = dd::dialog();
                           want_ctl = GetDlgItem(dlg, int16_t(c.want));
                           SetFocus(GetDlgItem(dlg, c.focus));
                       },
                       [&] { dd::key(c.key, c.key == VK_RETURN ? '\r' : 27); }});
        if (c.want) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].id, c.want);
            EXPECT_EQ(commands[0].lp, MAKELONG(want_ctl, BN_CLICKED));
        } else {
            EXPECT_TRUE(commands.empty());
            EXPECT_EQ(greedy_keys, std::vector<WPARAM>{c.key});
        }
    }
    // The close box: WM_CLOSE becomes IDCANCEL for the procedure.
    commands.clear();
    EXPECT_EQ(run("PLAIN", {[] { SendMessage(dd::dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); }}), 100 + IDCANCEL);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, WPARAM(IDCANCEL));
}

TEST_F(Dialogs, UnansweredCancelKeepsTheDialogOpen) {
    end_on_command = false;
    bool open_after = false;
    int16_t r = run("PLAIN", {[] { dd::key(VK_ESCAPE, 27); }, [] { SendMessage(dd::dialog(), WM_CLOSE, 0, 0); },
                              [&] { open_after = w16::is_dialog(dd::dialog()); }});
    EXPECT_TRUE(open_after);
    EXPECT_EQ(r, dd::kUnfinished);
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(Dialogs, ClickingAPushButtonGivesItsCommand) {
    HWND dlg = 0, ok = 0;
    RECT r{};
    int16_t result = run("TABS", {[&] {
                                      dlg = dd::dialog();
                                      ok = GetDlgItem(dlg, IDOK);
                                      GetClientRect(ok, &r);
                                      dd::press(ok, 5, 5);
                                  },
                                  [&] { dd::release(ok, r.right + 20, 5); },  // let go outside: nothing
                                  [&] { EXPECT_TRUE(commands.empty()); },
                                  [&] { dd::click(ok, r.right / 2, r.bottom / 2); }});
    EXPECT_EQ(result, 100 + IDOK);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, WPARAM(IDOK));
    EXPECT_EQ(commands[0].lp, MAKELONG(ok, BN_CLICKED));
}

TEST_F(Dialogs, ItemIntegers) {
    struct Case {
        const char* text;
        BOOL is_signed;
        BOOL ok;
        UINT value;
    };
    const Case cases[] = {
        {"", FALSE, FALSE, 0},       {"abc", FALSE, FALSE, 0},     {"12a", FALSE, FALSE, 0},
        {"-5", FALSE, FALSE, 0},     {"-5", TRUE, TRUE, 0xFFFB},   {"65535", FALSE, TRUE, 65535},
        {"65536", FALSE, FALSE, 0},  {"32767", TRUE, TRUE, 32767}, {"32768", TRUE, FALSE, 0},
        {"-32768", TRUE, TRUE, 0x8000}, {"-32769", TRUE, FALSE, 0}, {" 12 ", FALSE, TRUE, 12},
        {"\t7", TRUE, TRUE, 7},      {"+5", FALSE, FALSE, 0},      {"1 2", FALSE, FALSE, 0},
        {"-", TRUE, FALSE, 0},       {" ", FALSE, FALSE, 0},       {"99999999999", FALSE, FALSE, 0},
    };
    run("WORLD_SIZE", {[&] {
            HWND dlg = dd::dialog();
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << '"' << c.text << "\" signed " << c.is_signed);
                SetDlgItemText(dlg, 201, c.text);
                BOOL ok = 2;
                EXPECT_EQ(GetDlgItemInt(dlg, 201, &ok, c.is_signed), c.value);
                EXPECT_EQ(ok, c.ok);
            }
            char text[16];
            SetDlgItemInt(dlg, 201, 65535, FALSE);
            GetDlgItemText(dlg, 201, text, sizeof text);
            EXPECT_STREQ(text, "65535");
            SetDlgItemInt(dlg, 201, UINT(-5), TRUE);
            GetDlgItemText(dlg, 201, text, sizeof text);
            EXPECT_STREQ(text, "-5");
            BOOL ok = 2;
            EXPECT_EQ(GetDlgItemInt(dlg, 999, &ok, FALSE), 0u);  // no such item
            EXPECT_EQ(ok, FALSE);
        }});
}

TEST_F(Dialogs, ItemTextsAndIds) {
    run("WORLD_SIZE", {[&] {
            HWND dlg = dd::dialog();
            SetDlgItemText(dlg, 201, "Hello");
            char buf[16];
            std::memset(buf, 'x', sizeof buf);
            EXPECT_EQ(GetDlgItemText(dlg, 201, buf, 3), 2);
            EXPECT_STREQ(buf, "He");
            EXPECT_EQ(GetDlgItemText(dlg, 201, buf, 1), 0);
            EXPECT_STREQ(buf, "");
            buf[0] = 'x';
            EXPECT_EQ(GetDlgItemText(dlg, 201, buf, 0), 0);
            EXPECT_EQ(buf[0], 'x');  // no room: nothing written
            EXPECT_EQ(GetDlgItemText(dlg, 201, buf, sizeof buf), 5);
            EXPECT_STREQ(buf, "Hello");
            EXPECT_EQ(GetDlgItemText(dlg, 999, buf, sizeof buf), 0);
            EXPECT_STREQ(buf, "");
            EXPECT_EQ(SendDlgItemMessage(dlg, 201, WM_GETTEXTLENGTH, 0, 0), 5);
            EXPECT_EQ(SendDlgItemMessage(dlg, 999, WM_GETTEXTLENGTH, 0, 0), 0);
            SetDlgItemText(dlg, IDOK, "Go");
            GetWindowText(GetDlgItem(dlg, IDOK), buf, sizeof buf);
            EXPECT_STREQ(buf, "Go");
            EXPECT_EQ(int16_t(w16::window(GetDlgItem(dlg, IDCANCEL))->id), IDCANCEL);
            EXPECT_EQ(int16_t(w16::window(GetDlgItem(dlg, -1))->id), -1);
            EXPECT_EQ(GetDlgItem(dlg, 999), 0);
            EXPECT_EQ(GetDlgItem(0, IDOK), 0);
        }});
}

TEST_F(Dialogs, MessagesForOtherWindowsAreDispatchedMeanwhile) {
    registered = RegisterWindowMessage("TEST_DIALOG_NOTICE");
    ASSERT_GE(registered, 0xC000u);
    run("PLAIN", {[] { w16::deliver_registered("TEST_DIALOG_NOTICE", 3, 4); }, [] {}});
    bool owner_got = false;
    for (const qt::Event& e : qt::of(owner_saw, registered)) owner_got |= e.wp == 3;
    EXPECT_TRUE(owner_got);
    EXPECT_FALSE(qt::of(dialog_saw, registered).empty());
}

TEST_F(Dialogs, EndDialogDuringInitEndsAtOnce) {
    auto ends_at_init = [](HWND d, UINT msg, WPARAM, LPARAM) -> BOOL {
        if (msg == WM_INITDIALOG) EndDialog(d, 42);
        return msg == WM_INITDIALOG;
    };
    dd::will_run({});
    EXPECT_EQ(DialogBox(inst, "PLAIN", owner, ends_at_init), 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
