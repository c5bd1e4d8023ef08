// SPDX-License-Identifier: MIT
// files.cpp: the host side of the programs' files: names matched without regard to case
// (letters of every script folded), as on the platform the kit comes from, whole-file reads,
// and atomic rewrites (the layer's and the programs' one writer of whole files).
#include "core.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

bool read_open_host_file(int fd, size_t limit, std::string& bytes) { return read_open_file(fd, limit, bytes); }

// Reads a file that someone else may have put in place of the user's own. Its directory is
// opened by the trust rule: where it is the user's, the file is taken (a final symbolic link
// followed when `follow` says so); where it is not, only a file that is itself the user's by
// the rule is taken, never a link.
static bool read_guarded(const char* path, size_t limit, std::string& bytes, std::string* why, bool follow) {
    if (why) why->clear();
    const std::string found = match_case(path);
    const size_t slash = found.rfind('/');
    const std::string dir = dir_of(found), name = slash == std::string::npos ? found : found.substr(slash + 1);
    std::string dir_why;
    int at = open_users(dir, O_PATH | O_DIRECTORY, &dir_why);
    const bool shared = at < 0;
    if (shared && (errno == ENOENT || (at = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0)) return false;
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (shared || !follow ? O_NOFOLLOW : 0);
    int fd = name.empty() ? -1 : ::openat(at, name.c_str(), flags);
    const int err = errno;
    ::close(at);
    std::string reason;
    struct stat st;
    if (fd < 0) {
        if (err == ENOENT || name.empty()) return false;
        reason = err == ELOOP ? "it is a symbolic link" : std::strerror(err);
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
    } else if (shared) {
        const std::string refused = not_users(st);
        if (!refused.empty()) reason = "it " + refused + ", and " + dir_why;
    }
    if (!reason.empty()) {
        if (fd >= 0) close(fd);
        if (why) *why = found + ": " + reason;
        return false;
    }
    return read_open_file(fd, limit, bytes);
}

bool read_placed_file(const char* path, size_t limit, std::string& bytes, std::string* why) {
    return read_guarded(path, limit, bytes, why, false);
}

bool read_start_file(const char* path, size_t limit, std::string& bytes, const char* program) {
    std::string why;
    if (read_guarded(path, limit, bytes, &why, true)) return true;
    if (!why.empty()) std::fprintf(stderr, "%s: %s: taken as missing\n", program, why.c_str());
    return false;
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

// ---- temporary files
//
// A rewrite goes to a temporary file beside its target (so that the rename stays on one file
// system) named by the program's prefix (Layout::temp_prefix, ".~w16" without one) and 16
// random hex digits: short, so that any target whose own path fits has one that fits too,
// and never the name of a file of the user. Its writer holds an
// advisory lock on it from its making to its rename. The file of a writer that was killed
// outright is removed by the next rewrite in that directory; a writer that is told to end
// (hang-up, interrupt, termination) removes its own first.

static std::string temp_prefix = ".~w16";
constexpr size_t kTempHex = 16;

void set_temp_prefix(const char* prefix) {
    if (prefix && *prefix) temp_prefix = prefix;
}

static bool is_temp_name(const char* name) {
    const size_t prefix = temp_prefix.size();
    if (std::strncmp(name, temp_prefix.c_str(), prefix) != 0 || std::strlen(name) != prefix + kTempHex) return false;
    for (const char* p = name + prefix; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

// Removes what a directory open on `fd` holds, with system calls only (a signal handler
// calls it): its files go, and directories in it when they are empty. Nothing is followed.
static void remove_contents(int fd) {
    alignas(8) char buf[4096];
    for (int rounds = 0; rounds < 64; ++rounds) {
        ::lseek(fd, 0, SEEK_SET);
        long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) return;
        bool removed = false;
        for (long at = 0; at < n;) {
            struct entry { uint64_t ino; int64_t off; unsigned short len; unsigned char type; char name[1]; };
            const entry* e = reinterpret_cast<const entry*>(buf + at);
            at += e->len;
            if (e->name[0] == '.' && (!e->name[1] || (e->name[1] == '.' && !e->name[2]))) continue;
            if (::unlinkat(fd, e->name, 0) == 0 || ::unlinkat(fd, e->name, AT_REMOVEDIR) == 0) removed = true;
        }
        if (!removed) return;
    }
}

// Removes the temporary files and directories of this user in `dir` whose writers no longer
// run: no lock held on them. Only what is still the one opened goes.
static void remove_abandoned(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        if (!is_temp_name(e->d_name)) continue;
        int fd = ::openat(dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held, now;
        if (fstat(fd, &held) == 0 && (S_ISREG(held.st_mode) || S_ISDIR(held.st_mode)) && held.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirfd(d), e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
            if (S_ISDIR(held.st_mode)) remove_contents(fd);
            ::unlinkat(dirfd(d), e->d_name, S_ISDIR(held.st_mode) ? AT_REMOVEDIR : 0);
        }
        close(fd);
    }
    ::closedir(d);
}

// The temporary files being written now, for the signal handler: fixed buffers, since a
// handler may not allocate.
constexpr int kTempSlots = 4;
static char temp_names[kTempSlots][PATH_MAX];
static volatile sig_atomic_t temp_used[kTempSlots];
static int temps_open = 0;
// The temporary directory being filled (one at a time): its name and descriptor, -1 for none.
static char temp_dir_name[PATH_MAX];
static volatile sig_atomic_t temp_dir_fd = -1;

constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGTERM};
static struct sigaction saved_end[3], saved_xfsz;

// A signal that ends the program during a rewrite: the temporary files go first, then the
// signal takes its usual course (the handler is reset when it runs).
static void remove_temps_and_end(int sig) {
    for (int i = 0; i < kTempSlots; ++i)
        if (temp_used[i]) ::unlink(temp_names[i]);
    if (temp_dir_fd >= 0) {
        remove_contents(temp_dir_fd);
        ::rmdir(temp_dir_name);
    }
    ::raise(sig);
}

// While any rewrite runs, the signals that would end the program where it stands remove the
// temporary files first; a handler the program set itself stays (its program ends in its
// own time, after the rewrite). Past the file-size limit a write fails (EFBIG) instead of
// ending the program, so that the failure is reported like any other.
static void guard_signals(bool on) {
    for (int i = 0; i < 3; ++i) {
        if (on) {
            sigaction(kEndSignals[i], nullptr, &saved_end[i]);
            if (saved_end[i].sa_handler != SIG_DFL || (saved_end[i].sa_flags & SA_SIGINFO)) continue;
            struct sigaction sa {};
            sa.sa_handler = remove_temps_and_end;
            sa.sa_flags = SA_RESETHAND;
            sigemptyset(&sa.sa_mask);
            for (int sig : kEndSignals) sigaddset(&sa.sa_mask, sig);
            sigaction(kEndSignals[i], &sa, nullptr);
        } else {
            struct sigaction now;
            sigaction(kEndSignals[i], nullptr, &now);
            if (now.sa_handler == remove_temps_and_end) sigaction(kEndSignals[i], &saved_end[i], nullptr);
        }
    }
    if (on) {
        sigaction(SIGXFSZ, nullptr, &saved_xfsz);
        if (saved_xfsz.sa_handler == SIG_DFL && !(saved_xfsz.sa_flags & SA_SIGINFO)) signal(SIGXFSZ, SIG_IGN);
    } else {
        sigaction(SIGXFSZ, &saved_xfsz, nullptr);
    }
}

static void note_temp(const std::string& name, bool add) {
    for (int i = 0; i < kTempSlots; ++i) {
        if (add && !temp_used[i] && name.size() < sizeof temp_names[i]) {
            std::memcpy(temp_names[i], name.c_str(), name.size() + 1);
            temp_used[i] = 1;
            if (temps_open++ == 0) guard_signals(true);
            return;
        }
        if (!add && temp_used[i] && name == temp_names[i]) {
            temp_used[i] = 0;
            if (--temps_open == 0) guard_signals(false);
            return;
        }
    }
}

// True while `name` is still the file open on fd: a neighbour who may write to the directory
// can put something else under the name at any moment.
static bool still_ours(int fd, const std::string& name) {
    struct stat open_file, named;
    return fstat(fd, &open_file) == 0 && lstat(name.c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// EACCES when `path` is a file this user may not write: its permission bits, looked at
// without following a link, decide, as they would for writing it in place. A link or a new
// name is replaced freely.
static int may_replace(const char* path) {
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) return 0;
    return errno == ENOENT ? 0 : errno;
}

// A fresh temporary name in `dir` (ending in '/' or empty): the prefix and 16 random hex
// digits. False, with errno set, when no random number can be had.
static bool random_temp_name(const std::string& dir, std::string* temp) {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != ssize_t(sizeof r)) {
        if (!errno) errno = EIO;
        return false;
    }
    char hex[kTempHex + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r));
    *temp = dir + temp_prefix + hex;
    return true;
}

int begin_replace(const char* path, unsigned mode, std::string* temp) {
    if (!*path) {
        errno = ENOENT;
        return -1;
    }
    if (int err = may_replace(path)) {
        errno = err;
        return -1;
    }
    const char* slash = std::strrchr(path, '/');
    const std::string dir(path, slash ? size_t(slash - path + 1) : 0);
    remove_abandoned(dir);
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!random_temp_name(dir, temp)) return -1;
        // O_EXCL with O_NOFOLLOW: a name somebody else planted, file or link, is never used.
        int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // Between the making and the lock another rewrite may have taken the file for an
        // abandoned one and removed it: then it is made again under another name.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && still_ours(fd, *temp)) {
            note_temp(*temp, true);
            return fd;
        }
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

