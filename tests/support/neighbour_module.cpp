// SPDX-License-Identifier: MIT
// A shared library another user might put where a program looks for its module: loading it
// at all runs its constructor, which leaves a mark in $QOR_NEIGHBOUR_MARK.
#include <fcntl.h>
#include <cstdlib>
#include <unistd.h>

__attribute__((constructor)) static void leave_mark() {
    const char* mark = std::getenv("QOR_NEIGHBOUR_MARK");
    if (!mark) return;
    int fd = ::open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t n = ::write(fd, "ran\n", 4);
    ::close(fd);
}
