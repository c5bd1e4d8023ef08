// SPDX-License-Identifier: MIT
// Window classes, creation and destruction, geometry and metrics.
#include "test_support.h"
#include "user/user.h"

#include <gtest/gtest.h>

namespace {

qt::Events events;
// What WM_CREATE saw of its creation record.
const CREATESTRUCT* seen_cs = nullptr;
CREATESTRUCT seen_copy{};
LRESULT create_result = 0;

LRESULT CALLBACK_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT && msg != WM_ERASEBKGND) events.push_back(qt::Event{w, msg, wp, lp});
    if (msg == WM_CREATE) {
        seen_cs = w16::create_struct(lp);
        if (seen_cs) seen_copy = *seen_cs;
        return create_result;
    }
    return DefWindowProc(w, msg, wp, lp);
}

const w16::Program& prog() {
    static w16::Resources res = [] {
        w16::Resources r;
        std::vector<uint8_t> ico(6 + 16, 0);  // a header and one directory entry
        ico[2] = 1;
        ico[4] = 1;
        r.icons.push_back({"ICON_1", ico});
        r.icons.push_back({"SHORT", std::vector<uint8_t>(ico.begin(), ico.begin() + 10)});
        return r;
    }();
    static w16::Program p{"test_windows", &res, {{"CALLBACK_proc", CALLBACK_proc}}};
    return p;
}

class Windows : public qt::HeadlessTest {
protected:
    void SetUp() override {
        start(prog());
        HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
        ASSERT_TRUE(qt::register_class(inst, "Plain", CALLBACK_proc, white));
        ASSERT_TRUE(qt::register_class(inst, "Menu", CALLBACK_proc, white, "MENU_1"));
        events.clear();
        create_result = 0;
    }
    static std::vector<UINT> messages_of(HWND w) { return qt::messages_to(events, w); }
};

TEST_F(Windows, ClassRegistration) {
    WNDCLASS wc{};
    wc.lpfnWndProc = CALLBACK_proc;
    wc.hInstance = inst;
    wc.lpszClassName = "plain";  // names are case-insensitive
    EXPECT_FALSE(RegisterClass(&wc));
    wc.lpszClassName = "";
    EXPECT_FALSE(RegisterClass(&wc));
    wc.lpszClassName = "Other";
    wc.hInstance = 0x7777;  // no such instance
    EXPECT_FALSE(RegisterClass(&wc));
    wc.hInstance = inst;
    wc.lpfnWndProc = nullptr;
    EXPECT_FALSE(RegisterClass(&wc));

    EXPECT_EQ(CreateWindow("Nowhere", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr), 0);
    wc.lpfnWndProc = CALLBACK_proc;
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = CreateWindow("OTHER", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr);
    ASSERT_NE(w, 0);
    EXPECT_EQ(w16::window_class_name(w), "Other");
    EXPECT_FALSE(UnregisterClass("Other", inst));  // still in use
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("Other", inst));
    EXPECT_EQ(CreateWindow("Other", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr), 0);
}

TEST_F(Windows, CreationMessagesAndRecord) {
    int data = 42;
    seen_cs = nullptr;
    HWND w = CreateWindow("Plain", "Title", WS_POPUP | WS_VISIBLE, 5, 6, 30, 20, 0, 0, inst, &data);
    ASSERT_NE(w, 0);
    std::vector<UINT> got = messages_of(w);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], UINT(WM_CREATE));
    EXPECT_EQ(got[1], UINT(WM_SIZE));
    EXPECT_EQ(events[1].lp, MAKELONG(30, 20));
    ASSERT_NE(seen_cs, nullptr);
    EXPECT_EQ(seen_copy.lpCreateParams, &data);
    EXPECT_EQ(seen_copy.x, 5);
    EXPECT_EQ(seen_copy.cy, 20);
    EXPECT_STREQ(seen_copy.lpszName, "Title");
    EXPECT_EQ(w16::create_struct(events[0].lp), nullptr);  // dead once WM_CREATE returned
    DestroyWindow(w);

    // An invisible window gets its WM_SIZE when first shown.
    events.clear();
    w = CreateWindow("Plain", "", WS_POPUP, 0, 0, 30, 20, 0, 0, inst, nullptr);
    EXPECT_EQ(messages_of(w), std::vector<UINT>{WM_CREATE});
    ShowWindow(w, SW_SHOWNORMAL);
    std::vector<UINT> after = messages_of(w);
    EXPECT_NE(std::find(after.begin(), after.end(), UINT(WM_SIZE)), after.end());
    DestroyWindow(w);

    events.clear();
    create_result = -1;
    w = CreateWindow("Plain", "", WS_POPUP, 0, 0, 30, 20, 0, 0, inst, nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(events.back().msg, UINT(WM_DESTROY));
}

