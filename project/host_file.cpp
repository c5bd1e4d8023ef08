// host_file.cpp: whole-file reads and atomic rewrites with the name lookup of host_file.h.
#include "host_file.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// The name to use for `path`: the path itself when it exists or when its directory holds no
// name equal to it but for case; otherwise the directory's matching entry (the smallest one,
// byte-wise, if several match, so the choice does not depend on directory order).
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

static bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool replace_host_file(const char* path, const std::string& bytes) {
    if (!*path) return false;
    std::string target = host_name(path);
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // A new file gets the usual mode for the user's umask; a replaced one keeps its own.
    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && write_all(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}
