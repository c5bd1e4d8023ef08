// The demo on a real X screen (Xvfb) through the SDL backend, clicked with xdotool and
// captured with import: its client area must match, pixel for pixel, the headless shot of
// the same clicks.
#include "test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

bool read_png(const std::string& path, Image* out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    out->w = int(img.width);
    out->h = int(img.height);
    out->rgb.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

std::string find_tool(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string p = std::string(dir) + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// A process of ours, ended by its id when the test is done with it.
struct Child {
    pid_t pid = -1;
    ~Child() { stop(); }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Waits up to `ms` for the process to end by itself; its exit status, or -1.
    int wait_exit(int ms) {
        for (int waited = 0; waited < ms; waited += 20) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
            int keep_fd = -1) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(cwd.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    if (keep_fd != 1) dup2(devnull, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

TEST(SdlScreen, ClickedUnderXvfbLooksLikeTheHeadlessShot) {
    std::string xvfb = find_tool("Xvfb"), xdotool = find_tool("xdotool"), import = find_tool("import");
    if (xvfb.empty() || xdotool.empty() || import.empty()) GTEST_SKIP() << "needs Xvfb, xdotool and import";
    qt::TempDir dir;

    // The reference: the same clicks, headless.
    qt::write_file(dir.file("script.txt"), "click \"Demo\" 30 30\nclick \"Demo\" 150 100\nshot \"Demo\" ref.png\n");
    std::string out;
    ASSERT_EQ(qt::run_program({qt::program_path("demo")},
                              {"W16_VIDEO=headless", "W16_SCRIPT=script.txt", "W16_RUNTIME_DIR=" + dir.file("rt1")},
                              dir.path(), &out), 0) << out;
    Image ref;
    ASSERT_TRUE(read_png(dir.file("ref.png"), &ref));

    // A screen of our own: Xvfb picks a free display and writes its number to a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Child x;
    x.pid = fork();
    ASSERT_GE(x.pid, 0);
    if (x.pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
              (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = "DISPLAY=:" + number;

    Child demo;
    demo.pid = spawn({qt::program_path("demo")},
                     // The display's client libraries (D-Bus, GL drivers) keep allocations to the
                     // end, which a sanitized build would report as our leaks.
                     {display, "W16_VIDEO=sdl", "W16_RUNTIME_DIR=" + dir.file("rt2"), "W16_TRACE=" + dir.file("trace"),
                      "ASAN_OPTIONS=detect_leaks=0"},
                     dir.path());
    auto tool = [&](const std::vector<std::string>& argv) {
        std::string o;
        int status = qt::run_program(argv, {display}, dir.path(), &o);
        return std::make_pair(status, o);
    };
    std::string wid;
    for (int i = 0; i < 100 && wid.empty(); ++i) {
        auto [status, o] = tool({xdotool, "search", "--name", "^Demo$"});
        if (status == 0 && !o.empty()) wid = o.substr(0, o.find('\n'));
        else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(wid.empty()) << "the demo's window did not appear";

    // The host window is the client area here (no menu): 192 x 122 at (14, 34).
    constexpr int kX = 14, kY = 34, kW = 192, kH = 122;
    auto capture = [&](Image* img) {
        return tool({import, "-window", "root", dir.file("x.png")}).first == 0 && read_png(dir.file("x.png"), img);
    };
    auto shows = [&](const Image& img, int x, int y, uint32_t colour) {
        return img.w == 640 && img.at(kX + x, kY + y) == colour;
    };
    Image shot;
    bool painted = false;
    for (int i = 0; i < 100 && !painted; ++i)
        painted = capture(&shot) && shows(shot, 5, 5, 0xC0C0C0) && shows(shot, 50, 50, 0xFFFFFF);
    ASSERT_TRUE(painted) << "the demo never showed its window";

    ASSERT_EQ(tool({xdotool, "mousemove", "--window", wid, "30", "30", "click", "1"}).first, 0);
    ASSERT_EQ(tool({xdotool, "mousemove", "--window", wid, "150", "100", "click", "1"}).first, 0);
    bool marked = false;
    for (int i = 0; i < 100 && !marked; ++i)
        marked = capture(&shot) && shows(shot, 30, 30, 0xFF0000) && shows(shot, 150, 100, 0x0000FF);
    ASSERT_TRUE(marked) << "the clicks did not draw";
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(shot.at(kX + x, kY + y), ref.at(4 + x, 24 + y)) << x << "," << y;

    // Alt+F4 closes it through the layer, as on the headless screen.
    tool({xdotool, "windowfocus", "--sync", wid});
    tool({xdotool, "key", "alt+F4"});
    EXPECT_EQ(demo.wait_exit(10000), 0);
}

}  // namespace
