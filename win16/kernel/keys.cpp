// SPDX-License-Identifier: MIT
// keys.cpp: the keys of the US layout, shared by USER (scripts type characters through them)
// and the backends (a host key's character with the modifiers held).
#include "core.h"

#include <cctype>

namespace w16 {
namespace {

// The keys of the US layout that type punctuation: unshifted, shifted, virtual key.
struct Punct { char plain, shifted; WPARAM vk; };
constexpr Punct kPunct[] = {
    {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD}, {'.', '>', 0xBE},
    {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC}, {']', '}', 0xDD},
    {'\'', '"', 0xDE}, {'1', '!', '1'}, {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'},
    {'5', '%', '5'}, {'6', '^', '6'}, {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'},
    {'0', ')', '0'},
};

}  // namespace

char key_char(char base, int mods) {
    if (!base) return 0;
    if (std::isalpha((unsigned char)base)) {
        if (mods & kCtrl) return char(std::tolower((unsigned char)base) - 'a' + 1);
        return (mods & kShift) ? char(std::toupper((unsigned char)base)) : base;
    }
    if (mods & kShift)
        for (const Punct& p : kPunct)
            if (p.plain == base) return p.shifted;
    return base;
}

WPARAM key_for_char(char c, int* mods) {
    *mods = 0;
    if (std::isalpha((unsigned char)c)) {
        if (std::isupper((unsigned char)c)) *mods = kShift;
        return WPARAM(std::toupper((unsigned char)c));
    }
    if (c == ' ') return VK_SPACE;
    for (const Punct& p : kPunct) {
        if (p.plain == c) return p.vk;
        if (p.shifted == c) {
            *mods = kShift;
            return p.vk;
        }
    }
    return 0;
}

}  // namespace w16
