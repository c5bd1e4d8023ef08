// files.cpp: the host side of the programs' files: names matched without regard to case, as
// on the platform the kit comes from, whole-file reads, and atomic rewrites.
#include "core.h"

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w16 {

std::string match_case(const std::string& path) {
    if (path.empty() || ::access(path.c_str(), F_OK) == 0) return path;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return path;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return path;
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    ::closedir(d);
    if (best.empty()) return path;
    return slash == std::string::npos ? best : path.substr(0, slash + 1) + best;
}

bool read_host_file(const char* path, size_t limit, std::string& bytes) {
    FILE* f = fopen(match_case(path).c_str(), "rb");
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
    std::string target = match_case(path);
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

}  // namespace w16
