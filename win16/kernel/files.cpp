// files.cpp: host file names for a platform whose names ignore case.
#include "core.h"

#include <dirent.h>
#include <strings.h>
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

}  // namespace w16