int end_replace(int fd, const std::string& temp, const char* path, bool keep_mode, int err) {
    // A replaced regular file lends its permission bits, never set-id or sticky ones; a new
    // file, or one that replaces a link or anything else, keeps the mode it was made with.
    struct stat st;
    if (!err && keep_mode && lstat(path, &st) == 0 && S_ISREG(st.st_mode) && fchmod(fd, st.st_mode & 0777) != 0)
        err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    // Only the file written goes under the target's name: one put in its place is left as it is.
    const bool ours = still_ours(fd, temp);
    if (!err && !ours) err = EEXIST;
    // rename replaces whatever is at path, a symbolic link included, without following it.
    bool renamed = false;
    if (!err) {
        if (rename(temp.c_str(), path) == 0) renamed = true;
        else err = errno;
    }
    // A neighbour may still have swapped the name between the look and the rename: then what
    // went in is not the file written, and the rewrite has failed.
    if (renamed && !still_ours(fd, path)) err = EEXIST;
    if (err && ours && !renamed) unlink(temp.c_str());
    note_temp(temp, false);
    if (close(fd) != 0 && !err) err = errno;
    return err;
}

int replace_file(const char* path, const void* data, size_t size, unsigned mode, bool keep_mode) {
    std::string temp;
    int fd = begin_replace(path, mode, &temp);
    if (fd < 0) return errno;
    return end_replace(fd, temp, path, keep_mode, write_all(fd, static_cast<const char*>(data), size));
}

