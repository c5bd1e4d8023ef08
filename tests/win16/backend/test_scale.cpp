// SPDX-License-Identifier: MIT
// The screen's scale: how many pixels of the display show one pixel of the layer.
#include "backend/backend.h"

#include <gtest/gtest.h>

namespace {

// W16_SCALE when it is a whole number from 1 to 8, else the display's density decides.
TEST(ScreenScale, FollowsTheSettingElseTheDensity) {
    const struct { const char* setting; float dpi; int scale; } cases[] = {
        {nullptr, 0, 1},   {nullptr, 96, 1},  {"", 143.9f, 1}, {nullptr, 144, 2}, {nullptr, 239, 2},
        {nullptr, 240, 3}, {nullptr, 600, 3}, {"1", 300, 1},   {"2", 96, 2},      {"8", 96, 8},
        {"0", 192, 2},     {"9", 96, 1},      {"2x", 96, 1},   {"-2", 240, 3},    {"two", 96, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w16::screen_scale(c.setting, c.dpi), c.scale) << (c.setting ? c.setting : "unset") << " " << c.dpi;
}

}  // namespace
