// atoms.cpp: registered window messages. Each text gets one number in 0xC000..0xFFFF for the
// life of the process, compared without regard to case as the platform does. Other processes
// may give the same text another number, so the bus carries the text, never the number.
#include "core.h"

#include <strings.h>

namespace w16 {
namespace {

constexpr UINT kFirst = 0xC000;
constexpr size_t kCount = 0x10000 - kFirst;
constexpr size_t kMaxText = 255;  // the platform's longest atom name

std::vector<std::string>& texts() {  // texts()[i] is message kFirst + i
    static std::vector<std::string> t;
    return t;
}

}  // namespace

UINT registered_message(const std::string& text) {
    const std::vector<std::string>& t = texts();
    for (size_t i = 0; i < t.size(); ++i)
        if (strcasecmp(t[i].c_str(), text.c_str()) == 0) return UINT(kFirst + i);
    return 0;
}

std::string registered_message_text(UINT msg) {
    const std::vector<std::string>& t = texts();
    if (msg < kFirst || size_t(msg - kFirst) >= t.size()) return {};
    return t[msg - kFirst];
}

}  // namespace w16

UINT RegisterWindowMessage(const char* text) {
    if (!text || !*text) return 0;
    std::string s = text;
    if (s.size() > w16::kMaxText) return 0;
    if (UINT known = w16::registered_message(s)) return known;
    std::vector<std::string>& t = w16::texts();
    if (t.size() >= w16::kCount) return 0;
    t.push_back(s);
    return UINT(w16::kFirst + t.size() - 1);
}
