// SPDX-License-Identifier: MIT
// atoms.cpp: registered window messages. Each text gets one number in 0xC000..0xFFFF for the
// life of the process, compared without regard to case as the platform does. Other processes
// may give the same text another number, so the bus carries the text, never the number.
#include "core.h"

#include <cctype>
#include <unordered_map>

namespace w16 {
namespace {

constexpr UINT kFirst = 0xC000;
constexpr size_t kCount = 0x10000 - kFirst;
constexpr size_t kMaxText = 255;  // the platform's longest atom name

struct Atoms {
    std::vector<std::string> texts;                  // texts[i] is message kFirst + i
    std::unordered_map<std::string, UINT> by_folded;  // text in lower case -> message
};

Atoms& atoms() {
    static Atoms a;
    return a;
}

std::string folded(const std::string& s) {
    std::string f = s;
    for (char& c : f) c = char(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

}  // namespace

UINT registered_message(const std::string& text) {
    const Atoms& a = atoms();
    auto it = a.by_folded.find(folded(text));
    return it == a.by_folded.end() ? 0 : it->second;
}

std::string registered_message_text(UINT msg) {
    const Atoms& a = atoms();
    if (msg < kFirst || size_t(msg - kFirst) >= a.texts.size()) return {};
    return a.texts[msg - kFirst];
}

}  // namespace w16

UINT RegisterWindowMessage(const char* text) {
    if (!text || !*text) return 0;
    std::string s = text;
    if (s.size() > w16::kMaxText) return 0;
    if (UINT known = w16::registered_message(s)) return known;
    w16::Atoms& a = w16::atoms();
    if (a.texts.size() >= w16::kCount) return 0;
    UINT msg = UINT(w16::kFirst + a.texts.size());
    a.texts.push_back(s);
    a.by_folded.emplace(w16::folded(s), msg);
    return msg;
}
