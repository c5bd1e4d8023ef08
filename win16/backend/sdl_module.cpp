// SPDX-License-Identifier: MIT
// sdl_module.cpp: opens the real screen's module (win16_sdl.so, made from sdl.cpp) when a
// program first uses the real screen, so that programs that stay headless (scripts, tests,
// programs without windows) never load SDL, X and the libraries they bring.
//
// The module is looked for only where this program's own files lie, never on a search path
// nor beside a program that was copied elsewhere: a program that lies in one of the
// directories its layout names (its bin, its family's tools directory) opens the one in the
// layout's module directory under the same prefix. A build tree is laid out the same, so that
// nothing of the build's own path is compiled in.
#include "backend.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>

namespace w16 {
namespace {

// This program's own file, resolved through every link; empty when the system does not say.
std::string own_file() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || size_t(n) >= sizeof path) return {};
    return std::string(path, size_t(n));
}

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string sdl_module_path(const std::string& program, const Layout& layout) {
    std::string dir = program.substr(0, program.rfind('/') + 1);
    for (const char* lies_in : layout.program_dirs) {
        std::string installed = "/";
        installed.append(lies_in).append("/");
        if (ends_with(dir, installed))
            return dir.substr(0, dir.size() - installed.size())
                .append("/").append(layout.module_dir).append("/win16_sdl.so");
    }
    return {};
}

std::unique_ptr<Backend> sdl_backend(HostEvents& events, const Layout* layout) {
    std::string program = own_file();
    if (!layout) {
        std::fprintf(stderr, "win16: %s names no layout, so the SDL screen's module is not known; "
                     "running headless\n", program.c_str());
        return nullptr;
    }
    std::string path = sdl_module_path(program, *layout);
    if (path.empty()) {
        std::fprintf(stderr, "win16: %s lies neither in its build tree nor in an install layout, so the SDL "
                     "screen's module is not known; running headless\n", program.c_str());
        return nullptr;
    }
    // The module and every directory above it are judged by the trust rule, through the
    // descriptors they are opened by, and the module is loaded through its own descriptor:
    // a name swapped after the look cannot bring in another file.
    std::string why;
    int fd = open_users(path, O_RDONLY, &why);
    if (fd < 0 && errno == EPERM) {
        std::fprintf(stderr, "win16: the SDL screen's module %s is not loaded, since %s; running headless\n",
                     path.c_str(), why.c_str());
        return nullptr;
    }
    void* module = nullptr;
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            module = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
        else
            why = path + " is not a regular file";
        ::close(fd);
    }
    if (!module) {
        const char* err = fd >= 0 && why.empty() ? ::dlerror() : nullptr;
        std::fprintf(stderr, "win16: the SDL screen's module cannot be loaded (%s); running headless\n",
                     err ? err : why.c_str());
        return nullptr;
    }
    auto open = reinterpret_cast<decltype(&w16_sdl_screen)>(::dlsym(module, "w16_sdl_screen"));
    if (!open) {
        std::fprintf(stderr, "win16: %s is not the SDL screen's module; running headless\n", path.c_str());
        ::dlclose(module);
        return nullptr;
    }
    // The module stays loaded: the screen's code and SDL's threads live in it until the end.
    return std::unique_ptr<Backend>(open(events));
}

}  // namespace w16
