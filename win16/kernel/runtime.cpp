// SPDX-License-Identifier: MIT
// runtime.cpp: the per-user runtime directory and the instance lock kept in it.
//
// The directory holds the bus sockets and the lock files, so anyone who can write into it can
// speak to our programs: it must be a real directory (not a symlink), ours, and closed to
// group and others. One that is not is refused, never repaired.
#include "core.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace w16 {
namespace {

// A relative path made absolute once, here: the programs change the working directory as
// the user browses.
std::string absolute(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return {};
    return std::string(cwd) + "/" + path;
}

// Makes (when missing) and checks a runtime directory: null when it is safely ours, else why
// not.
const char* check_dir(const std::string& path) {
    if (path.empty()) return "a relative path cannot be resolved";
    bool created = ::mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) return std::strerror(errno);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "it is not a directory";
    // Who may write it, by the trust rule; then, since the lock files and sockets are made
    // here, it must be the user's own and closed to everyone else's eyes too.
    static std::string refused;
    refused = not_users(st);
    if (!refused.empty()) {
        refused = "it " + refused;
        return refused.c_str();
    }
    if (st.st_uid != geteuid()) return "it belongs to another user";
    if ((st.st_mode & 077) != 0) return "it is open to group or others";
    // A directory we made ourselves may have come out narrower than 0700 under the umask.
    if (created && (st.st_mode & 0700) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return std::strerror(errno);
    return nullptr;
}

// The private fallback under the user's home: $XDG_STATE_HOME/w16, else ~/.local/state/w16,
// its parents made as needed.
std::string state_path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (state && *state == '/') {
        base = state;
    } else if (home && *home == '/') {
        base = std::string(home) + "/.local";
        ::mkdir(base.c_str(), 0700);
        base += "/state";
    } else {
        return {};
    }
    ::mkdir(base.c_str(), 0700);
    return absolute(base + "/w16");
}

std::string make_runtime_dir() {
    const char* own = std::getenv("W16_RUNTIME_DIR");
    if (own && *own) {
        // A directory asked for by name is that one or none.
        std::string path = absolute(own);
        if (const char* why = check_dir(path)) {
            std::fprintf(stderr,
                         "w16: runtime directory %s refused: %s; it must be a directory of your own, "
                         "not a symbolic link, closed to group and others (mkdir -m 700 DIR, or "
                         "chmod 700 DIR), or unset W16_RUNTIME_DIR\n",
                         path.empty() ? own : path.c_str(), why);
            return {};
        }
        return path;
    }
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    std::string path = xdg && *xdg ? absolute(std::string(xdg) + "/w16")
                                   : "/tmp/w16-" + std::to_string(unsigned(getuid()));
    const char* why = check_dir(path);
    if (!why) return path;
    // Anyone can make the shared name first: then a private one keeps the lock and the bus.
    std::string state = state_path();
    const char* state_why = state.empty() ? "no home directory" : check_dir(state);
    if (!state_why) return state;
    std::fprintf(stderr, "w16: runtime directory %s refused: %s; %s refused too: %s\n", path.c_str(), why,
                 state.empty() ? "the private one" : state.c_str(), state_why);
    return {};
}

}  // namespace

const std::string& runtime_dir() {
    static const std::string dir = make_runtime_dir();
    return dir;
}

bool instance_lock(const char* program_name) {
    static std::vector<std::string> held;  // names whose lock this process holds
    const std::string& dir = runtime_dir();
    if (dir.empty() || !program_name || !*program_name || std::strchr(program_name, '/'))
        return false;
    std::string name = program_name;
    for (const std::string& h : held)
        if (h == name) return false;
    std::string path = dir + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "w16: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    held.push_back(name);
    return false;
}

}  // namespace w16
