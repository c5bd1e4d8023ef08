// SPDX-License-Identifier: MIT
// dos.cpp: the DOS runtime's fnsplit on host paths. The separator is '/', there
// are no drives (the drive part is always empty), the directory keeps its trailing '/' and
// the extension its dot. A path of MAXPATH bytes or more, or one whose name or extension does
// not fit its buffer, is refused: every part comes back empty and no flag is set, rather than
// a part cut short.
#include "win16.h"

#include <cstdio>
#include <string>

namespace {

void put(char* dst, size_t room, const std::string& s) {
    if (dst) std::snprintf(dst, room, "%s", s.c_str());
}

}  // namespace

int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    std::string p = path ? path : "";
    if (p.size() >= size_t(MAXPATH)) p.clear();
    size_t slash = p.rfind('/');
    std::string d = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string n = p.substr(d.size());
    std::string e;
    size_t dot = n.rfind('.');
    // "." and ".." name directories, not an empty name with an extension.
    if (dot != std::string::npos && n != "." && n != "..") {
        e = n.substr(dot);
        n.resize(dot);
    }
    if (n.size() >= size_t(MAXFILE) || e.size() >= size_t(MAXEXT)) d = n = e = p = "";
    put(drive, MAXDRIVE, "");
    put(dir, MAXDIR, d);
    put(name, MAXFILE, n);
    put(ext, MAXEXT, e);
    int flags = 0;
    if (p.find_first_of("*?") != std::string::npos) flags |= WILDCARDS;
    if (!e.empty()) flags |= EXTENSION;
    if (!n.empty()) flags |= FILENAME;
    if (!d.empty()) flags |= DIRECTORY;
    return flags;
}
