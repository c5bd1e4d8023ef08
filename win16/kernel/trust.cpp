// SPDX-License-Identifier: MIT
// trust.cpp: the one rule by which the layer and the programs decide whether a file or a
// directory is the user's, and the opening of paths by that rule, a directory at a time.
//
// A file or directory is the user's when it is owned by the user or by root and no one else
// may write it: not writable by everyone, and writable by its group only where that group has
// no member but the user (no other account listed in it, none with it as primary group).
//
// A path is opened one component at a time through descriptors, never by its name again:
// each directory is opened beneath the one before without following a link and judged by
// fstat of what was opened, so that nothing can be swapped between the look and the use. A
// symbolic link is read (never followed by the system) and its target walked the same way;
// the link itself must be the user's or root's, and it lies in a directory already judged. A
// sticky directory that others may write (such as /tmp) lets no one but its owner rename or
// replace what belongs to the user or root: an entry of the user's or root's is taken from it
// as from a directory of the user's, anything else is refused with its owner named.
#include "core.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w16 {

bool group_is_users_alone(const std::vector<uid_t>& members, const std::vector<uid_t>& primary, uid_t user) {
    for (uid_t m : members)
        if (m != user) return false;
    for (uid_t p : primary)
        if (p != user) return false;
    return true;
}

