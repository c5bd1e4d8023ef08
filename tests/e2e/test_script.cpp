// SPDX-License-Identifier: MIT
// Scripts driving the demo program headless, as a person would: clicks, typing, keys,
// broadcasts, shots, malformed steps and a program that will not close.
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using qt::Image;
using qt::read_png;

// The trace less its "Paint" and "Present" lines, which come with every picture.
std::string without_paints(const std::string& trace) {
    std::string out;
    for (size_t at = 0; at < trace.size();) {
        size_t end = trace.find('\n', at);
        end = end == std::string::npos ? trace.size() : end + 1;
        if (trace.compare(at, 6, "Paint\t") != 0 && trace.compare(at, 8, "Present\t") != 0)
            out.append(trace, at, end - at);
        at = end;
    }
    return out;
}

struct Outcome {
    int status;
    std::string output, trace;
};

Outcome run_demo(const qt::TempDir& dir, const std::string& script, const std::string& args = "") {
    qt::write_file(dir.file("script.txt"), script);
    Outcome r;
    std::vector<std::string> argv{qt::program_path("demo")};
    if (!args.empty()) argv.push_back(args);
    r.status = qt::run_program(argv,
                               {"W16_VIDEO=headless", "W16_SCREEN=320x240", "W16_SCRIPT=script.txt",
                                "W16_RUNTIME_DIR=" + dir.file("runtime"), "W16_TRACE=" + dir.file("trace.txt")},
                               dir.path(), &r.output);
    r.trace = qt::read_file(dir.file("trace.txt"));
    return r;
}

// The demo's main window: WS_OVERLAPPEDWINDOW, 200 x 150 at (10, 10): frame 4, caption 20,
// client 192 x 122. Its child: 80 x 50 at client (20, 20), bordered, white inside.
TEST(Script, ClicksDrawWhereThePointerIs) {
    qt::TempDir dir;
    Outcome r = run_demo(dir,
                     "# one click in the child, one in the main window\n"
                     "click \"Demo\" 30 30\n"
                     "move \"Dem\" 150 100\n"
                     "press \"Dem\" 150 100\n"
                     "sleep 20\n"
                     "release \"Dem\" 150 100\n"
                     "shot \"Demo\" window.png\n"
                     "shot screen.png\n");
    ASSERT_EQ(r.status, 0) << r.output;
    Image win, screen;
    ASSERT_TRUE(read_png(dir.file("window.png"), &win));
    ASSERT_TRUE(read_png(dir.file("screen.png"), &screen));
    ASSERT_EQ(win.w, 200);
    ASSERT_EQ(win.h, 150);
    ASSERT_EQ(screen.w, 320);
    ASSERT_EQ(screen.h, 240);

    auto in_mark = [](int x, int y, int cx, int cy) { return x >= cx - 2 && x <= cx + 2 && y >= cy - 2 && y <= cy + 2; };
    for (int y = 0; y < 122; ++y) {
        for (int x = 0; x < 192; ++x) {
            uint32_t want = 0xC0C0C0;
            if (x >= 20 && x < 100 && y >= 20 && y < 70) {
                bool border = x == 20 || x == 99 || y == 20 || y == 69;
                want = border ? 0x000000 : in_mark(x, y, 30, 30) ? 0xFF0000 : 0xFFFFFF;
            } else if (in_mark(x, y, 150, 100)) {
                want = 0x0000FF;
            }
            ASSERT_EQ(win.at(4 + x, 24 + y), want) << "client " << x << "," << y;
            ASSERT_EQ(screen.at(14 + x, 34 + y), want) << "screen " << x << "," << y;
        }
    }
    EXPECT_EQ(win.at(0, 0), 0x000000u);    // the frame's outer line
    EXPECT_EQ(win.at(2, 60), 0xC0C0C0u);   // its middle
    EXPECT_EQ(win.at(3, 60), 0x000000u);   // its inner line
    EXPECT_EQ(win.at(30, 8), 0x000080u);   // the active caption
    // The maximize box at the caption's right end, 19 pixels wide, its arrow's widest row at
    // the bottom; the minimize box left of it, its arrow's widest row at the top.
    EXPECT_EQ(win.at(195, 8), 0xC0C0C0u);
    EXPECT_EQ(win.at(177, 8), 0x000000u);
    EXPECT_EQ(win.at(184, 14), 0x000000u);
    EXPECT_EQ(win.at(184, 11), 0xC0C0C0u);
    EXPECT_EQ(win.at(162, 8), 0xC0C0C0u);
    EXPECT_EQ(win.at(158, 8), 0x000000u);
    EXPECT_EQ(win.at(165, 11), 0x000000u);
    EXPECT_EQ(win.at(165, 14), 0xC0C0C0u);
    EXPECT_EQ(screen.at(5, 5), 0x008080u);  // the desktop
}

