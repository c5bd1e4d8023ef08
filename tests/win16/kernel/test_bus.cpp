// SPDX-License-Identifier: MIT
// The bus: registered messages between real processes, the datagram form, who may speak,
// and stale sockets.
#include "core.h"
#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

using Message = std::tuple<std::string, WPARAM, LPARAM>;
std::vector<Message> received;
void collect(const std::string& text, WPARAM wp, LPARAM lp) { received.emplace_back(text, wp, lp); }

// Waits (up to a bound that only a broken bus reaches) for the bus to become readable.
bool wait_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 10000) == 1;
}

std::string socket_path(pid_t pid) { return qt::own_runtime() + "/bus-" + std::to_string(pid) + ".sock"; }

sockaddr_un address(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    return a;
}

// A datagram in the bus's form, built here independently of the layer's writer.
std::string datagram(const std::string& text, uint16_t wp, uint32_t lp, uint16_t version = 1,
                     size_t claimed = SIZE_MAX) {
    uint16_t len = uint16_t(claimed == SIZE_MAX ? text.size() : claimed);
    std::string d = "W16M";
    for (unsigned v : {unsigned(version), unsigned(wp), unsigned(lp & 0xFFFF), unsigned(lp >> 16), unsigned(len)}) {
        d += char(v & 0xFF);
        d += char(v >> 8 & 0xFF);
    }
    return d + text;
}

void send_raw(const std::string& bytes, const std::string& to) {
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = address(to);
    ASSERT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
              ssize_t(bytes.size()));
    ::close(fd);
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime directory and a trace of this process's own, named before the layer reads them.
        qt::own_runtime();
        qt::own_trace();
        ASSERT_TRUE(w16::bus_open());
        received.clear();
    }
    void TearDown() override { w16::bus_close(); }
};

TEST_F(Bus, TwoProcessesExchangeMessages) {
    EXPECT_EQ(qt::file_exists(socket_path(getpid())), true);
    struct stat st;
    ASSERT_EQ(::stat(socket_path(getpid()).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child joins with a socket of its own; the parent's stays the parent's.
        if (!w16::bus_open() || w16::bus_fd() < 0) _exit(1);
        char c = 'r';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (!wait_readable(w16::bus_fd())) _exit(3);
        received.clear();
        w16::bus_receive(collect);
        if (received != std::vector<Message>{{"QOR_LANDEYELOAD", 7, -5}}) _exit(4);
        w16::bus_send("QOR_LANDEYEEXIT", 65535, 0x7FFFFFFF);
        w16::bus_close();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    w16::bus_send("QOR_LANDEYELOAD", 7, -5);
    ASSERT_TRUE(wait_readable(w16::bus_fd()));
    w16::bus_receive(collect);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received, (std::vector<Message>{{"QOR_LANDEYEEXIT", 65535, 0x7FFFFFFF}}));
    EXPECT_FALSE(qt::file_exists(socket_path(pid)));   // the child left the bus
    EXPECT_TRUE(qt::file_exists(socket_path(getpid())));  // and did not take ours with it

    // One line per delivered message, none for sending.
    std::string trace = qt::read_file(qt::own_trace());
    EXPECT_NE(trace.find("Receive\tQOR_LANDEYELOAD\t7\t-5\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Receive\tQOR_LANDEYEEXIT\t65535\t2147483647\n"), std::string::npos) << trace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
}

TEST_F(Bus, WritesTheDatagramFormToEveryOtherSocket) {
    // A bare socket posing as another process on the bus (our parent's pid is alive).
    int peer = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a = address(socket_path(getppid()));
    ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    w16::bus_send("Msg", 0x1234, LPARAM(0x89ABCDEF));
    char buf[512];
    ssize_t n = ::recv(peer, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, size_t(n)), std::string("W16M\x01\x00\x34\x12\xEF\xCD\xAB\x89\x03\x00Msg", 17));

    // Nothing goes out for texts the form cannot carry, and nothing comes back to ourselves.
    w16::bus_send("", 1, 1);
    w16::bus_send(std::string(257, 'x'), 1, 1);
    w16::bus_send(std::string("a\0b", 3), 1, 1);
    EXPECT_LT(::recv(peer, buf, sizeof buf, 0), 0);
    w16::bus_send(std::string(256, 'x'), 1, 1);
    EXPECT_EQ(::recv(peer, buf, sizeof buf, 0), 14 + 256);
    w16::bus_receive(collect);
    EXPECT_TRUE(received.empty());
    ::close(peer);
    ::unlink(a.sun_path);
}

