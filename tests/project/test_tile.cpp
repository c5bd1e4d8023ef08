// SPDX-License-Identifier: MIT
// The start-tile map's scale and unscrolled view for a world size, set before the map
// window exists.
#include "project.h"
#include "tile.h"

#include <gtest/gtest.h>

TEST(TileMap, ScaleAndViewFollowTheWorldSize) {
    struct Case {
        int16_t width, height, cell, origin_x, origin_y, href, vref;
    };
    const Case cases[] = {
        {1, 1, 190, 5, 195, 0, 0},  {2, 2, 90, 100, 100, 1, 1},  {3, 3, 60, 70, 130, 1, 1},
        {4, 4, 40, 100, 100, 2, 2}, {5, 5, 30, 85, 115, 2, 2},   {6, 6, 30, 100, 100, 3, 3},
        {7, 7, 20, 90, 110, 3, 3},  {9, 9, 20, 90, 110, 4, 4},   {10, 10, 10, 100, 100, 5, 5},
        {99, 99, 10, 95, 105, 49, 49},
        // The larger side sets the scale; each side's oddness shifts its own axis.
        {3, 1, 60, 70, 130, 1, 0},  {2, 7, 20, 100, 110, 1, 3},  {99, 1, 10, 95, 105, 49, 0},
    };
    ASSERT_EQ(tile_window, 0);
    for (const Case& c : cases) {
        width = c.width;
        height = c.height;
        resize();
        EXPECT_EQ(cell_size, c.cell) << c.width << "x" << c.height;
        EXPECT_EQ(origin_x, c.origin_x) << c.width << "x" << c.height;
        EXPECT_EQ(origin_y, c.origin_y) << c.width << "x" << c.height;
        EXPECT_EQ(hscroll_ref, c.href) << c.width << "x" << c.height;
        EXPECT_EQ(hscroll_pos, c.href) << c.width << "x" << c.height;
        EXPECT_EQ(vscroll_ref, c.vref) << c.width << "x" << c.height;
        EXPECT_EQ(vscroll_pos, c.vref) << c.width << "x" << c.height;
    }
}

TEST(TileMap, ResizeKeepsTheStartTileInTheWorld) {
    width = height = 10;
    x_sel = 200000;
    z_sel = -150000;
    resize();
    EXPECT_EQ(x_sel, 200000);
    width = height = 2;
    resize();
    EXPECT_EQ(x_sel, 0);
    EXPECT_EQ(z_sel, -50000);
}
