// SPDX-License-Identifier: MIT
// The message queue: order, quit, paint timing, broadcast, sending, and input routing.
#include "test_support.h"
#include "user/user.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The trace goes to a file of this test's own, named before the layer first traces.
const std::string& trace_path = qt::own_trace();

qt::Events events;

LRESULT recording_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    events.push_back(qt::Event{w, msg, wp, lp});
    if (msg == WM_USER + 1) return 1234;
    return DefWindowProc(w, msg, wp, lp);
}

class Messages : public qt::HeadlessTest {
protected:
    void SetUp() override {
        start("test_messages");
        ASSERT_TRUE(qt::register_class(inst, "Rec", recording_proc));
        drain();
        events.clear();
    }
    void TearDown() override {
        for (HWND w : made) DestroyWindow(w);
        drain();
    }
    HWND make(DWORD style, int16_t x, int16_t y, int16_t w, int16_t h, HWND parent = 0) {
        HWND hwnd = CreateWindow("Rec", "", style, x, y, w, h, parent, parent ? 1 : 0, inst, nullptr);
        if (!parent) made.push_back(hwnd);
        return hwnd;
    }
    static qt::Events of(UINT msg) { return qt::of(events, msg); }
    std::vector<HWND> made;
};

TEST_F(Messages, PostedInOrderThenQuit) {
    HWND w = make(WS_POPUP, 0, 0, 10, 10);
    PostMessage(w, WM_USER + 10, 1, 0);
    PostMessage(w, WM_USER + 11, 2, 0);
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 12, 3, 0);
    MSG m;
    for (UINT want : {WM_USER + 10, WM_USER + 11, WM_USER + 12}) {
        ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
        EXPECT_EQ(m.message, want);
        EXPECT_EQ(m.hwnd, w);
    }
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 3);
}

TEST_F(Messages, PaintOnlyWhenQueueEmpty) {
    HWND w = make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);  // shown: needs painting
    PostMessage(w, WM_USER + 5, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_USER + 5));
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_PAINT));
    EXPECT_EQ(m.hwnd, w);
    DispatchMessage(&m);  // DefWindowProc validates
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, PeekFilters) {
    HWND a = make(WS_POPUP, 0, 0, 10, 10);
    HWND b = make(WS_POPUP, 0, 0, 10, 10);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 2));
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
}

TEST_F(Messages, SendCallsAtOnce) {
    HWND w = make(WS_POPUP, 0, 0, 10, 10);
    events.clear();
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 1234);
    ASSERT_EQ(events.size(), 1u);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, BroadcastReachesTopLevelWindowsAndTheBus) {
    HWND a = make(WS_POPUP, 0, 0, 10, 10);
    HWND b = make(WS_POPUP, 0, 0, 10, 10);
    HWND child = make(WS_CHILD, 0, 0, 5, 5, a);
    UINT reg = RegisterWindowMessage("TEST_BROADCAST");
    ASSERT_GE(reg, 0xC000);
    ASSERT_TRUE(PostMessage(HWND_BROADCAST, reg, 5, -7));
    drain();
    std::vector<HWND> got;
    for (const qt::Event& e : of(reg)) {
        got.push_back(e.w);
        EXPECT_EQ(e.wp, 5);
        EXPECT_EQ(e.lp, -7);
    }
    EXPECT_EQ(std::count(got.begin(), got.end(), a), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), b), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), child), 0);
    std::string trace = qt::read_file(trace_path);
    EXPECT_NE(trace.find("Broadcast\tTEST_BROADCAST\t5\t-7\n"), std::string::npos) << trace;

    // A plain message is posted locally only.
    PostMessage(HWND_BROADCAST, WM_USER + 20, 0, 0);
    EXPECT_EQ(qt::read_file(trace_path), trace);

    // One arriving from the bus goes to each top-level window.
    drain();
    events.clear();
    w16::deliver_registered("TEST_BROADCAST", 9, 10);
    w16::deliver_registered("NEVER_REGISTERED_HERE", 9, 10);
    drain();
    EXPECT_EQ(of(reg).size(), 2u);
    EXPECT_EQ(events.size(), 2u);  // and nothing for a text this process never registered
}

