// files.cpp: the host side of the programs' files: names matched without regard to case
// (letters of every script folded), as on the platform the kit comes from, whole-file reads,
// and atomic rewrites.
#include "core.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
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
        if (compare_folded(e->d_name, name) == 0 && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    ::closedir(d);
    if (best.empty()) return path;
    return slash == std::string::npos ? best : path.substr(0, slash + 1) + best;
}

// Up to `limit` bytes from the start of an open file, in as few reads as it takes; anything
// else than a regular file (a pipe, a device) is read from where it stands.
static bool read_from_start(int fd, bool regular, size_t limit, std::string& data) {
    data.resize(limit);
    size_t done = 0;
    while (done < limit) {
        ssize_t got = regular ? pread(fd, data.data() + done, limit - done, off_t(done))
                              : read(fd, data.data() + done, limit - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        done += size_t(got);
    }
    data.resize(done);
    return true;
}

static bool same_times(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Another program may rewrite a file in place while it is read, so that one read splices the
// start of one version to the end of the next. A regular file is therefore read twice, and
// taken when both reads agree and its size and times did not change around them (a change
// made after a look at the times gets a time of its own); else it is read again. What is
// returned is the old version, the new one, or the new one as far as the writer had got. A
// file that never holds still for kReadTries attempts counts as unreadable.
constexpr int kReadTries = 8;

bool read_host_file(const char* path, size_t limit, std::string& bytes) {
    int fd = ::open(match_case(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat before, after;
    std::string data, again;
    bool ok = false;
    for (int i = 0; i < kReadTries && !ok; i++) {
        if (fstat(fd, &before) != 0) break;
        const bool regular = S_ISREG(before.st_mode);
        if (!read_from_start(fd, regular, limit, data)) break;
        if (!regular) {
            ok = true;
            break;
        }
        if (!read_from_start(fd, regular, limit, again) || fstat(fd, &after) != 0) break;
        ok = data == again && before.st_size == after.st_size &&
             same_times(before.st_mtim, after.st_mtim) && same_times(before.st_ctim, after.st_ctim);
    }
    close(fd);
    if (ok) bytes.swap(data);
    return ok;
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
