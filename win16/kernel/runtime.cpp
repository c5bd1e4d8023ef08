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

std::string runtime_path() {
    std::string path;
    const char* own = std::getenv("W16_RUNTIME_DIR");
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (own && *own)
        path = own;
    else if (xdg && *xdg)
        path = std::string(xdg) + "/w16";
    else
        path = "/tmp/w16-" + std::to_string(unsigned(getuid()));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The programs change the working directory as the user browses, so a relative path is
    // made absolute once, here.
    if (path[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return {};
        path = std::string(cwd) + "/" + path;
    }
    return path;
}

std::string refuse(const std::string& path, const char* why) {
    std::fprintf(stderr, "w16: runtime directory %s refused: %s\n", path.c_str(), why);
    return {};
}

std::string make_runtime_dir() {
    std::string path = runtime_path();
    if (path.empty()) return refuse("(working directory)", "cannot resolve a relative path");
    bool created = ::mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) return refuse(path, std::strerror(errno));
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return refuse(path, std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return refuse(path, "it is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return refuse(path, "it is not a directory");
    if (st.st_uid != geteuid()) return refuse(path, "it belongs to another user");
    if ((st.st_mode & 077) != 0) return refuse(path, "it is open to group or others");
    // A directory we made ourselves may have come out narrower than 0700 under the umask.
    if (created && (st.st_mode & 0700) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return refuse(path, std::strerror(errno));
    return path;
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
