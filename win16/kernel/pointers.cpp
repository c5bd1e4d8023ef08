// SPDX-License-Identifier: MIT
// pointers.cpp: 32-bit keys for pointers carried in message parameters.
#include "core.h"

#include <array>

namespace w16 {
namespace {

// A key is the slot number in the low 12 bits and a use count above it, so a key whose slot
// has been reused since no longer matches. Key 0 is never made.
constexpr uint32_t kSlots = 4096;
struct Slot { const void* p = nullptr; uint32_t key = 0; };
std::array<Slot, kSlots> slots;
uint32_t uses = 0;

}  // namespace

LPARAM pointer_key(const void* p) {
    if (!p) return 0;
    ++uses;
    uint32_t key = (uses << 12) | (uses % kSlots);
    if (key == 0) key = kSlots;  // wrapped round to 0: take the next key of that slot
    Slot& s = slots[key % kSlots];
    s.p = p;
    s.key = key;
    return LPARAM(key);
}

void* pointer_of_key(LPARAM key) {
    const uint32_t k = uint32_t(key);
    if (k == 0) return nullptr;
    const Slot& s = slots[k % kSlots];
    return s.key == k ? const_cast<void*>(s.p) : nullptr;
}

}  // namespace w16