TEST_F(Windows, ClientAreaMetrics) {
    struct Case {
        const char* cls;
        DWORD style;
        int16_t w, h, cw, ch;
    } cases[] = {
        {"Menu", WS_OVERLAPPEDWINDOW, 340, 320, 332, 274},
        {"Plain", WS_OVERLAPPEDWINDOW, 340, 320, 332, 292},
        {"Menu", WS_SYSMENU | WS_THICKFRAME, 400, 314, 392, 268},
        {"Plain", WS_OVERLAPPED, 100, 80, 98, 58},  // caption and border
        {"Plain", WS_POPUP, 100, 80, 100, 80},
        {"Plain", WS_POPUP | WS_BORDER, 100, 80, 98, 78},
        {"Plain", WS_POPUP | WS_BORDER | WS_VSCROLL, 100, 80, 81, 78},
        {"Plain", WS_POPUP | WS_CAPTION, 100, 80, 98, 58},
    };
    for (const Case& c : cases) {
        HWND w = CreateWindow(c.cls, "", c.style, 0, 0, c.w, c.h, 0, 0, inst, nullptr);
        ASSERT_NE(w, 0);
        RECT r;
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, c.cw) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.ch) << std::hex << c.style;
        DestroyWindow(w);
    }
    HWND parent = CreateWindow("Plain", "", WS_POPUP, 0, 0, 300, 300, 0, 0, inst, nullptr);
    HWND tile = CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                             160, 10, 220, 220, parent, 2005, inst, nullptr);
    RECT r;
    GetClientRect(tile, &r);
    EXPECT_EQ(r.right, 201);
    EXPECT_EQ(r.bottom, 201);
    DestroyWindow(parent);
}

TEST_F(Windows, SystemMetrics) {
    struct { int16_t index, value; } cases[] = {
        {SM_CXSCREEN, 640}, {SM_CYSCREEN, 480}, {SM_CYCAPTION, 20}, {SM_CYMENU, 18},
        {SM_CXFRAME, 4}, {SM_CXBORDER, 1}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17},
    };
    for (auto c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

TEST_F(Windows, DestroyTakesChildrenAndOwnedFirst) {
    HWND top = CreateWindow("Plain", "top", WS_POPUP, 0, 0, 100, 100, 0, 0, inst, nullptr);
    HWND a = CreateWindow("Plain", "a", WS_CHILD, 0, 0, 10, 10, top, 1, inst, nullptr);
    HWND aa = CreateWindow("Plain", "aa", WS_CHILD, 0, 0, 5, 5, a, 1, inst, nullptr);
    HWND owned = CreateWindow("Plain", "owned", WS_POPUP, 0, 0, 10, 10, top, 0, inst, nullptr);
    events.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<HWND> order;
    for (const qt::Event& e : qt::of(events, WM_DESTROY)) order.push_back(e.w);
    EXPECT_EQ(order, (std::vector<HWND>{owned, aa, a, top}));
    for (HWND w : {top, a, aa, owned}) EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_EQ(GetWindowTextLength(a), 0);
    EXPECT_EQ(SetClassWord(top, GCW_HBRBACKGROUND, 0), 0);
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
}

TEST_F(Windows, CloseDestroysThroughDefWindowProc) {
    HWND w = CreateWindow("Plain", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr);
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(w));
    w = CreateWindow("Plain", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr);
    SendMessage(w, WM_SYSKEYDOWN, VK_F4, w16::key_lparam(0, true, false));
    EXPECT_FALSE(IsWindow(w));
    w = CreateWindow("Plain", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr);
    SendMessage(w, WM_SYSKEYDOWN, VK_F4, w16::key_lparam(0, false, false));  // F4 alone
    EXPECT_TRUE(IsWindow(w));
    DestroyWindow(w);
}

