// SPDX-License-Identifier: MIT
// main.cpp: the process entry of every program built on the layer. Takes the options of a
// program that has a command line of its own (win16.h, Program), starts the layer for the
// program, calls its WINMAIN with the previous instance and the command line, and ends.
#include "win16.h"
#include "win16_host.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Prints `text` on standard output; a failed write (a full disk, a closed pipe) is said on
// standard error and makes the status 1.
int print(const w16::Program& prog, const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", prog.name, std::strerror(errno));
        return 1;
    }
    return 0;
}

// Changes into ~/`home_dir`, making it first if it is missing (with the umask's modes, as
// mkdir does). The home is $HOME when that is an absolute path, else the user's entry.
bool start_in_home(const w16::Program& prog) {
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    } else {
        std::fprintf(stderr, "%s: no home directory to start in\n", prog.name);
        return false;
    }
    const std::string dir = home + "/" + prog.home_dir;
    if ((::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) || ::chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot start in %s: %s\n", prog.name, dir.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// The options of a program with a usage text: the status to end with, or -1 to run.
int take_options(const w16::Program& prog, int argc, char** argv) {
    bool desktop = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") return print(prog, prog.usage);
        if (arg == "--version") return print(prog, prog.version ? prog.version : "");
        if (arg == "--desktop" && prog.home_dir) {
            desktop = true;
            continue;
        }
        std::fprintf(stderr, "%s: unknown argument '%s'; '%s --help' lists the options\n", prog.name, argv[i],
                     prog.name);
        return 2;
    }
    if (desktop && !start_in_home(prog)) return 1;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const w16::Program& prog = w16::program();
    std::string cmdline;
    if (prog.usage) {
        if (int status = take_options(prog, argc, argv); status >= 0) return status;
    } else {
        for (int i = 1; i < argc; ++i) {
            if (i > 1) cmdline += ' ';
            cmdline += argv[i];
        }
    }
    HINSTANCE previous = 0;
    HINSTANCE instance = w16::start(prog, &previous);
    int16_t code = WINMAIN(instance, previous, cmdline.c_str(), SW_SHOWNORMAL);
    w16::finish();
    return code;
}
