// x_screen.h: a private X screen (Xvfb) for tests of programs on the SDL backend, with the
// tools that drive it (xdotool) and capture it (ImageMagick's import).
#pragma once

#include "test_support.h"

#include <string>
#include <vector>
#include <sys/types.h>

namespace qt {

// A process of the test's own, ended by its id when the test is done with it.
struct Child {
    pid_t pid = -1;
    ~Child() { stop(); }
    void stop();
    // Waits up to `ms` for the process to end by itself; its exit status, or -1.
    int wait_exit(int ms);
};

// Starts a program with extra environment entries, its standard input and output on
// /dev/null.
pid_t spawn_quiet(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& cwd);

class XScreen {
public:
    // The names of the tools missing on this host, empty when all are there.
    static std::string missing_tools();
    // Starts Xvfb on a free display with a 24-bit screen; false when it did not come up.
    bool start(int width, int height);
    const std::string& display() const { return display_; }  // "DISPLAY=:N"
    // Runs xdotool with these arguments on this screen; its status, its output in *out.
    int xdotool(const std::vector<std::string>& args, std::string* out = nullptr);
    // The id of the first window whose name matches the regular expression, waiting for it
    // to appear; empty when it never does.
    std::string find_window(const std::string& name_regex);
    // The window's place and size on the screen.
    bool geometry(const std::string& wid, int* x, int* y, int* w, int* h);
    // The whole screen, through import.
    bool capture(Image* out);

private:
    Child server_;
    std::string display_;
    TempDir dir_;
};

}  // namespace qt
