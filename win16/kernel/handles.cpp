// handles.cpp: the table of live objects behind every handle.
#include "core.h"

#include <array>

namespace w16 {
namespace {

// Slot 0 is the null handle and 0xFFFF is HWND_BROADCAST; neither is ever given out.
constexpr size_t kSlots = 0xFFFF;
std::array<std::unique_ptr<Object>, kSlots> slots;
size_t next_slot = 1;

}  // namespace

HANDLE handle_new(std::unique_ptr<Object> obj) {
    for (size_t tries = 1; tries < kSlots; ++tries) {
        size_t i = next_slot;
        next_slot = next_slot + 1 < kSlots ? next_slot + 1 : 1;
        if (!slots[i]) {
            slots[i] = std::move(obj);
            return HANDLE(i);
        }
    }
    return 0;
}

Object* handle_get(HANDLE h, Kind k) {
    if (h == 0 || h >= kSlots) return nullptr;
    Object* o = slots[h].get();
    return o && o->kind == k ? o : nullptr;
}

Object* handle_object(HANDLE h) { return h != 0 && h < kSlots ? slots[h].get() : nullptr; }

void handle_free(HANDLE h) {
    if (h != 0 && h < kSlots) slots[h].reset();
}

}  // namespace w16
