// SPDX-License-Identifier: MIT
// Message boxes: the buttons of each style and what Return, Escape, the close box and clicks
// give, the owner disabled meanwhile, the icons, wrapping, and the trace and headless answer
// of MessageBox.
#include "dialog_driver.h"
#include "pictures.h"
#include "test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

const std::string& trace_path = qt::own_trace();

class MessageBoxes : public qt::HeadlessTest {
protected:
    void SetUp() override {
        start("test_msgbox");
        ASSERT_TRUE(qt::register_class(inst, "BoxOwner", DefWindowProc));
        owner = CreateWindow("BoxOwner", "Owner", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, 0, 0, inst, nullptr);
        ShowWindow(owner, SW_SHOWNORMAL);
    }
    void TearDown() override { DestroyWindow(owner); }
    HWND owner = 0;
};

std::vector<std::string> button_texts(HWND box) {
    std::vector<std::string> out;
    for (HWND c : w16::window(box)->children)
        if (w16::window_class_name(c) == "button") {
            char t[16];
            GetWindowText(c, t, sizeof t);
            out.push_back(t);
        }
    return out;
}

TEST_F(MessageBoxes, ButtonsAndAnswers) {
    struct Case {
        UINT style;
        std::vector<std::string> buttons;
        WPARAM key;             // 0: click the last button
        int16_t want;
    };
    const Case cases[] = {
        {MB_OK, {"OK"}, VK_RETURN, IDOK},
        {MB_OK, {"OK"}, VK_ESCAPE, IDOK},
        {MB_OKCANCEL, {"OK", "Cancel"}, VK_RETURN, IDOK},
        {MB_OKCANCEL, {"OK", "Cancel"}, VK_ESCAPE, IDCANCEL},
        {MB_YESNO, {"Yes", "No"}, VK_RETURN, IDYES},
        {MB_YESNO, {"Yes", "No"}, VK_ESCAPE, IDNO},
        {MB_YESNO, {"Yes", "No"}, 0, IDNO},
        {MB_OKCANCEL, {"OK", "Cancel"}, VK_TAB, IDCANCEL},  // Tab to Cancel, then Return
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " key " << c.key);
        std::vector<std::string> seen;
        BOOL owner_enabled = TRUE;
        dd::will_run({[&] {
                          HWND box = dd::dialog();
                          seen = button_texts(box);
                          owner_enabled = IsWindowEnabled(owner);
                          if (c.key == VK_TAB) {
                              dd::key(VK_TAB, '\t');
                              dd::key(VK_RETURN, '\r');
                          } else if (c.key) {
                              dd::key(c.key);
                          } else {
                              HWND last = w16::window(box)->children.back();
                              dd::click(last, 5, 5);
                          }
                      }});
        EXPECT_EQ(w16::message_box(owner, "Text", "Caption", c.style), c.want);
        EXPECT_EQ(seen, c.buttons);
        EXPECT_FALSE(owner_enabled);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    dd::will_run({[] { SendMessage(dd::dialog(), WM_CLOSE, 0, 0); }});
    EXPECT_EQ(w16::message_box(owner, "Text", "Caption", MB_YESNO), IDNO);
}