struct Click {
    int dx, dy;      // screen offset from the top-level's origin
    bool capture_top, disable_child;
    int target;      // 0 nobody, 1 top, 2 child
    int16_t x, y;    // client coordinates expected
};

TEST_F(Messages, MouseGoesToTheWindowUnderThePointer) {
    const Click cases[] = {
        {15, 15, false, false, 2, 4, 4},   // inside the child's client (border 1 at 10..)
        {10, 10, false, false, 0, 0, 0},   // the child's border: non-client
        {5, 50, false, false, 1, 5, 50},   // the top-level's client
        {15, 15, false, true, 0, 0, 0},    // a disabled child takes no clicks
        {15, 15, true, false, 1, 15, 15},  // the capture takes them all
        {200, 200, true, false, 1, 200, 200},
    };
    for (const Click& c : cases) {
        HWND top = make(WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
        HWND child = make(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 30, 20, top);
        drain();
        if (c.capture_top) SetCapture(top);
        if (c.disable_child) EnableWindow(child, FALSE);
        events.clear();
        w16::input_mouse_button(100 + c.dx, 100 + c.dy, true, true);
        w16::input_mouse_button(100 + c.dx, 100 + c.dy, true, false);
        drain();
        ReleaseCapture();
        qt::Events downs = of(WM_LBUTTONDOWN), ups = of(WM_LBUTTONUP);
        if (c.target == 0) {
            EXPECT_TRUE(downs.empty()) << c.dx << "," << c.dy;
        } else {
            ASSERT_EQ(downs.size(), 1u) << c.dx << "," << c.dy;
            EXPECT_EQ(downs[0].w, c.target == 1 ? top : child);
            EXPECT_EQ(downs[0].lp, MAKELONG(WORD(c.x), WORD(c.y)));
            EXPECT_EQ(downs[0].wp, MK_LBUTTON);
            ASSERT_EQ(ups.size(), 1u);
            EXPECT_EQ(ups[0].wp, 0);
        }
        DestroyWindow(top);
        made.pop_back();
    }
}

TEST_F(Messages, DisabledTopLevelTakesNoClicks) {
    HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    drain();
    EnableWindow(top, FALSE);
    events.clear();
    w16::input_mouse_button(5, 5, true, true);
    drain();
    EXPECT_TRUE(of(WM_LBUTTONDOWN).empty());
}

TEST_F(Messages, KeysGoToTheFocusAndTranslateToCharacters) {
    HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND child = make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
    drain();
    SetFocus(child);
    events.clear();
    w16::input_key('A', 'a', 0, true);
    w16::input_key('A', 0, 0, false);
    w16::input_key('W', 'w', w16::kAlt, true);
    w16::input_key(VK_LEFT, 0, 0, true);
    drain();
    std::vector<UINT> got;
    for (const qt::Event& e : events) {
        EXPECT_EQ(e.w, child);
        got.push_back(e.msg);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSCHAR, WM_KEYDOWN}));
    EXPECT_EQ(of(WM_CHAR)[0].wp, 'a');
    EXPECT_EQ(of(WM_SYSCHAR)[0].wp, 'w');
    EXPECT_EQ(of(WM_KEYDOWN)[0].wp, 'A');

    SetFocus(0);
    events.clear();
    w16::input_key(VK_RETURN, '\r', 0, true);
    drain();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].w, top);  // no focus: the active window
}

TEST_F(Messages, MessageBoxWithNobodyToAnswer) {
    EXPECT_EQ(MessageBox(0, "Cannot start", "Cannot run program", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(MessageBox(0, "Sure?", "Question", MB_YESNO), IDYES);
    std::string trace = qt::read_file(trace_path);
    EXPECT_NE(trace.find("MessageBox\tCannot run program\tCannot start\t0030\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("MessageBox\tQuestion\tSure?\t0004\n"), std::string::npos) << trace;
}

}  // namespace