namespace {

std::string user_name(uid_t uid) {
    passwd pw, *found = nullptr;
    char buf[4096];
    return getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found ? std::string(found->pw_name)
                                                                       : "user " + std::to_string(uid);
}

std::string group_name(gid_t gid) {
    group gr, *found = nullptr;
    char buf[16384];
    return getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found ? std::string(found->gr_name)
                                                                       : "group " + std::to_string(gid);
}

// Whether `gid` holds no account but `user`, from the group database: its listed members
// (by their accounts' numbers; a name with no account counts as someone else) and every
// account whose primary group it is. A group that cannot be read counts as shared.
bool group_alone(gid_t gid, uid_t user) {
    std::vector<char> buf(16384);
    group gr, *found = nullptr;
    int err;
    while ((err = getgrgid_r(gid, &gr, buf.data(), buf.size(), &found)) == ERANGE && buf.size() < (1u << 24))
        buf.resize(buf.size() * 2);
    if (err != 0 || !found) return false;
    std::vector<uid_t> members, primary;
    for (char** m = found->gr_mem; m && *m; ++m) {
        passwd pw, *who = nullptr;
        char pbuf[4096];
        members.push_back(getpwnam_r(*m, &pw, pbuf, sizeof pbuf, &who) == 0 && who ? who->pw_uid : uid_t(-1));
    }
    setpwent();
    passwd pw, *each = nullptr;
    char pbuf[4096];
    while (getpwent_r(&pw, pbuf, sizeof pbuf, &each) == 0 && each)
        if (each->pw_gid == gid) primary.push_back(each->pw_uid);
    endpwent();
    return group_is_users_alone(members, primary, user);
}

bool owner_ok(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

// The components of a path, without empty ones and ".".
std::deque<std::string> components(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

constexpr int kMaxLinks = 40;  // as the system allows in one lookup

// One directory on the way: its descriptor, its name as shown, and why it is not the
// user's (empty when it is).
struct Step {
    int fd;
    std::string shown;
    std::string refused;
    bool sticky;
};

void close_steps(std::vector<Step>& steps) {
    for (const Step& s : steps) ::close(s.fd);
    steps.clear();
}

std::string joined(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir.empty() ? name : dir + "/" + name;
}

}  // namespace

std::string not_users(const struct stat& st) {
    if (!owner_ok(st)) return "is owned by " + user_name(st.st_uid);
    if (S_ISLNK(st.st_mode)) return {};  // a link's own bits are never used
    if (st.st_mode & S_IWOTH) return "is writable by everyone";
    if ((st.st_mode & S_IWGRP) && !group_alone(st.st_gid, geteuid()))
        return "is writable by the group " + group_name(st.st_gid);
    return {};
}

int open_users(const std::string& path, int flags, std::string* why, int* parent, std::string* entry) {
    std::string local;
    std::string& reason = why ? *why : local;
    reason.clear();
    if (parent) *parent = -1;
    if (path.empty()) {
        reason = "an empty path names nothing";
        errno = ENOENT;
        return -1;
    }
    std::vector<Step> steps;
    auto start = [&](bool absolute) {
        close_steps(steps);
        const char* at = absolute ? "/" : ".";
        int fd = ::open(at, O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            return false;
        }
        steps.push_back({fd, absolute ? "/" : "", not_users(st), (st.st_mode & S_ISVTX) != 0});
        return true;
    };
    auto fail = [&](const std::string& shown, const std::string& text, int err) {
        reason = (shown.empty() ? std::string("the working directory") : shown) + " " + text;  // before the steps go
        close_steps(steps);
        errno = err;
        return -1;
    };
    // The directory the walk stands on, judged as a final one and opened as the caller asks.
    auto open_reached = [&] {
        Step top = steps.back();
        steps.pop_back();
        if (!top.refused.empty()) {
            ::close(top.fd);
            return fail(top.shown, top.refused, EPERM);
        }
        int fd = ::openat(top.fd, ".", (flags & ~O_NOFOLLOW) | O_CLOEXEC);
        int err = errno;
        ::close(top.fd);
        if (fd < 0) return fail(top.shown, std::string("cannot be opened (") + std::strerror(err) + ")", err);
        close_steps(steps);
        return fd;
    };
    if (!start(path[0] == '/')) return fail(path, std::string("cannot be opened (") + std::strerror(errno) + ")", errno);
    std::deque<std::string> parts = components(path);
    int links = 0;
    // The start itself ("/" or ".") is judged as any final directory.
    if (parts.empty()) return open_reached();
    while (!parts.empty()) {
        const std::string name = parts.front();
        parts.pop_front();
        Step& here = steps.back();
        if (name == "..") {
            if (steps.size() > 1) {
                ::close(here.fd);
                steps.pop_back();
            } else if (here.shown.empty()) {
                // Above the working directory: walked from the root instead, with a name of
                // its own, since the way up was never judged.
                char cwd[4096];
                if (!getcwd(cwd, sizeof cwd)) return fail(name, "cannot be resolved", errno);
                std::deque<std::string> up = components(std::string(cwd) + "/..");
                parts.insert(parts.begin(), up.begin(), up.end());
                if (!start(true)) return fail("/", "cannot be opened", errno);
            }
            continue;
        }
        const bool last = parts.empty();
        const std::string shown = joined(here.shown, name);
        // The final component is opened as the caller asks; a link there, or anywhere on the
        // way, is opened as itself and read.
        // Never waiting in the open: a FIFO put there would hold the program before it is judged.
        int fd = last ? ::openat(here.fd, name.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)
                      : ::openat(here.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        int first_err = fd < 0 ? errno : 0;
        if (fd < 0 && last && first_err != ENOENT)
            fd = ::openat(here.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        auto cannot = [&](int err) {
            return fail(shown, err == ENOENT ? "does not exist" : err == ENOTDIR ? "is not a directory"
                               : std::string("cannot be opened (") + std::strerror(err) + ")", err);
        };
        if (fd < 0) return cannot(first_err ? first_err : errno);
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            return fail(shown, "cannot be looked at", err);
        }
        if (first_err && !S_ISLNK(st.st_mode)) {
            // Opened only to see whether it was a link: it is not, and the open asked for failed.
            ::close(fd);
            return cannot(first_err);
        }
        // What lies in `here` is only as safe as `here`, except in a sticky directory, where
        // only its owner may rename or replace what is the user's or root's.
        if (!here.refused.empty() && !(here.sticky && owner_ok(st))) {
            ::close(fd);
            // In a sticky directory it is the entry's owner that lets others change it.
            return here.sticky ? fail(shown, not_users(st), EPERM) : fail(here.shown, here.refused, EPERM);
        }
        std::string refused = not_users(st);
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = ::readlinkat(fd, "", target, sizeof target);
            ::close(fd);
            if (!refused.empty()) return fail(shown, refused, EPERM);
            if ((flags & O_NOFOLLOW) && last) return fail(shown, "is a symbolic link", ELOOP);
            if (n <= 0 || size_t(n) >= sizeof target || ++links > kMaxLinks)
                return fail(shown, "is a symbolic link that cannot be followed", ELOOP);
            const std::string to(target, size_t(n));
            std::deque<std::string> more = components(to);
            parts.insert(parts.begin(), more.begin(), more.end());
            if (to[0] == '/' && !start(true)) return fail("/", "cannot be opened", errno);
            continue;
        }
        if (last) {
            if (!refused.empty()) {
                close_steps(steps);
                ::close(fd);
                reason = shown + " " + refused;
                errno = EPERM;
                return -1;
            }
            if (!(flags & (O_NONBLOCK | O_PATH))) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (parent) {
                *parent = steps.back().fd;
                steps.pop_back();
                *entry = name;
            }
            close_steps(steps);
            return fd;
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            return fail(shown, "is not a directory", ENOTDIR);
        }
        steps.push_back({fd, shown, refused, (st.st_mode & S_ISVTX) != 0});
    }
    // The path ended in ".." (or in a link to a directory): the directory reached is the one.
    return open_reached();
}

int open_users_at(int dir, const char* name, int flags, std::string* why) {
    std::string local;
    std::string& reason = why ? *why : local;
    reason.clear();
    if (!*name || std::strchr(name, '/') || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        reason = std::string(name) + " is not a name of the directory";
        errno = EINVAL;
        return -1;
    }
    int fd = ::openat(dir, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR || errno == ENXIO)) {
        const int err = errno;
        int link = ::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        const bool is_link = link >= 0 && ::fstat(link, &st) == 0 && S_ISLNK(st.st_mode);
        if (link >= 0) ::close(link);
        reason = std::string(name) + (is_link ? " is a symbolic link" : " is not a regular file");
        errno = is_link ? ELOOP : err == ELOOP ? ENXIO : err;
        return -1;
    }
    if (fd < 0) {
        if (errno != ENOENT) reason = std::string(name) + " cannot be opened (" + std::strerror(errno) + ")";
        return -1;
    }
    struct stat st;
    std::string refused;
    int err = EPERM;
    if (::fstat(fd, &st) != 0) refused = "cannot be looked at", err = errno;
    else if (!(flags & O_DIRECTORY) && !S_ISREG(st.st_mode)) refused = "is not a regular file", err = ENXIO;
    else refused = not_users(st);
    if (!refused.empty()) {
        ::close(fd);
        reason = std::string(name) + " " + refused;
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace w16
