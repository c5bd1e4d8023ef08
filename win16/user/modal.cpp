// SPDX-License-Identifier: MIT
// modal.cpp: the modal loop of message boxes and dialogs. Loops nest: a box opened from a
// box runs its own loop inside the outer one.
#include "user.h"

#include <algorithm>

namespace w16 {
namespace {

struct Modal {
    HWND w;
    bool ended;
    int16_t result;
};
std::vector<Modal> modals;
bool quitting = false;  // quit_program was called: no modal loop runs any more

Modal* find(HWND w) {
    for (Modal& m : modals)
        if (m.w == w) return &m;
    return nullptr;
}

}  // namespace

int16_t modal_run(HWND w, HWND owner, int16_t gone, ModalFilter filter) {
    if (!window(w)) return gone;
    if (quitting) {
        DestroyWindow(w);
        return gone;
    }
    bool owner_was_disabled = owner && window(owner) ? EnableWindow(owner, FALSE) : false;
    modals.push_back(Modal{w, false, gone});
    MSG m;
    for (;;) {
        Modal* me = find(w);
        if (!me || me->ended || !window(w)) break;
        if (!GetMessage(&m, 0, 0, 0)) {
            PostQuitMessage(int16_t(m.wParam));
            break;
        }
        if (filter && window(w) && filter(w, m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    int16_t result = find(w) ? find(w)->result : gone;
    modals.erase(std::remove_if(modals.begin(), modals.end(), [w](const Modal& x) { return x.w == w; }),
                 modals.end());
    if (owner && window(owner) && !owner_was_disabled) EnableWindow(owner, TRUE);
    if (window(w)) DestroyWindow(w);
    return result;
}

void modal_end(HWND w, int16_t result) {
    if (Modal* m = find(w)) {
        m->ended = true;
        m->result = result;
        post(w, WM_NULL, 0, 0);  // GetMessage may be waiting: let the loop look again
    }
}

void quit_program() {
    quitting = true;
    for (const Modal& m : modals) modal_end(m.w, m.result);
    // Posted, so they are handled once the loops have ended and the owners are enabled again;
    // WM_QUIT comes after every posted message.
    for (HWND t : top_windows())
        if (IsWindowVisible(t)) post(t, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostQuitMessage(0);
}

}  // namespace w16
