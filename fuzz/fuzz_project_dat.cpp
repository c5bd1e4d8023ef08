// SPDX-License-Identifier: MIT
// fuzz_project_dat: the Project Manager's start-up reading (setup_start) with an arbitrary
// project.dat and the same bytes as romtools.dat, in the working directory. The directories
// read must be terminated inside their buffers, and the project directory empty or ending
// in '/'.
#include "fuzz_support.h"
#include "project.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("project.dat", data, size);
    fuzz::write_file("romtools.dat", data, size);
    proj_dir[0] = tools_dir[0] = '\0';
    // The start directory is the working directory; libFuzzer's own paths are relative to
    // the one it was started in, so that one is restored at once.
    char cwd[PATH_SIZE];
    if (!getcwd(cwd, sizeof cwd) || chdir(fuzz::dir().c_str()) != 0) std::abort();
    setup_start();
    if (chdir(cwd) != 0) std::abort();
    if (!std::memchr(proj_dir, '\0', sizeof proj_dir) || !std::memchr(tools_dir, '\0', sizeof tools_dir))
        std::abort();
    size_t n = std::strlen(proj_dir);
    if (n && proj_dir[n - 1] != '/') std::abort();
    return 0;
}