TEST(Script, TypingAndAModalMessageBox) {
    qt::TempDir dir;
    Outcome r = run_demo(dir,
                     "type \"Hi there.\"\n"
                     "key Return\n"
                     "shot \"Typed\" box.png\n"
                     "click \"Demo\" 5 5\n"  // beside the box: the owner is disabled while it is up
                     "key Return\n"
                     "key Shift+A\n"
                     "key Return\n"
                     "key Escape\n"
                     "post DEMO_PING 5 -7\n"
                     "key Return\n"
                     "wait DEMO_PING\n"
                     "shot \"Demo\" after.png\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(without_paints(r.trace),
              "MessageBox\tTyped\tHi there.\t0000\n"
              "MessageBox\tTyped\tA\t0000\n"
              "Receive\tDEMO_PING\t5\t-7\n"
              "MessageBox\tPing\t5 -7\t0040\n");
    // Every picture painted reaches the screen after its paint: the box's before it is closed.
    const size_t paint = r.trace.find("Paint\tw16 dialog\n");
    ASSERT_NE(paint, std::string::npos) << r.trace;
    EXPECT_LT(r.trace.find("Present\tw16 dialog\n", paint), r.trace.find("MessageBox\tTyped\tA\t")) << r.trace;
    Image box, after;
    ASSERT_TRUE(read_png(dir.file("box.png"), &box));
    EXPECT_GT(box.w, 100);
    ASSERT_TRUE(read_png(dir.file("after.png"), &after));
    EXPECT_EQ(after.at(4 + 5, 24 + 5), 0xC0C0C0u);  // the click into the disabled owner was lost
}

TEST(Script, MalformedStepsStopTheProgram) {
    struct Case { const char* script; const char* message; } cases[] = {
        {"# fine\nclick \"Demo\" 1\n", "script.txt:2: malformed \"click\" step"},
        {"\n\nclick \"Demo\" 1 x\n", "script.txt:3: bad Y \"x\""},
        {"key Hyper+Q\n", "script.txt:1: unknown key \"Hyper+Q\""},
        {"menu \"Demo\" \"File\" \"Exit\"\n", "script.txt:1: no menu item \"File\" in \"Demo\""},
        {"type \"open\n", "script.txt:1: unterminated quoted text"},
        {"sleep -5\n", "script.txt:1: bad MS \"-5\""},
        {"post X 70000 0\n", "script.txt:1: bad WPARAM \"70000\""},
        {"jump 1 2\n", "script.txt:1: unknown step \"jump\""},
        {"wheel \"Demo\" 5 5\n", "script.txt:1: malformed \"wheel\" step"},
        {"wheel \"Demo\" 5 5 1 Ctrl\n", "script.txt:1: malformed \"wheel\" step"},
        {"wheel \"Demo\" 5 5 up\n", "script.txt:1: bad notches \"up\""},
        {"wait\n", "script.txt:1: malformed \"wait\" step"},
        {"wait DEMO_PING soon\n", "script.txt:1: bad MS \"soon\""},
        {"wait DEMO_PING 200\n", "script.txt:1: no \"DEMO_PING\" came in within 200 ms"},
        // Each wait takes one arrival: the second has none left.
        {"post DEMO_PING\nkey Return\nwait DEMO_PING\nwait DEMO_PING 200\n",
         "script.txt:4: no \"DEMO_PING\" came in within 200 ms"},
    };
    for (const Case& c : cases) {
        qt::TempDir dir;
        Outcome r = run_demo(dir, c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(Script, AProgramThatWillNotCloseIsStopped) {
    qt::TempDir dir;
    Outcome r = run_demo(dir, "click \"Demo\" 5 5\n", "--stubborn");
    EXPECT_EQ(r.status, 124);
    EXPECT_NE(r.output.find("still running 5 s after its script ended"), std::string::npos) << r.output;
}

}  // namespace
