// SPDX-License-Identifier: MIT
// cursor.cpp: the system cursors (arrow, hourglass), the application icon and icons from the
// program's ICO resources. Predefined cursors and icons are found with a null instance, as
// on the platform; each is one stock object, made on first use.
#include "user.h"

#include <cstdint>
#include <map>

namespace w16 {
namespace {

constexpr uintptr_t kArrowId = 32512, kWaitId = 32514, kApplicationId = 32512;
HCURSOR current = 0;
HCURSOR stock_cursors[2] = {0, 0};
std::map<std::string, HICON> icons;

HCURSOR stock_cursor(CursorShape s) {
    HCURSOR& h = stock_cursors[int(s)];
    if (!get<Cursor>(h)) h = handle_new(std::make_unique<Cursor>(s));
    return h;
}

HICON icon_named(const std::string& name) {
    auto it = icons.find(name);
    if (it != icons.end() && get<Icon>(it->second)) return it->second;
    HICON h = handle_new(std::make_unique<Icon>(name));
    if (h) icons[name] = h;
    return h;
}

// An ICO file: a 6-byte header (reserved 0, type 1, image count) and 16 bytes per image.
bool plausible_ico(const std::vector<uint8_t>& b) {
    LeReader in(b.data(), b.size());
    unsigned reserved = in.u16(), type = in.u16(), count = in.u16();
    return in.ok() && reserved == 0 && type == 1 && count > 0 && 6 + 16 * size_t(count) <= b.size();
}

}  // namespace

CursorShape cursor_shape(HCURSOR c) {
    Cursor* cur = get<Cursor>(c);
    return cur ? cur->shape : CursorShape::Arrow;
}

std::string cursor_name(HCURSOR c) {
    Cursor* cur = get<Cursor>(c);
    if (!cur) return "";
    return cur->shape == CursorShape::Wait ? "wait" : "arrow";
}

HCURSOR cursor_by_name(const std::string& n) {
    if (n == "arrow") return stock_cursor(CursorShape::Arrow);
    if (n == "wait") return stock_cursor(CursorShape::Wait);
    return 0;
}

std::string icon_name(HICON i) {
    Icon* icon = get<Icon>(i);
    if (!icon) return "";
    return icon->name.empty() ? "application" : "res:" + icon->name;
}

HICON icon_by_name(const std::string& n) {
    if (n == "application") return icon_named("");
    if (n.rfind("res:", 0) == 0) {
        std::string name = n.substr(4);
        const Resources* res = program_resources();
        if (res)
            for (const auto& ico : res->icons)
                if (ico.first == name && plausible_ico(ico.second)) return icon_named(name);
    }
    return 0;
}

}  // namespace w16

using namespace w16;

HCURSOR LoadCursor(HINSTANCE inst, const char* name) {
    if (inst != 0) return 0;  // the programs have no cursor resources
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id == kArrowId) return stock_cursor(CursorShape::Arrow);
    if (id == kWaitId) return stock_cursor(CursorShape::Wait);
    return 0;
}

HCURSOR SetCursor(HCURSOR c) {
    HCURSOR old = current;
    if (c && !get<Cursor>(c)) return old;
    current = c;
    if (c != old) screen_set_cursor(c);
    return old;
}

HICON LoadIcon(HINSTANCE inst, const char* name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (inst == 0) return id == kApplicationId ? icon_named("") : HICON(0);
    if (id < 0x10000 || !get<Instance>(inst)) return 0;
    const Resources* res = program_resources();
    if (!res) return 0;
    for (const auto& ico : res->icons)
        if (ico.first == name) return plausible_ico(ico.second) ? icon_named(ico.first) : HICON(0);
    return 0;
}
