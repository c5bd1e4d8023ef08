// SPDX-License-Identifier: MIT
// fuzz_zip_end: the world editor's count of a zip archive's entries (zip_entries), read from
// the end of its central directory before the archive is listed. It reads the arbitrary file
// within its bounds and gives -1 or a count the bytes declare, never below -1.
#include "fuzz_support.h"
#include "world.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::write_file("a.zip", data, size);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    long long entries = zip_entries(fd);
    close(fd);
    if (entries < -1 || (size < 22 && entries != -1)) std::abort();
    return 0;
}
