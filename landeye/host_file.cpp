// host_file.cpp: whole-file reads with the case-insensitive name lookup of host_file.h.
#include "host_file.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

// The name to open for `path`: the path itself when it exists or when its directory holds
// no name equal to it but for case; otherwise the directory's matching entry (the smallest
// one, byte-wise, if several match, so the choice does not depend on directory order).
static std::string host_name(const char* path) {
    struct stat st;
    if (stat(path, &st) == 0) return path;
    const char* slash = strrchr(path, '/');
    std::string dir = slash ? std::string(path, size_t(slash - path) + 1) : std::string();
    const char* name = slash ? slash + 1 : path;
    if (!*name) return path;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return path;
    std::string found;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name) == 0 && (found.empty() || found > e->d_name))
            found = e->d_name;
    }
    closedir(d);
    return found.empty() ? std::string(path) : dir + found;
}

bool read_host_file(const char* path, size_t limit, std::string& bytes) {
    FILE* f = fopen(host_name(path).c_str(), "rb");
    if (!f) return false;
    std::string data;
    char buf[4096];
    while (data.size() < limit) {
        size_t want = limit - data.size() < sizeof buf ? limit - data.size() : sizeof buf;
        size_t got = fread(buf, 1, want, f);
        data.append(buf, got);
        if (got < want) break;
    }
    fclose(f);
    bytes.swap(data);
    return true;
}
