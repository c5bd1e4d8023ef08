// SPDX-License-Identifier: MIT
// dirlist.cpp: the names LB_DIR and CB_DIR put into a list. The directory part of the request is found
// without regard to case (match_case), as the kit's names come from a case-insensitive
// platform.
#include "user.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace w16 {
namespace {

// Pattern and name are walked by characters: '?' takes one whole character, and letters
// compare folded.
uint32_t next_char(const char*& s) {
    int len;
    uint32_t folded = utf8_folded(s, strnlen(s, 4), &len);  // a character is at most 4 bytes
    s += len;
    return folded;
}

bool match_from(const char* p, const char* n) {
    while (*p) {
        if (*p == '*') {
            while (p[1] == '*') ++p;
            for (const char* rest = n;;) {
                if (match_from(p + 1, rest)) return true;
                if (!*rest) return false;
                next_char(rest);
            }
        }
        if (!*n) return false;
        if (*p == '?') {
            ++p;
            next_char(n);
        } else if (next_char(p) != next_char(n)) {
            return false;
        }
    }
    return *n == '\0';
}

}  // namespace

bool wildcard_match(const char* pattern, const char* name) {
    if (std::string(pattern) == "*.*") return true;
    return match_from(pattern, name);
}

bool dir_list(const char* wanted, WPARAM attrs, std::vector<std::string>& out) {
    if (!wanted) return false;
    std::string s = wanted, dir = ".", pattern = s;
    if (size_t slash = s.rfind('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : s.substr(0, slash);
        pattern = s.substr(slash + 1);
    }
    if (pattern.empty()) pattern = "*.*";
    dir = match_case(dir);
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool want_files = !(attrs & DDL_EXCLUSIVE), want_dirs = attrs & DDL_DIRECTORY;
    std::vector<std::string> files, dirs;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || (name[0] == '.' && name != "..")) continue;
        if (name == ".." && (!want_dirs || dir == "/")) continue;
        if (!wildcard_match(pattern.c_str(), name.c_str())) continue;
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode) && want_files) files.push_back(name);
        else if (S_ISDIR(st.st_mode) && want_dirs) dirs.push_back("[" + name + "]");
    }
    closedir(d);
    auto order = [](const std::string& a, const std::string& b) {
        int c = compare_folded(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(files.begin(), files.end(), order);
    std::sort(dirs.begin(), dirs.end(), order);
    out = std::move(files);
    out.insert(out.end(), dirs.begin(), dirs.end());
    return true;
}

}  // namespace w16
