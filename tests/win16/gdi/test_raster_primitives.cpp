// SPDX-License-Identifier: MIT
// The rectangle vocabulary and the raster primitives called directly, below GDI's entry points.
#include "gdi/gdi.h"

#include <gtest/gtest.h>

namespace {

using w16::Surface;

TEST(Rect, IntersectionWithoutOverlapIsEmptyNotInverted) {
    struct Case { RECT a, b, want; } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {20, 0, 30, 10}, {20, 0, 20, 10}},  // apart sideways
        {{0, 20, 10, 30}, {0, 0, 10, 10}, {0, 20, 10, 20}},  // apart up and down
        {{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}},  // touching corners
    };
    for (const Case& c : cases) {
        RECT r = w16::intersect(c.a, c.b);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
        EXPECT_EQ(w16::empty(r), r.right == r.left || r.bottom == r.top);
    }
}

TEST(Rect, OffsetAndInsetClampInsteadOfWrapping) {
    // A rectangle moved past the 16-bit range stays far off: wrapped round, it would come
    // back onto the surface.
    RECT far = w16::offset(RECT{32000, -32000, 32700, -31000}, 1000, -1000);
    EXPECT_EQ(far.left, 32767);
    EXPECT_EQ(far.right, 32767);
    EXPECT_EQ(far.top, -32768);
    EXPECT_EQ(far.bottom, -32000);
    EXPECT_TRUE(w16::empty(far));
    RECT wide = w16::inset(RECT{-32768, 0, 32767, 10}, -5);
    EXPECT_EQ(wide.left, -32768);
    EXPECT_EQ(wide.right, 32767);
    EXPECT_FALSE(w16::contains(w16::offset(RECT{0, 0, 10, 10}, 30000, 30000), 5, 5));
}

TEST(DottedFrame, TouchesEveryOtherOutlinePixelOnceSoXorTwiceLeavesNoTrace) {
    // Frames one pixel high or wide share their rows and columns: each pixel still once.
    const RECT frames[] = {{1, 1, 7, 5}, {0, 0, 6, 1}, {2, 0, 3, 5}, {3, 3, 4, 4}, {-3, -2, 5, 4}};
    for (const RECT& r : frames) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        Surface s;
        s.resize(8, 6, 0x123456);
        const RECT clip{0, 0, 8, 5};  // the last row is outside it
        w16::raster_dotted_frame(s, clip, r, 0xFFFFFF, R2_XORPEN);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const bool edge = w16::contains(r, x, y) && (x == r.left || x == r.right - 1 ||
                                                        y == r.top || y == r.bottom - 1);
                const bool dot = edge && (x + y) % 2 == 0 && y < clip.bottom;
                EXPECT_EQ(s.row(y)[x], dot ? 0x123456u ^ 0xFFFFFF : 0x123456u) << x << "," << y;
            }
        w16::raster_dotted_frame(s, clip, r, 0xFFFFFF, R2_XORPEN);
        for (uint32_t p : s.px) ASSERT_EQ(p, 0x123456u);
    }
}

// The primitives write only inside the clip they are given, which lies within the surface:
// builds with assertions stop a caller that breaks that before any pixel is written. A build
// without assertions (NDEBUG) has nothing to stop it, so the test is only in those that keep
// them, such as the sanitizer build of scripts/test-sanitize.
#ifndef NDEBUG
TEST(RasterContract, ClipsOutsideTheSurfaceStopAssertingBuilds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Surface s, small;
    s.resize(4, 4);
    small.resize(2, 2);
    const POINT tri[] = {{0, 0}, {3, 0}, {0, 3}};
    const uint32_t px = 0;
    EXPECT_DEATH(w16::raster_fill(s, RECT{0, 0, 5, 4}, 0, R2_COPYPEN), "Assertion");
    EXPECT_DEATH(w16::raster_line(s, RECT{-1, 0, 4, 4}, 0, 0, 3, 3, 0, R2_COPYPEN), "Assertion");
    EXPECT_DEATH(w16::raster_polygon(s, RECT{0, 0, 4, 9}, tri, 3, 0, 0, &px, &px, R2_COPYPEN), "Assertion");
    EXPECT_DEATH(w16::raster_blit(s, 3, 3, small, 0, 0, 2, 2, w16::BlitMode{}), "Assertion");
    EXPECT_DEATH(w16::raster_blit(s, 0, 0, small, 1, 0, 2, 2, w16::BlitMode{}), "Assertion");
    // An empty clip lets nothing through, wherever it lies.
    w16::raster_line(s, RECT{9, 9, 9, 9}, 0, 0, 3, 3, 0, R2_COPYPEN);
    for (uint32_t p : s.px) EXPECT_EQ(p, 0xFFFFFFu);
}
#endif

}  // namespace
