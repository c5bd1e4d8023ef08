// SPDX-License-Identifier: MIT
// The scroll bars of windows under the mouse: which part sends which code, thumb drags and
// their positions, the 16-bit packing, the mouse wheel.
#include "test_support.h"
#include "user/user.h"

#include <gtest/gtest.h>

namespace {

qt::Events scrolls;  // WM_HSCROLL and WM_VSCROLL: the code, then the position and the control
qt::Events wheels;   // WM_MOUSEWHEEL as each window's procedure hears it
size_t clicks = 0;

LRESULT scroll_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_HSCROLL || msg == WM_VSCROLL)
        scrolls.push_back(qt::Event{w, msg, wp, lp});
    if (msg == WM_MOUSEWHEEL) wheels.push_back(qt::Event{w, msg, wp, lp});
    if (msg == WM_LBUTTONDOWN) ++clicks;
    return DefWindowProc(w, msg, wp, lp);
}

// A borderless 117 x 117 pop-up at (100, 100) with both bars: client 100 x 100, the vertical
// bar at screen x 200..216, y 100..199, the horizontal one at y 200..216, x 100..199. Each bar
// is 100 long: arrows of 17 at both ends, a thumb of 17, so the thumb travels 49 pixels.
class ScrollBars : public qt::HeadlessTest {
protected:
    void SetUp() override {
        start("test_scrollbars");
        ASSERT_TRUE(qt::register_class(inst, "Scrolled", scroll_proc));
        w = CreateWindow("Scrolled", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 100, 100, 117, 117,
                         0, 0, inst, nullptr);
        ASSERT_NE(w, 0);
        drain();
        scrolls.clear();
        clicks = 0;
    }
    void TearDown() override {
        DestroyWindow(w);
        drain();
    }
    // A point `along` pixels into a bar.
    static POINT on(bool vertical, int along) {
        return vertical ? POINT{208, int16_t(100 + along)} : POINT{int16_t(100 + along), 208};
    }
    void press(POINT p) {
        w16::input_mouse_move(p.x, p.y);
        w16::input_mouse_button(p.x, p.y, true, true);
    }
    void move(POINT p) { w16::input_mouse_move(p.x, p.y); }
    void release(POINT p) {
        w16::input_mouse_move(p.x, p.y);
        w16::input_mouse_button(p.x, p.y, true, false);
    }
    std::vector<std::pair<WPARAM, int16_t>> taken(UINT msg) {
        drain();
        std::vector<std::pair<WPARAM, int16_t>> v;
        for (const qt::Event& s : scrolls) {
            EXPECT_EQ(s.msg, msg);
            EXPECT_EQ(HIWORD(DWORD(s.lp)), 0);
            v.emplace_back(s.wp, int16_t(LOWORD(DWORD(s.lp))));
        }
        scrolls.clear();
        return v;
    }
    HWND w = 0;
};

using Codes = std::vector<std::pair<WPARAM, int16_t>>;

