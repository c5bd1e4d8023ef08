// SPDX-License-Identifier: MIT
// A flood on the bus: ten thousand datagrams written straight to the running viewer's
// socket, one in four malformed. Every well-formed one is received once, in order, the
// viewer's memory stays bounded, and it still answers a load notice afterwards.
#include "landscape.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The bus's datagram: "W16M", version 1, wParam, lParam, text length, text.
std::string datagram(const std::string& text, uint16_t wp, uint32_t lp = 0, uint16_t version = 1) {
    std::string d = "W16M";
    for (uint32_t v : {uint32_t(version), uint32_t(wp), lp & 0xFFFF, lp >> 16, uint32_t(text.size())}) {
        d += char(v & 0xFF);
        d += char(v >> 8 & 0xFF);
    }
    return d + text;
}

// The malformed kinds, by number.
std::string malformed(int kind, uint16_t k) {
    switch (kind % 8) {
    case 0: return datagram("QOR_LANDEYEEXIT", k).substr(0, 13);            // cut in its header
    case 1: return datagram("QOR_LANDEYEEXIT", k) + "x";                    // bytes after the text
    case 2: return "W16X" + datagram("QOR_LANDEYEEXIT", k).substr(4);       // wrong magic
    case 3: return datagram("QOR_LANDEYEEXIT", k, 0, 2);                    // unknown version
    case 4: return datagram(std::string("QOR_\0EXIT", 9), k);              // a NUL in the text
    case 5: return datagram(std::string(300, 'Q'), k);                      // text too long
    case 6: return datagram("", k);                                         // no text
    default: return std::string(size_t(k % 400), char(k));                  // noise
    }
}

long vm_hwm_kb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::string find_socket(const std::string& dir, int pid) {
    const std::string path = dir + "/bus-" + std::to_string(pid) + ".sock";
    return qt::wait_until([&] { return qt::file_exists(path); }) ? path : std::string();
}

TEST(BusFlood, TheViewerTakesEveryWellFormedMessageAndStillAnswers) {
    qt::TempDir ws;
    const std::string runtime = ws.file("runtime"), tmp = ws.file("tmp");
    mkdir(runtime.c_str(), 0700);
    mkdir(tmp.c_str(), 0755);
    qt::write_file(ws.file("script"), "wait QOR_LANDEYELOAD\nshot \"QOR Terrain Viewer\" after.png\n");
    const int viewer = qt::start_program({qt::program_path("landeye")},
                                         {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime,
                                          "W16_TRACE=" + ws.file("trace"), "W16_SCRIPT=" + ws.file("script"),
                                          "TMP=" + tmp},
                                         ws.path());
    const std::string path = find_socket(runtime, viewer);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(qt::wait_for_text(ws.file("trace"), "Paint\t", viewer));  // in its message loop
    const long before_kb = vm_hwm_kb(viewer);

    // A blocking socket: a full receive queue holds the sender back, so every datagram fits
    // in the end; the time-out keeps a viewer that stopped reading from hanging the test.
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    auto send = [&](const std::string& d) {
        return sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) ==
               ssize_t(d.size());
    };
    uint16_t well_formed = 0;
    for (int k = 0; k < 10000; ++k) {
        const bool bad = k % 4 == 3;
        ASSERT_TRUE(send(bad ? malformed(k / 4, uint16_t(k)) : datagram("QOR_LANDEYEEXIT", well_formed)))
            << "datagram " << k << ": " << strerror(errno);
        well_formed += !bad;
    }
    // Then terrain, and its notice.
    std::vector<int16_t> heights;
    for (int k = 0; k < 16 * 16; ++k) heights.push_back(int16_t((128 + 2 * k) % 97));
    qt::write_file(tmp + "/~LANDEYE.TMP", qt::handover_file(16, heights));
    ASSERT_TRUE(send(datagram("QOR_LANDEYELOAD", 0)));
    close(fd);
    ASSERT_TRUE(qt::wait_for_text(ws.file("trace"), "Receive\tQOR_LANDEYELOAD", viewer));  // all taken
    const long after_kb = vm_hwm_kb(viewer);
    ASSERT_EQ(qt::wait_program(viewer), 0);

    // Each well-formed message once, in the order sent, and nothing of the malformed ones.
    std::istringstream trace(qt::read_file(ws.file("trace")));
    std::string line;
    uint16_t next = 0;
    int loads = 0, others = 0;
    while (std::getline(trace, line)) {
        if (line.rfind("Receive\t", 0) != 0) continue;
        if (line == "Receive\tQOR_LANDEYEEXIT\t" + std::to_string(next) + "\t0") ++next;
        else if (line == "Receive\tQOR_LANDEYELOAD\t0\t0") ++loads;
        else ++others;
    }
    EXPECT_EQ(next, well_formed);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(loads, 1);
    std::printf("viewer's peak resident memory: %ld kB before the flood, %ld kB after\n", before_kb, after_kb);
    EXPECT_LT(after_kb - before_kb, 8 * 1024);

    // The load notice after the flood was answered: the terrain is on show.
    qt::Image img;
    ASSERT_TRUE(qt::read_png(ws.file("after.png"), &img));
    int coloured = 0;
    for (int y = 42; y < 42 + 274; ++y)
        for (int x = 4; x < 4 + 332; ++x) coloured += img.at(x, y) != 0xFFFFFF;
    EXPECT_GT(coloured, 100);
}

}  // namespace
