// SPDX-License-Identifier: MIT
// handles.cpp: the table of live objects behind every handle.
#include "core.h"

namespace w16 {

// Slot 0 stays empty, so that the null handle finds no object.
std::unique_ptr<Object> handle_slots[size_t(HANDLE(~0)) + 1];

namespace {

size_t next_slot = 1;

}  // namespace

HANDLE handle_new(std::unique_ptr<Object> obj) {
    for (size_t tries = 1; tries < kHandleSlots; ++tries) {
        size_t i = next_slot;
        next_slot = next_slot + 1 < kHandleSlots ? next_slot + 1 : 1;
        if (!handle_slots[i]) {
            handle_slots[i] = std::move(obj);
            return HANDLE(i);
        }
    }
    return 0;
}

}  // namespace w16
