// SPDX-License-Identifier: MIT
// fields: a small program on the layer alone for typing on a real screen. A main window
// "Fields" holds one edit field, which has the focus; each change of its text is written,
// byte for byte, to "fields.txt" in the working directory. The menu "&Field" has "&Clear",
// which empties the field.
#include "win16.h"
#include "win16_host.h"
#include "layout.h"

namespace {

constexpr int16_t kEdit = 10, kClear = 1;
HWND edit = 0;

void save() {
    char text[1024];
    int16_t n = GetWindowText(edit, text, int16_t(sizeof text));
    w16::replace_host_file("fields.txt", std::string(text, size_t(n > 0 ? n : 0)));
}

LRESULT main_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        if (wp == kEdit && HIWORD(DWORD(lp)) == EN_CHANGE) save();
        if (wp == kClear) SendMessage(edit, WM_SETTEXT, 0, w16::pointer_key(""));
        return 0;
    case WM_SETFOCUS: SetFocus(edit); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace

const w16::Program& w16::program() {
    static const w16::Resources res{{{"FIELDS", w16::MenuDef{{{"&Field", 0, {{"&Clear", kClear, {}}}}}}}}, {}, {}, {}};
    static const w16::Program p{.name = "fields", .resources = &res, .exports = {{"FieldsProc", main_proc}},
                                .layout = &kit_layout};
    return p;
}

int16_t WINMAIN(HINSTANCE inst, HINSTANCE prev, const char*, int16_t show) {
    if (!prev) {
        WNDCLASS wc{};
        wc.lpfnWndProc = main_proc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
        wc.lpszMenuName = "FIELDS";
        wc.lpszClassName = "FieldsMain";
        if (!RegisterClass(&wc)) return 1;
    }
    HWND main = CreateWindow("FieldsMain", "Fields", WS_OVERLAPPEDWINDOW, 10, 10, 320, 100, 0, 0, inst, nullptr);
    if (!main) return 1;
    edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 8, 8, 290, 24, main, kEdit, inst, nullptr);
    if (!edit) return 1;
    ShowWindow(main, show);
    UpdateWindow(main);
    SetFocus(edit);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return int16_t(m.wParam);
}
