// SPDX-License-Identifier: MIT
// The paint cycle: update regions, erasing, paint order, clipping of window DCs, scroll bars.
#include "test_support.h"
#include "user/user.h"

#include <gtest/gtest.h>

namespace {

struct Paint {
    HWND w;
    RECT rc;
    BOOL erase_left;  // fErase: the window must erase itself
    bool erased;      // WM_ERASEBKGND came before
};
std::vector<Paint> paints;
std::vector<HWND> erased;
HBRUSH paint_brush = 0;  // when set, WM_PAINT of fill_window fills its whole client with it
HWND fill_window = 0;

LRESULT painting_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) erased.push_back(w);
    if (msg != WM_PAINT) return DefWindowProc(w, msg, wp, lp);
    PAINTSTRUCT ps;
    size_t before = erased.size();
    HDC dc = BeginPaint(w, &ps);
    paints.push_back(Paint{w, ps.rcPaint, ps.fErase, erased.size() > before});
    if (paint_brush && w == fill_window) {
        RECT all;
        GetClientRect(w, &all);
        FillRect(dc, &all, paint_brush);
    }
    EndPaint(w, &ps);
    return 0;
}

constexpr COLORREF kRed = RGB(200, 0, 0), kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 200);

class Painting : public qt::HeadlessTest {
protected:
    void SetUp() override {
        start("test_paint");
        static HBRUSH red = CreateSolidBrush(kRed);
        ASSERT_TRUE(qt::register_class(inst, "Red", painting_proc, red));
        ASSERT_TRUE(qt::register_class(inst, "White", painting_proc, HBRUSH(GetStockObject(WHITE_BRUSH))));
        paint_brush = 0;
    }
    void TearDown() override {
        paint_brush = 0;
        for (HWND w : made) DestroyWindow(w);
        drain();
        if (blue) DeleteObject(blue);
    }
    // A 40 x 30 red pop-up at the screen's corner with a white 10 x 8 child at (10, 10).
    void make(DWORD top_style, DWORD child_style = WS_CHILD | WS_VISIBLE) {
        top = CreateWindow("Red", "", WS_POPUP | WS_VISIBLE | top_style, 0, 0, 40, 30, 0, 0, inst, nullptr);
        child = CreateWindow("White", "", child_style, 10, 10, 10, 8, top, 1, inst, nullptr);
        made.push_back(top);
        drain();
        paints.clear();
        erased.clear();
    }
    COLORREF pixel(HWND w, int16_t x, int16_t y) {
        HDC dc = GetDC(w);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(w, dc);
        return c;
    }
    HWND top = 0, child = 0;
    HBRUSH blue = 0;
    std::vector<HWND> made;
};

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Painting, EraseFillsWithTheClassBrush) {
    make(0);
    EXPECT_EQ(pixel(top, 0, 0), kRed);
    EXPECT_EQ(pixel(top, 39, 29), kRed);
    EXPECT_EQ(pixel(top, 12, 12), kWhite);  // the child's pixels on the shared surface
    EXPECT_EQ(pixel(child, 0, 0), kWhite);
    EXPECT_EQ(pixel(child, 9, 7), kWhite);
    EXPECT_EQ(pixel(child, 10, 0), 0xFFFFFFFFu);  // outside the child's client
    EXPECT_EQ(pixel(top, 40, 0), 0xFFFFFFFFu);
}

TEST_F(Painting, ChildDrawingStaysInItsClient) {
    make(0, WS_CHILD | WS_VISIBLE | WS_BORDER);
    HDC dc = GetDC(child);
    EXPECT_EQ(SetPixel(dc, 0, 0, kBlue), kBlue);  // client (0, 0) is window (1, 1)
    EXPECT_EQ(SetPixel(dc, 8, 0, kBlue), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, -1, 0, kBlue), 0xFFFFFFFFu);
    ReleaseDC(child, dc);
    EXPECT_EQ(pixel(top, 11, 11), kBlue);
    EXPECT_EQ(pixel(top, 10, 10), RGB(0, 0, 0));  // the border
    EXPECT_EQ(pixel(top, 19, 11), RGB(0, 0, 0));
    EXPECT_EQ(pixel(top, 20, 11), kRed);
}

