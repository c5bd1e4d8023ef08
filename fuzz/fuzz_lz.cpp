// SPDX-License-Identifier: MIT
// fuzz_lz: the LZ calls on an arbitrary file, as the Project Manager copies a template:
// LZStart, LZOpenFile of the source and of a new target, CopyLZFile, LZClose, LZDone. A
// copy that reports success must have written exactly the bytes it reports.
#include "fuzz_support.h"
#include "win16.h"

#include <cstdlib>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string src = fuzz::write_file("source", data, size);
    std::string dst = fuzz::dir() + "/target";
    if (LZStart() != 1) std::abort();
    OFSTRUCT of_src, of_dst;
    int16_t in = LZOpenFile(src.c_str(), &of_src, OF_READ);
    int16_t out = LZOpenFile(dst.c_str(), &of_dst, OF_CREATE);
    if (in < 0 || out < 0) std::abort();
    LONG n = CopyLZFile(in, out);
    LZClose(in);
    LZClose(out);
    LZDone();
    struct stat st;
    if (stat(dst.c_str(), &st) != 0) std::abort();
    if (n >= 0 && st.st_size != n) std::abort();
    return 0;
}