TEST_F(Windows, GeometryAndCoordinates) {
    HWND top = CreateWindow("Menu", "t", WS_OVERLAPPEDWINDOW, 30, 40, 340, 320, 0, 0, inst, nullptr);
    HWND child = CreateWindow("Plain", "", WS_CHILD | WS_BORDER, 10, 20, 50, 40, top, 7, inst, nullptr);
    RECT r;
    GetWindowRect(child, &r);
    // client of top at (30 + 4, 40 + 4 + 20 + 18)
    EXPECT_EQ(r.left, 34 + 10);
    EXPECT_EQ(r.top, 82 + 20);
    EXPECT_EQ(r.right, 34 + 60);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 34 + 10 + 1);
    EXPECT_EQ(p.y, 82 + 20 + 1);
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(w16::window(child)->parent, top);

    events.clear();
    ASSERT_TRUE(MoveWindow(child, 0, 0, 30, 25, FALSE));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().msg, UINT(WM_SIZE));
    EXPECT_EQ(events.back().lp, MAKELONG(28, 23));

    char buf[4];
    SetWindowText(top, "longer");
    EXPECT_EQ(GetWindowText(top, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "lon");
    EXPECT_EQ(GetWindowTextLength(top), 6);
    DestroyWindow(top);
}

TEST_F(Windows, DefaultPlacementAndZOrder) {
    HWND a = CreateWindow("Plain", "a", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, 0, 0, inst, nullptr);
    HWND b = CreateWindow("Plain", "b", WS_OVERLAPPED, CW_USEDEFAULT, 0, 100, 100, 0, 0, inst, nullptr);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_EQ(ra.right - ra.left, 480);
    EXPECT_EQ(ra.bottom - ra.top, 360);
    EXPECT_GE(ra.left, 0);
    EXPECT_NE(ra.left, rb.left);  // cascaded
    EXPECT_EQ(w16::top_windows().back(), b);
    BringWindowToTop(a);
    EXPECT_EQ(w16::top_windows().back(), a);
    DestroyWindow(a);
    DestroyWindow(b);
}

// A window brought to the top takes the windows it owns (a dialog, the dialog's box) above
// it, in their order, so that a dialog never lies under the window it is for.
TEST_F(Windows, BroughtToTheTopWithTheWindowsItOwns) {
    HWND main = CreateWindow("Plain", "main", WS_OVERLAPPED, 0, 0, 200, 200, 0, 0, inst, nullptr);
    HWND dialog = CreateWindow("Plain", "dialog", WS_POPUP, 20, 20, 100, 100, main, 0, inst, nullptr);
    HWND box = CreateWindow("Plain", "box", WS_POPUP, 30, 30, 50, 50, dialog, 0, inst, nullptr);
    HWND other = CreateWindow("Plain", "other", WS_OVERLAPPED, 0, 0, 300, 300, 0, 0, inst, nullptr);
    BringWindowToTop(main);
    EXPECT_EQ(w16::top_windows(), (std::vector<HWND>{other, main, dialog, box}));
    BringWindowToTop(dialog);
    EXPECT_EQ(w16::top_windows(), (std::vector<HWND>{other, main, dialog, box}));
    DestroyWindow(other);
    DestroyWindow(main);
}

TEST_F(Windows, ClassWords) {
    HWND w = CreateWindow("Plain", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr);
    HBRUSH grey = CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH old = HBRUSH(SetClassWord(w, GCW_HBRBACKGROUND, grey));
    EXPECT_EQ(old, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(w16::window(w)->cls->background, grey);
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    ASSERT_NE(arrow, 0);
    SetClassWord(w, GCW_HCURSOR, arrow);
    EXPECT_EQ(w16::window(w)->cls->cursor, arrow);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
    EXPECT_NE(LoadCursor(0, IDC_WAIT), arrow);
    EXPECT_NE(LoadIcon(0, IDI_APPLICATION), 0);
    EXPECT_EQ(LoadIcon(inst, "NO_SUCH_ICON"), 0);
    HICON icon = LoadIcon(inst, "ICON_1");
    EXPECT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(inst, "ICON_1"), icon);
    EXPECT_EQ(LoadIcon(inst, "SHORT"), 0);  // its directory runs past its end
    SetClassWord(w, GCW_HBRBACKGROUND, old);
    DestroyWindow(w);
    DeleteObject(grey);
}

TEST_F(Windows, FocusAndEnable) {
    HWND top = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, inst, nullptr);
    HWND child = CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1, inst, nullptr);
    EXPECT_EQ(GetFocus(), top);  // showing activated it
    events.clear();
    EXPECT_EQ(SetFocus(child), top);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].w, top);
    EXPECT_EQ(events[0].msg, UINT(WM_KILLFOCUS));
    EXPECT_EQ(events[1].w, child);
    EXPECT_EQ(events[1].msg, UINT(WM_SETFOCUS));
    EXPECT_EQ(events[1].wp, top);
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_EQ(GetFocus(), 0);  // focus leaves a disabled window
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    DestroyWindow(top);
}

}  // namespace
