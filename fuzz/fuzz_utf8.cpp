// SPDX-License-Identifier: MIT
// fuzz_utf8: the layer's UTF-8 walking on arbitrary bytes. The first byte splits the rest
// into two texts. Stepping forward and back must meet at the same character boundaries, a
// position moved to its character's start must be one of them, a cut must end on one within
// its limit, comparing folded must be a consistent order, and a pattern match must end.
#include "core.h"
#include "user/user.h"

#include <cstdlib>
#include <set>

namespace {

void check_walk(const std::string& s) {
    std::set<size_t> bounds{0};
    for (size_t i = 0; i < s.size();) {
        size_t n = w16::utf8_next(s, i);
        if (n <= i || n > i + 4 || n > s.size()) std::abort();
        if (w16::utf8_prev(s, n) != i) std::abort();
        i = n;
        bounds.insert(i);
    }
    for (size_t i = 0; i <= s.size(); ++i) {
        size_t start = w16::utf8_start(s, i);
        if (start > i || !bounds.count(start)) std::abort();
        size_t fit = w16::utf8_fit(s.data(), s.size(), i);
        if (fit > i || !bounds.count(fit)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t split = std::min<size_t>(data[0], size - 1);
    std::string a(reinterpret_cast<const char*>(data + 1), split);
    std::string b(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);
    check_walk(a);
    check_walk(b);
    int ab = w16::compare_folded(a, b), ba = w16::compare_folded(b, a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0) || w16::compare_folded(a, a) != 0) std::abort();
    if (ab == 0 && !w16::prefix_folded(a, b)) std::abort();
    std::string pattern = a.substr(0, a.find('\0')).substr(0, 16), name = b.substr(0, b.find('\0'));
    w16::wildcard_match(pattern.c_str(), name.c_str());
    return 0;
}
