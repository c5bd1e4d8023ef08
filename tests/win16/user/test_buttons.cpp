// SPDX-License-Identifier: MIT
// Push buttons and static text: the Windows 3.1 look pixel by pixel, the pushed look while
// the mouse is down, Space, the thick frame of the default button, disabled text, alignment
// and word wrapping.
#include "dialog_driver.h"
#include "pictures.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const w16::Resources resources{
    .menus = {},
    .dialogs = {{"SAMPLE",
                 {"QOR World Size", kDialog, 18, 18, 135, 57,
                  {{"button", IDOK, "OK", 65, 39, 28, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
                   {"button", IDCANCEL, "Cancel", 101, 39, 28, 14, kChild | WS_TABSTOP},
                   {"button", 5, "Off", 20, 39, 28, 14, kChild | WS_TABSTOP | WS_DISABLED},
                   {"static", -1, "Number Tiles Wide (1-99):", 5, 8, 88, 8, kChild | SS_LEFT},
                   {"static", -1, "Number Tiles High (1-99):", 5, 24, 88, 8, kChild | SS_LEFT}}}}},
    .bitmaps = {},
    .icons = {},
};

BOOL quiet_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

class Buttons : public qt::HeadlessTest {
protected:
    void SetUp() override {
        static w16::Program p{"test_buttons", &resources, {}};
        start(p);
    }
};

// The pixels of a control's client area, as painted now.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};
Pixels pixels_of(HWND c) {
    w16::Window* w = w16::window(c);
    UpdateWindow(w->parent ? w->parent : c);
    UpdateWindow(c);
    w16::Window* top = w16::top_level(w);
    POINT o = w16::client_origin_on_surface(w);
    RECT r = w16::client_rect(w);
    Pixels p{r.right, r.bottom, {}};
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) p.px.push_back(top->surface->row(o.y + y)[o.x + x]);
    return p;
}
// The bounding box of the pixels of one colour.
RECT ink(const Pixels& p, uint32_t colour, RECT within) {
    RECT r{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (p.at(x, y) == colour) {
                r.left = std::min<int16_t>(r.left, int16_t(x));
                r.top = std::min<int16_t>(r.top, int16_t(y));
                r.right = std::max<int16_t>(r.right, int16_t(x + 1));
                r.bottom = std::max<int16_t>(r.bottom, int16_t(y + 1));
            }
    return r;
}

TEST_F(Buttons, PushButtonFaces) {
    // OK: the default (thick frame) and focused; Cancel: plain; Off: disabled.
    Pixels ok, cancel, off, pushed, focused;
    dd::will_run({[&] {
                      HWND d = dd::dialog();
                      ok = pixels_of(GetDlgItem(d, IDOK));
                      cancel = pixels_of(GetDlgItem(d, IDCANCEL));
                      off = pixels_of(GetDlgItem(d, 5));
                      dd::press(GetDlgItem(d, IDCANCEL), 10, 10);
                  },
                  [&] {
                      pushed = pixels_of(GetDlgItem(dd::dialog(), IDCANCEL));
                      dd::release(GetDlgItem(dd::dialog(), IDCANCEL), -20, 10);  // outside: no click
                  },
                  [&] { focused = pixels_of(GetDlgItem(dd::dialog(), IDCANCEL)); }});
    DialogBox(inst, "SAMPLE", 0, quiet_proc);
    ASSERT_EQ(cancel.w, w16::dialog_x(28));
    ASSERT_EQ(cancel.h, 26);
    const int16_t W = int16_t(cancel.w), H = 26;
    const RECT inner{3, 3, int16_t(W - 3), int16_t(H - 3)};
    for (const Pixels* p : {&ok, &cancel, &off, &pushed, &focused}) {
        // Rounded corners: the corner pixels are the dialog's grey, the frame black.
        for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}}) EXPECT_EQ(p->at(x, y), w16::kLightGrey);
        EXPECT_EQ(p->at(1, 0), w16::kBlack);
        EXPECT_EQ(p->at(0, 1), w16::kBlack);
        EXPECT_EQ(p->at(W - 1, H / 2), w16::kBlack);
        EXPECT_EQ(p->at(W / 2, H - 1), w16::kBlack);
    }
    // Plain face: white top and left, two dark grey lines bottom and right, grey inside.
    EXPECT_EQ(cancel.at(1, 1), w16::kWhite);
    EXPECT_EQ(cancel.at(W / 2, 1), w16::kWhite);
    EXPECT_EQ(cancel.at(1, H / 2), w16::kWhite);
    EXPECT_EQ(cancel.at(W / 2, H - 2), w16::kGrey);
    EXPECT_EQ(cancel.at(W / 2, H - 3), w16::kGrey);
    EXPECT_EQ(cancel.at(W - 2, H / 2), w16::kGrey);
    EXPECT_EQ(cancel.at(W - 3, H / 2), w16::kGrey);
    EXPECT_EQ(cancel.at(3, 3), w16::kLightGrey);
    // The default button's frame is two pixels wide, its bevel inside it.
    EXPECT_EQ(ok.at(1, 1), w16::kBlack);
    EXPECT_EQ(ok.at(2, 2), w16::kWhite);
    EXPECT_EQ(ok.at(W - 3, H / 2), w16::kGrey);
    // Pushed (and focused, so thick): dark grey top and left line, no white.
    EXPECT_EQ(pushed.at(1, 1), w16::kBlack);
    EXPECT_EQ(pushed.at(2, 2), w16::kGrey);
    EXPECT_EQ(pushed.at(W / 2, 2), w16::kGrey);
    EXPECT_EQ(pushed.at(2, H / 2), w16::kGrey);
    EXPECT_EQ(ink(pushed, w16::kWhite, RECT{0, 0, W, H}).right, INT16_MIN);
    // Text: black, centred; the disabled button's in dark grey; the focused one has a dotted
    // rectangle around its text.
    RECT text = ink(cancel, w16::kBlack, inner);
    EXPECT_LE(std::abs((text.left + text.right) - W), 2);
    EXPECT_LE(std::abs((text.top + text.bottom) - H), 3);
    // Text and focus rectangle move one pixel down and right while pushed.
    RECT pushed_text = ink(pushed, w16::kBlack, inner);
    RECT focused_text = ink(focused, w16::kBlack, inner);
    EXPECT_EQ(pushed_text.left, focused_text.left + 1);
    EXPECT_EQ(pushed_text.top, focused_text.top + 1);
    EXPECT_EQ(ink(off, w16::kBlack, inner).right, INT16_MIN);
    EXPECT_NE(ink(off, w16::kGrey, RECT{3, 3, int16_t(W - 4), int16_t(H - 4)}).right, INT16_MIN);
    RECT ok_text = ink(ok, w16::kBlack, inner);
    // The focus rectangle's left edge: every other pixel black.
    int fx = ok_text.left;
    int dots = 0;
    for (int y = ok_text.top; y < ok_text.bottom; ++y) dots += ok.at(fx, y) == w16::kBlack;
    EXPECT_GE(dots, (ok_text.bottom - ok_text.top) / 2 - 1);
    EXPECT_LE(dots, (ok_text.bottom - ok_text.top + 1) / 2);
}

// A control is drawn disabled when it is disabled itself, not when only its parent is
// (as a dialog's owner is while the dialog runs).
TEST_F(Buttons, ControlsOfADisabledWindowAreDrawnAsEnabled) {
    ASSERT_TRUE(qt::register_class(inst, "Owner", DefWindowProc, HBRUSH(GetStockObject(LTGRAY_BRUSH))));
    HWND owner = CreateWindow("Owner", "", WS_POPUP | WS_VISIBLE, 10, 10, 300, 100, 0, 0, inst, nullptr);
    ASSERT_NE(owner, 0);
    for (const char* cls : {"button", "static", "edit"}) {
        SCOPED_TRACE(cls);
        HWND c = CreateWindow(cls, "Go on", WS_CHILD | WS_VISIBLE | (cls[0] == 'e' ? DWORD(WS_BORDER) : DWORD(0)), 10, 10, 100, 24,
                              owner, HMENU(1), inst, nullptr);
        ASSERT_NE(c, 0);
        const RECT inner{3, 3, 97, 21};
        EnableWindow(owner, FALSE);
        InvalidateRect(c, nullptr, TRUE);
        const Pixels owner_off = pixels_of(c);
        EXPECT_NE(ink(owner_off, w16::kBlack, inner).right, INT16_MIN);
        EnableWindow(owner, TRUE);
        EnableWindow(c, FALSE);
        InvalidateRect(c, nullptr, TRUE);
        const Pixels off = pixels_of(c);
        EXPECT_EQ(ink(off, w16::kBlack, inner).right, INT16_MIN);
        EXPECT_NE(ink(off, w16::kGrey, inner).right, INT16_MIN);
        DestroyWindow(c);
    }
    DestroyWindow(owner);
}

