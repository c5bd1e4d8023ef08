// SPDX-License-Identifier: MIT
// pictures.h: what the layer drew, compared pixel for pixel with small reference pictures
// under tests/data. W16_SHOT_DIR names a directory to keep pictures in: a picture that differs
// from its reference is written there (which is also how references are made again after a
// deliberate change of the look; then look at each one before keeping it), and tests that
// check a picture point by point keep theirs there too, for a person to see.
#pragma once

#include "core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qt {

// Writes the picture as NAME in $W16_SHOT_DIR when that is set.
inline void keep_shot(const w16::Surface& s, const std::string& name) {
    if (const char* dir = std::getenv("W16_SHOT_DIR")) w16::write_png(s, std::string(dir) + "/" + name);
}

// Expects the picture to be tests/data/FOLDER/NAME to the pixel; keeps it when not.
inline void expect_picture(const w16::Surface& s, const std::string& folder, const std::string& name) {
    Image ref;
    bool same = read_png(std::string(QOR_TEST_DATA) + "/" + folder + "/" + name, &ref) && ref.w == s.w && ref.h == s.h;
    for (int y = 0; same && y < s.h; ++y)
        for (int x = 0; same && x < s.w; ++x) same = ref.at(x, y) == s.row(y)[x];
    if (!same) keep_shot(s, name);
    EXPECT_TRUE(same) << folder << "/" << name << " differs from its reference picture";
}

}  // namespace qt
