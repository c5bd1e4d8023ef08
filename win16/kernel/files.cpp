// files.cpp: the host side of the programs' files: names matched without regard to case
// (letters of every script folded), as on the platform the kit comes from, whole-file reads,
// and atomic rewrites (the layer's and the programs' one writer of whole files).
#include "core.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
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

// Up to `limit` bytes from the start of an open regular file, in as few reads as it takes.
static bool read_from_start(int fd, size_t limit, std::string& data) {
    data.resize(limit);
    size_t done = 0;
    while (done < limit) {
        ssize_t got = pread(fd, data.data() + done, limit - done, off_t(done));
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

// Opens a file for reading without waiting: a FIFO or a device would block the open or the
// reads (and with them the program) until someone else chose to write, so only a regular
// file is kept open; anything else counts as missing. `no_follow` refuses a final symbolic
// link. -1 when the file is not taken, with `why` saying why, or null when it is missing.
static int open_regular(const std::string& path, bool no_follow, struct stat& st, const char*& why) {
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (no_follow ? O_NOFOLLOW : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        why = errno == ENOENT ? nullptr : errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        close(fd);
        return -1;
    }
    return fd;
}

static bool read_open_file(int fd, size_t limit, std::string& bytes) {
    struct stat before, after;
    std::string data, again;
    bool ok = false;
    for (int i = 0; i < kReadTries && !ok; i++) {
        if (fstat(fd, &before) != 0 || !read_from_start(fd, limit, data) ||
            !read_from_start(fd, limit, again) || fstat(fd, &after) != 0)
            break;
        ok = data == again && before.st_size == after.st_size &&
             same_times(before.st_mtim, after.st_mtim) && same_times(before.st_ctim, after.st_ctim);
    }
    close(fd);
    if (ok) bytes.swap(data);
    return ok;
}

bool read_host_file(const char* path, size_t limit, std::string& bytes) {
    struct stat st;
    const char* why = nullptr;
    int fd = open_regular(match_case(path), false, st, why);
    return fd >= 0 && read_open_file(fd, limit, bytes);
}

// The directory part of a path, "." for a bare name.
static std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool read_placed_file(const char* path, size_t limit, std::string& bytes, std::string* why) {
    if (why) why->clear();
    const std::string found = match_case(path);
    struct stat st, dir;
    const char* reason = nullptr;
    int fd = open_regular(found, true, st, reason);
    if (fd >= 0 && st.st_uid != geteuid()) {
        // Where others may create files, one of theirs may stand under the expected name.
        bool shared = stat(dir_of(found).c_str(), &dir) != 0 || (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
                      (dir.st_uid != geteuid() && dir.st_uid != 0);
        if (shared) {
            reason = "it belongs to another user and lies where others may write";
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        if (why && reason) *why = found + ": " + reason;
        return false;
    }
    return read_open_file(fd, limit, bytes);
}

// All of the bytes, a write interrupted by a signal tried again; 0 or the errno.
static int write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

int begin_replace(const char* path, unsigned mode, std::string* temp) {
    if (!*path) {
        errno = ENOENT;
        return -1;
    }
    // The temporary file goes beside the target, so that the rename stays on one file system:
    // the target's directory part (up to and with its last '/'), a dot, its name, random hex.
    const char* slash = std::strrchr(path, '/');
    const std::string dir(path, slash ? size_t(slash - path + 1) : 0);
    const char* base = path + dir.size();
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint64_t r = 0;
        if (getrandom(&r, sizeof r, 0) != ssize_t(sizeof r)) {
            if (!errno) errno = EIO;
            return -1;
        }
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r));
        *temp = dir + "." + base + "." + hex;
        // O_EXCL with O_NOFOLLOW: a name somebody else planted, file or link, is never used.
        int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int end_replace(int fd, const std::string& temp, const char* path, bool keep_mode, int err) {
    struct stat st;
    if (!err && keep_mode && stat(path, &st) == 0 && fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    // rename replaces whatever is at path, a symbolic link included, without following it.
    if (!err && rename(temp.c_str(), path) != 0) err = errno;
    if (err) unlink(temp.c_str());
    return err;
}

int replace_file(const char* path, const void* data, size_t size, unsigned mode, bool keep_mode) {
    std::string temp;
    int fd = begin_replace(path, mode, &temp);
    if (fd < 0) return errno;
    return end_replace(fd, temp, path, keep_mode, write_all(fd, static_cast<const char*>(data), size));
}

bool replace_host_file(const char* path, const std::string& bytes) {
    return replace_file(match_case(path).c_str(), bytes.data(), bytes.size(), 0666, true) == 0;
}

}  // namespace w16
