// SPDX-License-Identifier: MIT
// scale.cpp: the whole-number scale of the real screen. Every pixel of the layer is shown as
// a square of scale x scale host pixels, so programs laid out for VGA screens keep their
// look (crisp, nearest-neighbour) and a usable size on high-density displays.
#include "backend.h"

#include <cstdio>
#include <cstdlib>

namespace w16 {

int screen_scale(const char* setting, float dpi) {
    if (setting && *setting) {
        char* end = nullptr;
        long n = std::strtol(setting, &end, 10);
        if (*end == '\0' && n >= 1 && n <= kMaxScreenScale) return int(n);
        std::fprintf(stderr, "win16: W16_SCALE=%s is not a whole number from 1 to %d; using the display's\n",
                     setting, kMaxScreenScale);
    }
    if (dpi >= 240) return 3;
    if (dpi >= 144) return 2;
    return 1;
}

}  // namespace w16
