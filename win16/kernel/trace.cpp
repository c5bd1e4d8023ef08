// SPDX-License-Identifier: MIT
// trace.cpp: the W16_TRACE lines, one per observable act.
#include "core.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace w16 {
namespace {

int trace_fd() {
    static int fd = [] {
        const char* path = std::getenv("W16_TRACE");
        if (!path || !*path) return -1;
        return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }();
    return fd;
}

}  // namespace

bool tracing() { return trace_fd() >= 0; }

void trace(std::initializer_list<std::string> fields) {
    int fd = trace_fd();
    if (fd < 0) return;
    std::string line;
    for (const std::string& f : fields) {
        if (!line.empty()) line += '\t';
        for (char c : f) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    line += '\n';
    // One write per line, so lines of several processes sharing a trace never interleave.
    ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
}

}  // namespace w16