// The colours of the box's icon area (the 32 x 32 square at its top left).
std::vector<uint32_t> icon_colours(HWND box) {
    UpdateWindow(box);
    w16::Window* w = w16::window(box);
    POINT o = w16::client_origin_on_surface(w);
    std::vector<uint32_t> seen;
    for (int y = 12; y < 44; ++y)
        for (int x = 12; x < 44; ++x) {
            uint32_t p = w->surface->row(o.y + y)[o.x + x];
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
        }
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST_F(MessageBoxes, IconsOfTheStyles) {
    struct Case {
        UINT style;
        std::vector<uint32_t> colours;  // sorted
    };
    const Case cases[] = {
        {MB_ICONEXCLAMATION, {0x000000, 0xC0C0C0, 0xFFFF00}},
        {MB_ICONINFORMATION, {0x000000, 0x0000FF, 0xC0C0C0, 0xFFFFFF}},
        {MB_ICONSTOP, {0x000000, 0xC0C0C0, 0xFF0000, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> seen;
        dd::will_run({[&] { seen = icon_colours(dd::dialog()); }, [] { dd::key(VK_RETURN); }});
        w16::message_box(owner, "x", "Icon", MB_OK | c.style);
        EXPECT_EQ(seen, c.colours) << std::hex << c.style;
    }
    // The text stands right of the icon, or at the left without one.
    int text_x[2] = {};
    for (UINT style : {UINT(MB_OK), UINT(MB_OK | MB_ICONSTOP)}) {
        dd::will_run({[&] {
                          HWND box = dd::dialog();
                          RECT text;
                          GetWindowRect(w16::window(box)->children.front(), &text);
                          POINT o{0, 0};
                          ClientToScreen(box, &o);
                          text_x[style != MB_OK] = text.left - o.x;
                      },
                      [] { dd::key(VK_RETURN); }});
        w16::message_box(owner, "x", "Text", style);
    }
    EXPECT_LT(text_x[0], 44);
    EXPECT_GE(text_x[1], 44);  // past the icon's 12 + 32
}

TEST_F(MessageBoxes, LongTextIsWrappedWithinFiveEighthsOfTheScreen) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word ";
    RECT outer{}, label{};
    dd::will_run({[&] {
                      HWND box = dd::dialog();
                      GetWindowRect(box, &outer);
                      GetClientRect(w16::window(box)->children.front(), &label);
                  },
                  [] { dd::key(VK_RETURN); }});
    w16::message_box(owner, text.c_str(), "Long", MB_OK | MB_ICONEXCLAMATION);
    int screen = w16::screen_width();
    EXPECT_LE(outer.right - outer.left, screen * 5 / 8 + 8);
    EXPECT_GE(label.bottom, 3 * 15);  // several lines
    EXPECT_GE(outer.left, 0);
}

// A box stands centred over its owner's top-level window (a dialog it speaks for, else the
// program's window), moved inside the screen where that would leave it; over the screen's
// middle without a shown owner.
TEST_F(MessageBoxes, StandsOverItsOwnerInsideTheScreen) {
    auto box_rect = [](HWND o) {
        RECT r{};
        dd::will_run({[&] { GetWindowRect(dd::dialog(), &r); }, [] { dd::key(VK_RETURN); }});
        w16::message_box(o, "Some text for the box", "Where", MB_OK | MB_ICONEXCLAMATION);
        return r;
    };
    auto centre = [](const RECT& r) { return POINT{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)}; };
    HWND field = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 20, owner, 0, inst, nullptr);
    HWND dialog = CreateWindow("BoxOwner", "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 330, 250, 260, 150, owner, 0,
                               inst, nullptr);
    HWND hidden = CreateWindow("BoxOwner", "Hidden", WS_OVERLAPPEDWINDOW, 400, 20, 200, 100, 0, 0, inst, nullptr);
    HWND low = CreateWindow("BoxOwner", "Low", WS_OVERLAPPEDWINDOW, 420, 400, 300, 200, 0, 0, inst, nullptr);
    ShowWindow(low, SW_SHOWNORMAL);
    const RECT screen{0, 0, int16_t(w16::screen_width()), int16_t(w16::screen_height())};
    struct Case { const char* what; HWND owner; HWND over; };
    const Case cases[] = {{"the window", owner, owner}, {"a control of the window", field, owner},
                          {"a dialog", dialog, dialog}, {"no owner", 0, 0}, {"a hidden window", hidden, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT over = screen;
        if (c.over) GetWindowRect(c.over, &over);
        const RECT box = box_rect(c.owner);
        EXPECT_NEAR(centre(box).x, centre(over).x, 1);
        EXPECT_NEAR(centre(box).y, centre(over).y, 1);
    }
    // Centred over the window low at the right it would pass the screen's edges.
    const RECT box = box_rect(low);
    EXPECT_EQ(box.right, screen.right);
    EXPECT_EQ(box.bottom, screen.bottom);
    for (HWND w : {dialog, hidden, low}) DestroyWindow(w);
}

TEST_F(MessageBoxes, HeadlessWithoutAScriptAnswersAtOnceAndTraces) {
    EXPECT_EQ(MessageBox(owner, "Cannot find\tit", "Stop", MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(MessageBox(owner, "Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBox(owner, "Go on?", "Question", MB_OKCANCEL), IDOK);
    std::string trace = qt::read_file(trace_path);
    EXPECT_NE(trace.find("MessageBox\tStop\tCannot find it\t0010\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("MessageBox\tQuestion\tSure?\t0024\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("MessageBox\tQuestion\tGo on?\t0001\n"), std::string::npos) << trace;
}

// Each icon with its buttons and a two-line text.
TEST_F(MessageBoxes, IconsLook) {
    const std::pair<UINT, const char*> cases[] = {{MB_OK | MB_ICONEXCLAMATION, "box_exclamation.png"},
                                                  {MB_OKCANCEL | MB_ICONINFORMATION, "box_information.png"},
                                                  {MB_YESNO | MB_ICONQUESTION, "box_question.png"},
                                                  {MB_OK | MB_ICONSTOP, "box_stop.png"}};
    for (const auto& [style, name] : cases) {
        w16::Surface s;
        dd::will_run({dd::shoot(&s), [] { dd::key(VK_ESCAPE); }});
        w16::message_box(owner, "/home/user/QOR/PROJECT/qor.qpj\nThe file could not be opened for writing.",
                         "Failed to Create New Project", style);
        qt::expect_picture(s, "look", name);
    }
}

}  // namespace