TEST_F(Bus, DropsMalformedDatagrams) {
    std::string us = socket_path(getpid());
    std::string other = datagram("QOR_X", 1, 2);
    other[0] = 'X';
    std::string with_nul = datagram(std::string("QOR\0X", 5), 1, 2);
    const std::pair<const char*, std::string> bad[] = {
        {"other magic", other},
        {"other version", datagram("QOR_X", 1, 2, 2)},
        {"empty text", datagram("", 1, 2)},
        {"length beyond the datagram", datagram("QOR_X", 1, 2, 1, 6)},
        {"bytes after the text", datagram("QOR_X", 1, 2, 1, 4)},
        {"text with NUL", with_nul},
        {"oversized text", datagram(std::string(257, 'x'), 1, 2)},
        {"oversized datagram", std::string(4000, 'W')},
        {"short header", std::string("W16M\x01", 5)},
    };
    for (const auto& [what, bytes] : bad) {
        SCOPED_TRACE(what);
        send_raw(bytes, us);
        ASSERT_TRUE(wait_readable(w16::bus_fd()));
        w16::bus_receive(collect);
        EXPECT_TRUE(received.empty());
    }
    send_raw(datagram(std::string(256, 'y'), 9, 0xFFFFFFFF), us);
    w16::bus_receive(collect);
    EXPECT_EQ(received, (std::vector<Message>{{std::string(256, 'y'), 9, -1}}));
}

TEST_F(Bus, ClosesDescriptorsSentAlong) {
    auto open_fds = [] {
        int n = 0;
        DIR* d = ::opendir("/proc/self/fd");
        while (::readdir(d)) ++n;
        ::closedir(d);
        return n;
    };
    w16::tracing();  // opens the trace file now, not during the count
    int before = open_fds();
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int passed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::string bytes = datagram("QOR_FD", 1, 2);
    iovec iov{bytes.data(), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    sockaddr_un a = address(socket_path(getpid()));
    msghdr msg{};
    msg.msg_name = &a;
    msg.msg_namelen = sizeof a;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passed, sizeof passed);
    ASSERT_EQ(::sendmsg(fd, &msg, 0), ssize_t(bytes.size()));
    ::close(fd);
    ::close(passed);
    w16::bus_receive(collect);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(open_fds(), before);
}

TEST_F(Bus, DropsAnotherUsersDatagrams) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to speak as another user";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Connect while the runtime directory is still reachable, then become someone else.
        int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a = address(socket_path(getppid()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(1);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        std::string bytes = datagram("QOR_FOREIGN", 1, 2);
        _exit(::send(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(wait_readable(w16::bus_fd()));
    w16::bus_receive(collect);
    EXPECT_TRUE(received.empty());
}

// A socket file left by a process that has ended, one whose name's pid is alive, and one that
// is no bus socket at all.
TEST_F(Bus, RemovesStaleSocketsOfEndedProcesses) {
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);

    auto leave_socket = [](const std::string& path) {
        int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un a = address(path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);  // the file stays, bound to nothing
    };
    std::string stale = socket_path(dead), alive = socket_path(1);
    std::string unrelated = qt::own_runtime() + "/bus-x.sock";
    leave_socket(stale);
    leave_socket(alive);
    leave_socket(unrelated);
    w16::bus_send("QOR_PING", 0, 0);
    EXPECT_FALSE(qt::file_exists(stale));
    EXPECT_TRUE(qt::file_exists(alive));
    EXPECT_TRUE(qt::file_exists(unrelated));
    ::unlink(alive.c_str());
    ::unlink(unrelated.c_str());
}

TEST_F(Bus, OpensAgainAfterClosing) {
    std::string ours = socket_path(getpid());
    w16::bus_close();
    EXPECT_EQ(w16::bus_fd(), -1);
    EXPECT_FALSE(qt::file_exists(ours));
    qt::write_file(ours, "left over");  // a file of our pid from an earlier process
    ASSERT_TRUE(w16::bus_open());
    EXPECT_TRUE(w16::bus_open());  // already open: the same socket
    send_raw(datagram("QOR_AGAIN", 3, 4), ours);
    w16::bus_receive(collect);
    EXPECT_EQ(received, (std::vector<Message>{{"QOR_AGAIN", 3, 4}}));
}

}  // namespace
