// SPDX-License-Identifier: MIT
// Window classes shared between copies of one program: a first copy (a child process)
// registers, this process starts as the later copy and creates windows of those classes
// with its own procedures of the same exported names.
#include "test_support.h"
#include "user/user.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

LRESULT first_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER) return 11;
    return DefWindowProc(w, msg, wp, lp);
}
LRESULT later_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER) return 77;
    return DefWindowProc(w, msg, wp, lp);
}
LRESULT local_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(w, msg, wp, lp); }

const w16::Resources resources;

// The first copy: says through `ready` that it has started, waits for a byte on `done`,
// registers two classes, says so through `ready`, and keeps running (and holding the instance
// lock) until `done` is closed.
[[noreturn]] void first_copy(int ready, int done) {
    static const w16::Program prog{"sharing", &resources, {{"SharedProc", first_proc}, {"OnlyFirst", local_proc}}};
    HINSTANCE prev = 0;
    HINSTANCE inst = w16::start(prog, &prev);
    char c = 's';
    if (write(ready, &c, 1) != 1 || read(done, &c, 1) != 1) _exit(1);
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = first_proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(10, 20, 30));
    wc.lpszMenuName = "MENU_1";
    wc.lpszClassName = "Shared";
    bool ok = prev == 0 && RegisterClass(&wc);
    wc.lpfnWndProc = local_proc;
    wc.lpszClassName = "Unshared";  // exported here as "OnlyFirst", which the later copy lacks
    ok = ok && RegisterClass(&wc);
    c = ok ? 'y' : 'n';
    if (write(ready, &c, 1) != 1) _exit(1);
    while (read(done, &c, 1) > 0) {
    }
    _exit(0);
}

TEST(ClassSharing, ALaterCopyUsesTheFirstCopysClassesByExportedName) {
    qt::TempDir runtime;
    setenv("W16_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("W16_VIDEO", "headless", 1);
    unsetenv("W16_SCRIPT");
    const std::string earlier = "Earlier\t0003\tSharedProc\t\tarrow\t\t\n";
    qt::write_file(runtime.file("sharing.classes"), earlier);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        close(done[1]);
        first_copy(ready[1], done[0]);
    }
    close(ready[1]);
    close(done[0]);
    char c = 0;
    // A copy that starts before the first one has registered still finds the descriptions
    // of an earlier run: they are replaced, never removed.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 's');
    EXPECT_EQ(qt::read_file(runtime.file("sharing.classes")), earlier);
    ASSERT_EQ(write(done[1], "g", 1), 1);
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(qt::read_file(runtime.file("sharing.classes")).find("Earlier"), std::string::npos);

    static const w16::Program prog{"sharing", &resources, {{"SharedProc", later_proc}}};
    HINSTANCE prev = 0;
    HINSTANCE inst = w16::start(prog, &prev);
    EXPECT_NE(prev, 0);
    EXPECT_NE(prev, inst);

    HWND w = CreateWindow("shared", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, 0, 0, inst, nullptr);
    ASSERT_NE(w, 0);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 77);  // this copy's procedure of that name
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.bottom, 100 - 2 - 20 - 18);  // the class menu came along
    EXPECT_EQ(w16::window(w)->cls->cursor, LoadCursor(0, IDC_ARROW));
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    HDC dc = GetDC(w);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(10, 20, 30));  // the background brush's colour
    ReleaseDC(w, dc);
    DestroyWindow(w);

    EXPECT_EQ(CreateWindow("Unshared", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr), 0);
    EXPECT_EQ(CreateWindow("Nowhere", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr), 0);

    // Damaged descriptions are refused line by line, never trusted.
    qt::write_file(runtime.file("sharing.classes"),
                   "Broken\tzz\tSharedProc\t\t\t\t\n"
                   "Short\t0000\n"
                   "\x01\xff\t\t\t\t\t\t\t\t\n"
                   "Good\t0003\tSharedProc\trgb:0000ff\twait\t\t\n");
    EXPECT_EQ(CreateWindow("Broken", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr), 0);
    EXPECT_EQ(CreateWindow("Short", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr), 0);
    HWND good = CreateWindow("Good", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr);
    EXPECT_NE(good, 0);
    EXPECT_EQ(w16::window(good)->cls->cursor, LoadCursor(0, IDC_WAIT));

    close(done[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    w16::finish();
}

}  // namespace
