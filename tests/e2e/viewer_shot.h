// SPDX-License-Identifier: MIT
// viewer_shot.h: where the viewer's client area lies in a shot of its window, and what it shows.
#pragma once

#include "test_support.h"

#include <cstdint>
#include <set>

namespace {

constexpr int kClientX = 4, kClientY = 42;  // the client area in a window shot: frame, caption, menu
constexpr int kClientW = 332, kClientH = 274;

// The colours of the client area.
inline std::set<uint32_t> client_colours(const qt::Image& img) {
    std::set<uint32_t> c;
    for (int y = kClientY; y < kClientY + kClientH && y < img.h; ++y)
        for (int x = kClientX; x < kClientX + kClientW && x < img.w; ++x) c.insert(img.at(x, y));
    return c;
}

}  // namespace
