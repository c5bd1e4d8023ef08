// SPDX-License-Identifier: MIT
// The display is opened at a program's first window, not at its start: the world editor,
// which cuts a tile, writes it and posts its notice without a window, never connects to the
// X display it is given, while a program that shows a window does.
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listener where X clients look first for display :N on Linux (the abstract socket
// "/tmp/.X11-unix/XN"), counting connections and refusing each as a server would: it reads
// the client's setup, answers "Failed" and waits for the client to hang up. A client so
// gives up on the display at once, and never writes into a connection already closed.
class FakeDisplay {
public:
    FakeDisplay() {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int n = 4700; fd_ >= 0 && n < 4900 && number_ < 0; ++n) {
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(a.sun_path + 1, name.data(), name.size());  // abstract: a leading zero byte
            const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(fd_, 8) == 0) number_ = n;
        }
        if (number_ >= 0)
            thread_ = std::thread([this] {
                for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0;) {
                    ++connections;
                    refuse(c);
                    close(c);
                }
            });
    }
    ~FakeDisplay() {
        if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);  // ends the accept above
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return number_ >= 0; }
    std::string env() const { return "DISPLAY=:" + std::to_string(number_); }
    std::atomic<int> connections{0};

private:
    // The setup reply "Failed" (protocol 11.0) with a reason, in the client's byte order,
    // which the first byte of its setup names ('l' little, 'B' big).
    static void refuse(int c) {
        pollfd p{c, POLLIN, 0};
        char setup[4096];
        if (poll(&p, 1, 30000) <= 0 || read(c, setup, sizeof setup) <= 0) return;
        const char reason[] = "no server here";  // 14 bytes, padded to 16
        const bool big = setup[0] == 'B';
        unsigned char reply[8 + 16] = {0, sizeof reason - 1};
        reply[big ? 3 : 2] = 11;
        reply[big ? 7 : 6] = 16 / 4;
        std::memcpy(reply + 8, reason, sizeof reason - 1);
        if (send(c, reply, sizeof reply, MSG_NOSIGNAL) != ssize_t(sizeof reply)) return;
        while (poll(&p, 1, 30000) > 0 && read(c, setup, sizeof setup) > 0) {
        }
    }

    int fd_ = -1, number_ = -1;
    std::thread thread_;
};

TEST(DisplayUse, AProgramWithoutAWindowNeverConnectsOneWithAWindowDoes) {
    qt::TempDir ws;
    FakeDisplay display;
    ASSERT_TRUE(display.ok()) << "no free display number";
    const std::string runtime = ws.file("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(ws.file("proj").c_str(), 0700), 0);
    qt::write_file(ws.file("project.dat"), ws.file("proj/") + "\r\n");
    const std::vector<std::string> env{display.env(), "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + runtime,
                                       "TMP=" + ws.path(), "HOME=" + ws.path(), "WAYLAND_DISPLAY",
                                       "ASAN_OPTIONS=detect_leaks=0"};  // the display's libraries keep allocations
    std::string out;
    ASSERT_EQ(qt::run_program({std::string(QOR_BUILD_DIR) + "/kit/tools/world", "0", "0", "600", "2820"}, env,
                              ws.path(), &out),
              0)
        << out;
    EXPECT_FALSE(qt::read_file(ws.file("~LANDEYE.TMP")).empty()) << "the tile was written";
    EXPECT_EQ(display.connections, 0) << out;

    // The viewer shows its window: it tries the display, finds it gone and goes on headless.
    qt::write_file(ws.file("script"), "sleep 10\n");
    std::vector<std::string> viewer_env = env;
    viewer_env.push_back("W16_SCRIPT=" + ws.file("script"));
    ASSERT_EQ(qt::run_program({qt::program_path("landeye")}, viewer_env, ws.path(), &out), 0) << out;
    EXPECT_GT(display.connections, 0) << out;
}

}  // namespace
