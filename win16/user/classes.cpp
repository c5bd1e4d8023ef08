// SPDX-License-Identifier: MIT
// classes.cpp: window classes. Classes are registered per instance. The first copy of a
// program also writes a description of each class into "<runtime>/<program>.classes", one
// line a class:
//   NAME <TAB> style (hex) <TAB> exported procedure name <TAB> background <TAB> cursor
//        <TAB> icon <TAB> menu name
// with the background as "" (none), "stock:N" (a stock brush) or "rgb:XXXXXX" (a solid
// brush of that COLORREF). A later copy that creates a window of a class it did not
// register takes the description in, with its own procedure of that exported name.
// The file is only ever replaced whole (written beside it and renamed over it), never removed:
// a copy starting at any moment finds a complete set of descriptions, the last first copy's
// until the running one has registered its own.
#include "user.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

#include <sys/stat.h>

namespace w16 {
namespace {

std::vector<std::unique_ptr<WindowClass>> classes;

bool same_name(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

WindowClass* lookup(const char* name, HINSTANCE inst) {
    for (auto& c : classes)
        if (c->instance == inst && same_name(c->name, name)) return c.get();
    return nullptr;
}

std::string shared_path() {
    const Program* p = current_program();
    if (!p || !p->name || runtime_dir().empty()) return "";
    return runtime_dir() + "/" + p->name + ".classes";
}

const char* export_name(WindowProc proc) {
    const Program* p = current_program();
    if (!p) return nullptr;
    for (const ExportedProc& e : p->exports)
        if (e.proc == proc) return e.name;
    return nullptr;
}

WindowProc export_proc(const std::string& name) {
    const Program* p = current_program();
    if (!p) return nullptr;
    for (const ExportedProc& e : p->exports)
        if (e.name && name == e.name) return e.proc;
    return nullptr;
}

// What a brush is, in words another process understands: a stock brush by number, any other
// by the colour it paints (read back from one pixel painted with it).
std::string describe_brush(HBRUSH b) {
    if (!b) return "";
    for (int16_t i = WHITE_BRUSH; i <= NULL_BRUSH; ++i)
        if (GetStockObject(i) == b) return "stock:" + std::to_string(i);
    Surface s;
    s.resize(1, 1, 0);
    HDC dc = dc_for_surface(&s, POINT{0, 0}, RECT{0, 0, 1, 1}, "");
    if (!dc) return "";
    RECT r{0, 0, 1, 1};
    FillRect(dc, &r, b);
    dc_free(dc);
    char buf[16];
    std::snprintf(buf, sizeof buf, "rgb:%06x", unsigned(to_colorref(s.px[0])));
    return buf;
}

HBRUSH brush_from(const std::string& d) {
    if (d.rfind("stock:", 0) == 0) {
        int n = std::atoi(d.c_str() + 6);
        return n >= WHITE_BRUSH && n <= NULL_BRUSH ? HBRUSH(GetStockObject(int16_t(n))) : HBRUSH(0);
    }
    if (d.rfind("rgb:", 0) == 0 && d.size() == 10) {
        char* end = nullptr;
        unsigned long c = std::strtoul(d.c_str() + 4, &end, 16);
        if (end && *end == '\0') return CreateSolidBrush(COLORREF(c));
    }
    return 0;
}

bool plain_field(const std::string& s) {
    for (char c : s)
        if (c == '\t' || c == '\n' || c == '\r') return false;
    return true;
}

// Rewrites the descriptions of every shareable class of this (first) copy, atomically.
void share_write() {
    if (previous_instance() != 0) return;
    std::string path = shared_path();
    if (path.empty()) return;
    std::string text;
    for (auto& c : classes) {
        const char* proc = c->instance ? export_name(c->proc) : nullptr;
        if (!proc || !plain_field(c->name) || !plain_field(c->menu_name)) continue;
        char style[16];
        std::snprintf(style, sizeof style, "%04x", unsigned(c->style));
        text += c->name + "\t" + style + "\t" + proc + "\t" + describe_brush(c->background) + "\t" +
                cursor_name(c->cursor) + "\t" + icon_name(c->icon) + "\t" + c->menu_name + "\n";
    }
    // A regular file of the same descriptions as the last start's is left as it is: a rewrite
    // waits for the disk (the replacement is synced before it is renamed into place).
    struct stat st;
    std::string now;
    if (lstat(match_case(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        read_host_file(path.c_str(), text.size() + 1, now) && now == text)
        return;
    // Without them a later copy cannot create windows of these classes, and the user is
    // told what stopped them here; that copy then registers its own (it finds none).
    if (int err = replace_file(match_case(path).c_str(), text.data(), text.size(), 0666, true))
        std::fprintf(stderr, "%s: cannot write the window class descriptions %s: %s\n", current_program()->name,
                     path.c_str(), std::strerror(err));
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        size_t t = line.find('\t', start);
        f.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
        if (t == std::string::npos) return f;
        start = t + 1;
    }
}

// Finds a class in the shared descriptions and registers it for `inst`.
WindowClass* take_shared(const char* name, HINSTANCE inst) {
    std::string path = shared_path();
    std::string text;
    SharedClass d;
    if (path.empty() || !read_host_file(path.c_str(), kMaxSharedClasses + 1, text) ||
        !find_shared_class(text, name, &d))
        return nullptr;
    WindowProc proc = export_proc(d.proc);
    if (!proc) return nullptr;  // this copy exports no procedure of that name
    auto c = std::make_unique<WindowClass>();
    c->name = d.name;
    c->style = d.style;
    c->proc = proc;
    c->instance = inst;
    c->background = brush_from(d.background);
    c->cursor = cursor_by_name(d.cursor);
    c->icon = icon_by_name(d.icon);
    c->menu_name = d.menu_name;
    classes.push_back(std::move(c));
    return classes.back().get();
}

}  // namespace

bool find_shared_class(const std::string& text, const char* name, SharedClass* out) {
    if (text.size() > kMaxSharedClasses) return false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f = split_tabs(line);
        if (f.size() != 7 || !same_name(f[0], name)) continue;
        char* end = nullptr;
        unsigned long style = std::strtoul(f[1].c_str(), &end, 16);
        if (f[1].empty() || *end != '\0' || style > 0xFFFF) return false;
        *out = SharedClass{f[0], UINT(style), f[2], f[3], f[4], f[5], f[6]};
        return true;
    }
    return false;
}

WindowClass* find_class(const char* name, HINSTANCE inst) {
    if (!name) return nullptr;
    if (WindowClass* c = lookup(name, inst)) return c;
    if (WindowClass* c = lookup(name, 0)) return c;  // the layer's own classes
    if (previous_instance() != 0 && get<Instance>(inst)) return take_shared(name, inst);
    return nullptr;
}

WindowClass* layer_class(const char* name, WindowProc proc, HBRUSH background) {
    if (WindowClass* c = lookup(name, 0)) return c;
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->proc = proc;
    c->background = background;
    c->cursor = cursor_by_name("arrow");
    classes.push_back(std::move(c));
    return classes.back().get();
}

}  // namespace w16

using namespace w16;

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return FALSE;
    if (!get<Instance>(wc->hInstance) || lookup(wc->lpszClassName, wc->hInstance)) return FALSE;
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName) c->menu_name = wc->lpszMenuName;
    classes.push_back(std::move(c));
    share_write();
    return TRUE;
}

BOOL UnregisterClass(const char* name, HINSTANCE inst) {
    if (!name) return FALSE;
    for (size_t i = 0; i < classes.size(); ++i) {
        WindowClass* c = classes[i].get();
        if (c->instance != inst || !same_name(c->name, name)) continue;
        if (c->windows > 0) return FALSE;
        classes.erase(classes.begin() + long(i));
        return TRUE;
    }
    return FALSE;
}

WORD SetClassWord(HWND w, int16_t index, WORD value) {
    Window* win = window(w);
    if (!win) return 0;
    WORD* word = nullptr;
    switch (index) {
    case GCW_HBRBACKGROUND: word = &win->cls->background; break;
    case GCW_HCURSOR: word = &win->cls->cursor; break;
    case GCW_HICON: word = &win->cls->icon; break;
    default: return 0;
    }
    WORD old = *word;
    *word = value;
    share_write();
    return old;
}