// The signals that end the program, held back while a temporary directory changes hands:
// between its making and its noting, and between its rename and its forgetting, the handler
// would otherwise leave it behind, or empty the finished directory through its descriptor.
static void hold_end_signals(bool hold, sigset_t* saved) {
    if (hold) {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kEndSignals) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, saved);
    } else {
        pthread_sigmask(SIG_SETMASK, saved, nullptr);
    }
}

int begin_directory(const char* path, std::string* temp) {
    const char* slash = std::strrchr(path, '/');
    const std::string dir(path, slash ? size_t(slash - path + 1) : 0);
    if (!*path || (slash && !slash[1])) {
        errno = ENOENT;
        return -1;
    }
    if (temp_dir_fd >= 0) {
        errno = EBUSY;
        return -1;
    }
    remove_abandoned(dir);
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!random_temp_name(dir, temp)) return -1;
        if (temp->size() >= sizeof temp_dir_name) {
            errno = ENAMETOOLONG;
            return -1;
        }
        sigset_t saved;
        hold_end_signals(true, &saved);
        if (::mkdir(temp->c_str(), 0777) != 0) {
            const int err = errno;
            hold_end_signals(false, &saved);
            if (err == EEXIST) continue;
            errno = err;
            return -1;
        }
        int fd = ::open(temp->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Another Create Project may have taken it for an abandoned one before the lock.
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && still_ours(fd, *temp)) {
            std::memcpy(temp_dir_name, temp->c_str(), temp->size() + 1);
            temp_dir_fd = fd;
            if (temps_open++ == 0) guard_signals(true);
            hold_end_signals(false, &saved);
            return fd;
        }
        if (fd >= 0) close(fd);
        hold_end_signals(false, &saved);
    }
    errno = EEXIST;
    return -1;
}

int end_directory(int fd, const std::string& temp, const char* path, int err) {
    if (!err && fsync(fd) != 0) err = errno;
    const bool ours = still_ours(fd, temp);
    if (!err && !ours) err = EEXIST;
    bool renamed = false;
    sigset_t saved;
    hold_end_signals(true, &saved);
    if (!err) {
        // Never over anything already there, an empty directory included.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path, RENAME_NOREPLACE) == 0) renamed = true;
        else err = errno;
    }
    if (renamed && !still_ours(fd, path)) err = EEXIST;
    if (!renamed && ours) {
        remove_contents(fd);
        ::rmdir(temp.c_str());
    }
    temp_dir_fd = -1;
    if (--temps_open == 0) guard_signals(false);
    hold_end_signals(false, &saved);
    close(fd);
    return err;
}

bool replace_host_file(const char* path, const std::string& bytes) {
    return replace_file(match_case(path).c_str(), bytes.data(), bytes.size(), 0666, true) == 0;
}

}  // namespace w16
