// SPDX-License-Identifier: MIT
// fuzz_support.h: what the targets share: a private directory for the files a reader takes
// by name, removed when the fuzzer exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The fuzzer's own fresh directory under $TMPDIR (or /tmp), made on first use.
const std::string& dir();
// Writes the bytes to dir()/name, replacing what was there; returns the path.
std::string write_file(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz
