// SPDX-License-Identifier: MIT
// wake.cpp: the wake set, the one descriptor the message loop waits on besides the screen's
// input: an epoll set that is readable while a datagram waits on the bus or a started
// program has ended and waits to be reaped.
#include "core.h"

#include <sys/epoll.h>
#include <unistd.h>

namespace w16 {
namespace {

int set_fd = -1;
pid_t set_owner = 0;  // a forked child makes a set of its own

}  // namespace

int wake_fd() {
    if (set_fd < 0 || set_owner != getpid()) {
        set_fd = epoll_create1(EPOLL_CLOEXEC);
        set_owner = getpid();
    }
    return set_fd;
}

void wake_on(int fd) {
    int set = wake_fd();
    if (set < 0 || fd < 0) return;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    epoll_ctl(set, EPOLL_CTL_ADD, fd, &e);  // a descriptor leaves the set when it is closed
}

}  // namespace w16
