// SPDX-License-Identifier: MIT
// fuzz_support.cpp: the private directory of fuzz_support.h.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace {

// Made on first use, removed with what is in it when the fuzzer exits.
struct Dir {
    std::string path;
    Dir() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-fuzz-XXXXXX";
        if (!mkdtemp(path.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
    }
    ~Dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& dir() {
    static const Dir d;
    return d.path;
}

std::string write_file(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = dir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

}  // namespace fuzz
