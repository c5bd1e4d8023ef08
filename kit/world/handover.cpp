// SPDX-License-Identifier: MIT
// handover.cpp: the terrain hand-over file between the world editor and the viewer.
//
// The file is a 128-byte text header holding "SIZE=n" and ended by a zero byte, then n x n
// signed 16-bit little-endian heights, row after row (row j along z, column i along x).
// The viewer may read it at any moment (it loads at start-up without waiting for a notice),
// so it is never written in place: a complete copy is renamed over it.
#include "world.h"

#include "win16.h"
#include "win16_host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

const char kHandoverName[] = "~LANDEYE.TMP";

bool project_directory(char* dir, size_t size) {
    dir[0] = '\0';
    // Read as the programs read it: a FIFO or a device there counts as no file, never a wait,
    // and where others may write only the user's own file counts.
    std::string text;
    if (!w16::read_start_file("project.dat", 64 * 1024, text, "world")) return true;
    const char* blanks = " \t\r\n\f\v";
    const size_t start = text.find_first_not_of(blanks);
    if (start == std::string::npos) return true;
    const size_t len = std::min(text.find_first_of(blanks, start), text.size()) - start;
    if (len >= size) return false;
    std::memcpy(dir, text.data() + start, len);
    dir[len] = '\0';
    return true;
}

bool handover_path(char* out, size_t size) {
    const char* tmp = std::getenv("TMP");
    int len;
    if (tmp) {
        len = std::snprintf(out, size, "%s/%s", tmp, kHandoverName);
    } else {
        char dir[PATH_SIZE];
        if (!project_directory(dir, sizeof dir)) return false;
        len = std::snprintf(out, size, "%s%s", dir, kHandoverName);
    }
    return len >= 0 && size_t(len) < size;
}

int write_handover(const char* path, const int16_t* heights, int n) {
    if (n < 1 || n > kMaxTileSamples) return EINVAL;
    size_t count = size_t(n) * size_t(n);
    std::vector<uint8_t> bytes(kHandoverHeader + 2 * count, 0);
    std::snprintf(reinterpret_cast<char*>(bytes.data()), kHandoverHeader, "SIZE=%d", n);
    for (size_t k = 0; k < count; ++k) {
        uint16_t h = uint16_t(heights[k]);
        bytes[kHandoverHeader + 2 * k] = uint8_t(h & 0xFF);
        bytes[kHandoverHeader + 2 * k + 1] = uint8_t(h >> 8);
    }
    // Only its owner reads it: in a shared TMP the terrain of a project is nobody else's.
    return w16::replace_file(path, bytes.data(), bytes.size(), 0600, false);
}

bool held_by_other_user(const char* path, char* owner, size_t size) {
    struct stat st;
    if (::lstat(path, &st) != 0 || st.st_uid == ::geteuid()) return false;
    passwd pw, *found = nullptr;
    char buf[1024];
    if (::getpwuid_r(st.st_uid, &pw, buf, sizeof buf, &found) == 0 && found)
        std::snprintf(owner, size, "%s", found->pw_name);
    else
        std::snprintf(owner, size, "user %u", unsigned(st.st_uid));
    return true;
}