TEST_F(ScrollBars, PartsSendTheirCodes) {
    struct Case { int along; int16_t min, max, pos; Codes want; };
    const Case cases[] = {
        {0, 0, 49, 20, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {16, 0, 49, 20, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {83, 0, 49, 20, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {99, 0, 49, 20, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        // pos 20 of 0..49: the thumb covers 37..53
        {17, 0, 49, 20, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {36, 0, 49, 20, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {54, 0, 49, 20, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {82, 0, 49, 20, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {37, 0, 49, 20, {{SB_THUMBPOSITION, 20}, {SB_ENDSCROLL, 0}}},
        {53, 0, 49, 20, {{SB_THUMBPOSITION, 20}, {SB_ENDSCROLL, 0}}},
        // an empty range: no thumb, only the arrows answer
        {50, 0, 0, 0, {}},
        {5, 0, 0, 0, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
    };
    for (bool vertical : {true, false}) {
        int16_t bar = vertical ? SB_VERT : SB_HORZ;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (vertical ? "vertical " : "horizontal ") << c.along);
            SetScrollRange(w, bar, c.min, c.max, FALSE);
            SetScrollPos(w, bar, c.pos, FALSE);
            press(on(vertical, c.along));
            release(on(vertical, c.along));
            EXPECT_EQ(taken(vertical ? WM_VSCROLL : WM_HSCROLL), c.want);
            EXPECT_EQ((vertical ? w16::window(w)->vscroll : w16::window(w)->hscroll).pos, c.pos);
        }
    }
    EXPECT_EQ(clicks, 0u);
    press(POINT{150, 150});  // the client area is the window's
    release(POINT{150, 150});
    drain();
    EXPECT_EQ(clicks, 1u);
    EXPECT_TRUE(scrolls.empty());
}

TEST_F(ScrollBars, ThumbDragTracksAndEndsWithThePosition) {
    SetScrollRange(w, SB_VERT, 0, 49, FALSE);
    SetScrollPos(w, SB_VERT, 0, FALSE);
    press(on(true, 25));  // the thumb at 17..33, grabbed 8 pixels in
    move(on(true, 35));
    move(on(true, 35));
    move(POINT{208, 400});  // far below: the end of the range
    move(POINT{150, 145});  // off the bar: the thumb follows along the bar alone
    release(POINT{150, 145});
    EXPECT_EQ(taken(WM_VSCROLL), (Codes{{SB_THUMBTRACK, 10}, {SB_THUMBTRACK, 49}, {SB_THUMBTRACK, 20},
                                        {SB_THUMBPOSITION, 20}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(w16::window(w)->vscroll.pos, 0);  // the window moves the thumb, not the bar
    EXPECT_EQ(clicks, 0u);
}

TEST_F(ScrollBars, PositionIsTheNearestStep) {
    struct Case { int16_t min, max; int moved; int16_t want; };
    const Case cases[] = {
        {0, 98, 10, 20},   // two steps a pixel
        {0, 10, 7, 1},     // 7 * 10 / 49 = 1.43
        {0, 10, 8, 2},     // 1.63
        {0, 10, 49, 10},
        {-10, 10, 20, -2},  // -10 + 8.16
        {-10, 10, -5, -10},
        {0, 30000, 49, 30000},
        {0, 30000, 1, 612},  // 612.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " moved " << c.moved);
        SetScrollRange(w, SB_HORZ, c.min, c.max, FALSE);
        SetScrollPos(w, SB_HORZ, c.min, FALSE);
        press(on(false, 20));
        release(on(false, 20 + c.moved));
        Codes got = taken(WM_HSCROLL);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[got.size() - 2], (std::pair<WPARAM, int16_t>{SB_THUMBPOSITION, c.want}));
    }
}

TEST_F(ScrollBars, PackingOfANegativePosition) {
    SetScrollRange(w, SB_VERT, -49, 0, FALSE);
    SetScrollPos(w, SB_VERT, -49, FALSE);
    press(on(true, 20));
    move(on(true, 25));
    drain();
    ASSERT_EQ(scrolls.size(), 1u);
    release(on(true, 25));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, w, WM_VSCROLL, WM_VSCROLL, PM_REMOVE));
    EXPECT_EQ(m.wParam, SB_THUMBPOSITION);
    EXPECT_EQ(DWORD(m.lParam), 0x0000FFD4u);  // -44 in the low word, control 0 in the high
    drain();
    scrolls.clear();
}

TEST_F(ScrollBars, DisabledWindowsBarsDoNothing) {
    EnableWindow(w, FALSE);
    press(on(true, 5));
    release(on(true, 5));
    drain();
    EXPECT_TRUE(scrolls.empty());
    EnableWindow(w, TRUE);
}

// The wheel over the window, its bar or a child without bars scrolls the window as its
// arrows do; Shift turns it sideways; a disabled window or an open drag takes none.
TEST_F(ScrollBars, TheWheelScrollsAsTheArrowsDo) {
    HWND child = CreateWindow("Scrolled", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, w, HMENU(1), inst, nullptr);
    ASSERT_NE(child, 0);
    drain();
    scrolls.clear();
    using Sent = std::vector<std::pair<UINT, WPARAM>>;
    struct Case { POINT at; int up, right, mods; Sent want; };
    const Case cases[] = {
        {{150, 150}, 1, 0, 0, {{WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_ENDSCROLL}}},
        {{150, 150}, -2, 0, 0, {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}},
        {{150, 150}, 1, 0, w16::kShift, {{WM_HSCROLL, SB_LINEUP}, {WM_HSCROLL, SB_ENDSCROLL}}},
        {{150, 150}, -1, 0, w16::kShift, {{WM_HSCROLL, SB_LINEDOWN}, {WM_HSCROLL, SB_ENDSCROLL}}},
        {{150, 150}, 0, 1, 0, {{WM_HSCROLL, SB_LINEDOWN}, {WM_HSCROLL, SB_ENDSCROLL}}},
        {{150, 150}, 1, -1, 0, {{WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_ENDSCROLL},
                                {WM_HSCROLL, SB_LINEUP}, {WM_HSCROLL, SB_ENDSCROLL}}},
        {{120, 120}, -1, 0, 0, {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}},  // over the child
        {on(true, 50), 1, 0, 0, {{WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_ENDSCROLL}}},   // over the bar
        {{300, 300}, 1, 0, 0, {}},                                                         // over no window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " up " << c.up << " right " << c.right);
        w16::input_mouse_wheel(c.at.x, c.at.y, c.up, c.right, c.mods);
        drain();
        Sent got;
        for (const qt::Event& s : scrolls) {
            EXPECT_EQ(s.w, w);
            got.emplace_back(s.msg, s.wp);
        }
        scrolls.clear();
        EXPECT_EQ(got, c.want);
    }
    press(on(true, 25));  // while the thumb is held the wheel waits
    w16::input_mouse_wheel(150, 150, 1, 0, 0);
    release(on(true, 25));
    EXPECT_EQ(taken(WM_VSCROLL), (Codes{{SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}));
    EnableWindow(w, FALSE);
    w16::input_mouse_wheel(150, 150, 1, 0, 0);
    drain();
    EXPECT_TRUE(scrolls.empty());
    EnableWindow(w, TRUE);
}

// A window without a vertical bar on the path hears the wheel itself: WM_MOUSEWHEEL with
// WHEEL_DELTA a notch (positive away from the user) and the pointer on the screen, sent to
// the window under the pointer; a child's default handling hands it to its parent.
TEST_F(ScrollBars, TheWheelWithoutABarIsAMessageOfItsOwn) {
    HWND plain = CreateWindow("Scrolled", "", WS_POPUP | WS_VISIBLE, 300, 100, 100, 100, 0, 0, inst, nullptr);
    ASSERT_NE(plain, 0);
    HWND child = CreateWindow("Scrolled", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, plain, HMENU(1), inst, nullptr);
    ASSERT_NE(child, 0);
    drain();
    wheels.clear();
    w16::input_mouse_wheel(370, 170, 3, 0, 0);
    w16::input_mouse_wheel(320, 120, -1, 0, 0);  // over the child
    w16::input_mouse_wheel(370, 170, 1, 0, w16::kShift);  // sideways: no bar, no message
    w16::input_mouse_wheel(150, 150, 1, 0, 0);  // the window with bars scrolls instead
    drain();
    ASSERT_EQ(wheels.size(), 3u);
    EXPECT_EQ(wheels[0].w, plain);
    EXPECT_EQ(int16_t(wheels[0].wp), 3 * WHEEL_DELTA);
    EXPECT_EQ(wheels[0].lp, MAKELONG(370, 170));
    EXPECT_EQ(wheels[1].w, child);
    EXPECT_EQ(wheels[2].w, plain);
    EXPECT_EQ(int16_t(wheels[2].wp), -WHEEL_DELTA);
    EXPECT_EQ(wheels[2].lp, MAKELONG(320, 120));
    DestroyWindow(plain);
    drain();
    scrolls.clear();
}

}  // namespace