TEST_F(Buttons, TheFocusedPushButtonTakesTheThickFrame) {
    bool ok_thick = false, cancel_thick = false, ok_thick_after = true;
    dd::will_run({[&] { SetFocus(GetDlgItem(dd::dialog(), IDCANCEL)); },
                  [&] {
                      ok_thick = pixels_of(GetDlgItem(dd::dialog(), IDOK)).at(1, 1) == w16::kBlack;
                      cancel_thick = pixels_of(GetDlgItem(dd::dialog(), IDCANCEL)).at(1, 1) == w16::kBlack;
                      SetFocus(dd::dialog());
                  },
                  [&] { ok_thick_after = pixels_of(GetDlgItem(dd::dialog(), IDOK)).at(1, 1) == w16::kBlack; }});
    DialogBox(inst, "SAMPLE", 0, quiet_proc);
    EXPECT_FALSE(ok_thick);
    EXPECT_TRUE(cancel_thick);
    EXPECT_TRUE(ok_thick_after);  // no push button focused: the BS_DEFPUSHBUTTON again
}

BOOL ending_proc(HWND d, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_COMMAND) EndDialog(d, int16_t(wp));
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
}

TEST_F(Buttons, SpaceClicksTheFocusedButton) {
    dd::will_run({[] { SetFocus(GetDlgItem(dd::dialog(), IDCANCEL)); }, [] { dd::key(VK_SPACE, ' '); }});
    EXPECT_EQ(DialogBox(inst, "SAMPLE", 0, ending_proc), IDCANCEL);
    dd::will_run({[] { dd::click(GetDlgItem(dd::dialog(), 5), 10, 10); }});  // disabled: nothing
    EXPECT_EQ(DialogBox(inst, "SAMPLE", 0, ending_proc), dd::kUnfinished);
}

TEST(Wrap, LinesBreakAtBlanksThatFit) {
    qt::start_headless("test_buttons");
    int a = w16::label_width("aaa"), b = w16::label_width("aaa bb");
    int kr = w16::label_width("Krak\xC3\xB3w"), jp = w16::label_width("\xE6\x9D\xB1\xE4\xBA\xAC");
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aaa bb", b, {"aaa bb"}},
        {"aaa bb", b - 1, {"aaa", "bb"}},
        {"aaa   bb", a, {"aaa", "bb"}},
        {"aaa\nbb", 1000, {"aaa", "bb"}},
        {"aaa\r\n\r\nbb", 1000, {"aaa", "", "bb"}},
        {"aaaaaa", a, {"aaa", "aaa"}},  // a word too long is broken
        {"", 10, {""}},
        {"aaa", 0, {"a", "a", "a"}},
        // Characters of several bytes are measured and broken whole.
        {"Krak\xC3\xB3w_g\xC3\xB3ry", kr, {"Krak\xC3\xB3w", "_g\xC3\xB3ry"}},
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE", jp, {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE3\x81\xAE"}},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", 0, {"\xC5\x81", "\xC3\xB3", "d", "\xC5\xBA"}},
    };
    for (const Case& c : cases) EXPECT_EQ(w16::wrap_text(c.text, c.width), c.lines) << c.text << " " << c.width;
}

TEST_F(Buttons, StaticAlignment) {
    HWND parent = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, inst, nullptr);
    const DWORD aligns[] = {SS_LEFT, SS_CENTER, SS_RIGHT};
    RECT box[3];
    for (int i = 0; i < 3; ++i) {
        HWND s = CreateWindow("static", "Hi", kChild | aligns[i], 0, int16_t(20 * i), 80, 16, parent, 1, inst, nullptr);
        box[i] = ink(pixels_of(s), w16::kBlack, RECT{0, 0, 80, 16});
    }
    int lw = w16::label_width("Hi");
    EXPECT_EQ(box[1].left - box[0].left, (80 - lw) / 2);
    EXPECT_EQ(box[2].left - box[0].left, 80 - lw);
    DestroyWindow(parent);
}

// The whole dialog: frame, caption, labels and the three kinds of push button together.
TEST_F(Buttons, SampleDialogLook) {
    w16::Surface s;
    dd::will_run({dd::shoot(&s)});
    DialogBox(inst, "SAMPLE", 0, quiet_proc);
    qt::expect_picture(s, "look", "dialog.png");
}

}  // namespace
