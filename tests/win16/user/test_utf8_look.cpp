// SPDX-License-Identifier: MIT
// Names in UTF-8 as the controls and message boxes show them, compared pixel for pixel with
// small reference pictures (tests/data/utf8).
#include "control_host.h"
#include "dialog_driver.h"
#include "pictures.h"

namespace {

// The part of a top-level window's surface under a child window's outer rectangle.
w16::Surface crop(HWND child) {
    w16::Window* w = w16::window(child);
    RECT r = w16::window_on_surface(w);
    const w16::Surface& from = *w16::top_level(w)->surface;
    w16::Surface out;
    out.resize(r.right - r.left, r.bottom - r.top);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.row(y)[x] = from.row(r.top + y)[r.left + x];
    return out;
}

class Utf8Look : public ControlHost {};

TEST_F(Utf8Look, ListOfNames) {
    HWND l = make("listbox", "", DWORD(WS_BORDER) | LBS_SORT, 10, 10, 130, 5 * w16::listbox_item_height() + 2);
    for (const char* e : {"[Z\xC3\xBCrich]", "[Krak\xC3\xB3w]", "\xC3\x85ngstr\xC3\xB6m.qcd", "\xE6\x9D\xB1\xE4\xBA\xAC.qcd",
                          "Z\xC3rich.qcd"})  // the last is no UTF-8: a box for the damaged byte
        SendMessage(l, LB_ADDSTRING, 0, w16::pointer_key(e));
    SendMessage(l, LB_SETCURSEL, 1, 0);
    drain();
    qt::expect_picture(crop(l), "utf8", "list.png");
}

TEST_F(Utf8Look, EditField) {
    HWND e = make("edit", "S\xC3\xA3o Paulo/\xC5\x81\xC3\xB3" "d\xC5\xBA", WS_BORDER, 10, 10, 150, 24);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELONG(5, 14));  // "Paulo/Łód"
    drain();
    qt::expect_picture(crop(e), "utf8", "edit.png");
}

TEST_F(Utf8Look, MessageBox) {
    w16::Surface s;
    dd::will_run({dd::shoot(&s), [] { dd::key(VK_RETURN); }});
    w16::message_box(host, "Krak\xC3\xB3w_g\xC3\xB3ry.qcd\n\xD0\x94\xD0\xBE\xD0\xBC \xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1",
                     "Z\xC3\xBCrich", MB_OK);
    qt::expect_picture(s, "utf8", "msgbox.png");
}

}  // namespace
