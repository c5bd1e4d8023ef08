// SPDX-License-Identifier: MIT
// bus.cpp: registered messages between processes. Each process that joins the bus binds one
// Unix datagram socket, "<runtime>/bus-<pid>.sock"; a broadcast is one datagram to every
// other socket there. Datagrams carry the message's text, since each process numbers its
// registered messages itself.
//
// Datagram layout, little-endian, nothing after the text:
//   0  4 bytes  magic "W16M"
//   4  u16      version (1)
//   6  u16      wParam
//   8  u32      lParam (two's complement)
//   12 u16      text length, 1 to kMaxText
//   14 bytes    text, no NUL
// A datagram of any other size or form, or from another user, is dropped.
#include "core.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace w16 {
namespace {

constexpr char kMagic[4] = {'W', '1', '6', 'M'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeader = 14;
constexpr size_t kMaxText = 256;
// Datagrams read per bus_receive call: a flood cannot hold the caller's message loop; what is
// left keeps the descriptor readable for the next call.
constexpr int kMaxPerReceive = 256;

struct Bus {
    int fd = -1;
    pid_t owner = 0;  // the process that bound the socket; a child after fork() is not it
    std::string path;
} bus;

void put16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// The pid in a bus socket's name "bus-<pid>.sock", or 0 when the name is not one.
pid_t socket_pid(const char* name) {
    if (std::strncmp(name, "bus-", 4) != 0) return 0;
    long pid = 0;
    const char* c = name + 4;
    for (; *c >= '0' && *c <= '9'; ++c) {
        pid = pid * 10 + (*c - '0');
        if (pid > INT_MAX) return 0;
    }
    if (c == name + 4 || std::strcmp(c, ".sock") != 0) return 0;
    return pid_t(pid);
}

bool set_address(sockaddr_un* a, const std::string& path) {
    std::memset(a, 0, sizeof *a);
    a->sun_family = AF_UNIX;
    if (path.size() >= sizeof a->sun_path) return false;
    std::memcpy(a->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool is_open() { return bus.fd >= 0 && bus.owner == getpid(); }

}  // namespace

bool bus_decode(const uint8_t* data, size_t size, std::string* text, WPARAM* wp, LPARAM* lp) {
    LeReader r(data, size);
    std::string magic = r.bytes(sizeof kMagic);
    uint16_t version = r.u16();
    *wp = r.u16();
    *lp = LPARAM(r.u32());
    size_t len = r.u16();
    if (!r.ok() || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0 || version != kVersion ||
        len == 0 || len > kMaxText || r.left() != len)
        return false;
    *text = r.bytes(len);
    return r.ok() && text->find('\0') == std::string::npos;
}

bool bus_open() {
    if (is_open()) return true;
    if (bus.fd >= 0) {  // inherited through fork(): the socket and its file are the parent's
        ::close(bus.fd);
        bus = Bus{};
    }
    const std::string& dir = runtime_dir();
    if (dir.empty()) return false;
    std::string path = dir + "/bus-" + std::to_string(getpid()) + ".sock";
    sockaddr_un addr;
    if (!set_address(&addr, path)) {
        std::fprintf(stderr, "w16: bus socket path too long: %s\n", path.c_str());
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    int on = 1;
    // A file of our pid is left by an earlier process that had it; no live one can own it.
    ::unlink(path.c_str());
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path.c_str(), 0600) != 0) {
        std::fprintf(stderr, "w16: cannot open the bus at %s: %s\n", path.c_str(),
                     std::strerror(errno));
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    bus.fd = fd;
    bus.owner = getpid();
    bus.path = path;
    wake_on(fd);
    return true;
}

void bus_close() {
    if (bus.fd < 0) return;
    ::close(bus.fd);
    if (bus.owner == getpid()) ::unlink(bus.path.c_str());
    bus = Bus{};
}

int bus_fd() { return is_open() ? bus.fd : -1; }

void bus_send(const std::string& text, WPARAM wp, LPARAM lp) {
    if (!is_open() || text.empty() || text.size() > kMaxText ||
        text.find('\0') != std::string::npos)
        return;
    std::string dgram(kMagic, sizeof kMagic);
    put16(dgram, kVersion);
    put16(dgram, wp);
    put16(dgram, uint16_t(uint32_t(lp) & 0xFFFF));
    put16(dgram, uint16_t(uint32_t(lp) >> 16));
    put16(dgram, uint16_t(text.size()));
    dgram += text;

    const std::string& dir = runtime_dir();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        pid_t pid = socket_pid(e->d_name);
        if (pid == 0 || pid == getpid()) continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        sockaddr_un addr;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || !set_address(&addr, path))
            continue;
        ssize_t n = ::sendto(bus.fd, dgram.data(), dgram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        // Nobody is bound there: a process that ended without leaving the bus. A receiver
        // whose queue is full (EAGAIN) simply misses this message.
        if (n < 0 && (errno == ECONNREFUSED || errno == ENOENT) && ::kill(pid, 0) != 0 &&
            errno == ESRCH)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

void bus_receive(void (*deliver)(const std::string& text, WPARAM wp, LPARAM lp)) {
    if (!is_open()) return;
    for (int count = 0; count < kMaxPerReceive; ++count) {
        uint8_t data[kHeader + kMaxText + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(bus.fd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: nothing more waits
        }
        bool have_cred = false;
        ucred cred{};
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET) continue;
            size_t len = c->cmsg_len - CMSG_LEN(0);
            if (c->cmsg_type == SCM_CREDENTIALS && len >= sizeof cred) {
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                have_cred = true;
            } else if (c->cmsg_type == SCM_RIGHTS) {  // descriptors nobody asked for
                for (size_t i = 0; i + sizeof(int) <= len; i += sizeof(int)) {
                    int fd;
                    std::memcpy(&fd, CMSG_DATA(c) + i, sizeof fd);
                    ::close(fd);
                }
            }
        }
        if (!have_cred || cred.uid != getuid() || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)))
            continue;
        std::string text;
        WPARAM wp;
        LPARAM lp;
        if (!bus_decode(data, size_t(n), &text, &wp, &lp)) continue;
        trace({"Receive", text, std::to_string(wp), std::to_string(lp)});
        deliver(text, wp, lp);
    }
}

}  // namespace w16