TEST_F(Painting, ParentsPaintBeforeChildrenAndOnlyWhenAsked) {
    make(0);
    InvalidateRect(top, nullptr, TRUE);
    MSG m;
    std::vector<HWND> order;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_PAINT) order.push_back(m.hwnd);
        DispatchMessage(&m);
    }
    EXPECT_EQ(order, (std::vector<HWND>{top, child}));
    EXPECT_EQ(erased, (std::vector<HWND>{top, child}));

    paints.clear();
    erased.clear();
    RECT a{1, 2, 5, 6}, b{20, 3, 25, 9};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, FALSE);
    drain();
    ASSERT_EQ(paints.size(), 1u);  // the child lies outside both
    EXPECT_TRUE(same(paints[0].rc, RECT{1, 2, 25, 9}));
    EXPECT_FALSE(paints[0].erased);
    EXPECT_FALSE(paints[0].erase_left);
    EXPECT_TRUE(erased.empty());
}

TEST_F(Painting, ClipChildrenKeepsTheParentOffItsChildren) {
    struct Case { DWORD style; bool child_painted; COLORREF in_child; };
    const Case cases[] = {{0, true, kWhite}, {WS_CLIPCHILDREN, false, kWhite}};
    for (const Case& c : cases) {
        make(c.style);
        blue = blue ? blue : CreateSolidBrush(kBlue);
        paint_brush = blue;
        fill_window = top;
        InvalidateRect(top, nullptr, TRUE);
        drain();
        paint_brush = 0;
        bool child_painted = false;
        for (const Paint& p : paints) child_painted |= p.w == child;
        EXPECT_EQ(child_painted, c.child_painted) << c.style;
        // Painting the child white again after the parent, or never letting the parent there,
        // both leave it white; but the parent's own pixels are blue.
        EXPECT_EQ(pixel(top, 12, 12), c.in_child) << c.style;
        EXPECT_EQ(pixel(top, 2, 2), kBlue) << c.style;
        DestroyWindow(top);
        made.clear();
        drain();
    }
}

TEST_F(Painting, UpdateWindowPaintsAtOnceAndHiddenWindowsWait) {
    make(0);
    InvalidateRect(top, nullptr, TRUE);
    UpdateWindow(top);
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].w, top);
    EXPECT_EQ(paints[1].w, child);

    paints.clear();
    ShowWindow(child, SW_HIDE);
    drain();  // the parent repaints where the child was
    EXPECT_EQ(pixel(top, 12, 12), kRed);
    paints.clear();
    InvalidateRect(child, nullptr, TRUE);
    drain();
    EXPECT_TRUE(paints.empty());
    ShowWindow(child, SW_SHOW);
    drain();
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints.back().w, child);
}

TEST_F(Painting, ScrollBarStateAndThumb) {
    HWND w = CreateWindow("White", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 40, 100, 0, 0, inst, nullptr);
    made.push_back(w);
    drain();
    SetScrollRange(w, SB_VERT, 0, 10, TRUE);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 5, TRUE), 0);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 50, TRUE), 5);
    const w16::Window& win = *w16::window(w);
    EXPECT_EQ(win.vscroll.pos, 10);  // kept in the range
    EXPECT_EQ(win.vscroll.min, 0);
    EXPECT_EQ(win.vscroll.max, 10);
    EXPECT_EQ(win.hscroll.pos, 0);
    // The bar is x 23..40; the shaft between the arrow boxes y 17..83; a 17-pixel thumb.
    const w16::Surface& s = *w16::window(w)->surface;
    auto at = [&](int x, int y) { return s.row(y)[x]; };
    EXPECT_EQ(at(30, 66), 0x000000u);  // the thumb's top edge at the bottom of the shaft
    EXPECT_EQ(at(30, 40), 0xC0C0C0u);
    SetScrollPos(w, SB_VERT, 0, TRUE);
    EXPECT_EQ(at(30, 17), 0x000000u);
    EXPECT_EQ(at(30, 66), 0xC0C0C0u);
    EXPECT_EQ(at(22, 50), 0xFFFFFFu);  // the client beside it
}

}  // namespace
