// SPDX-License-Identifier: MIT
// x_screen.h: a private X screen (Xvfb) for tests of programs on the SDL backend, with the
// tools that drive it (xdotool) and capture it (ImageMagick's import), and when asked a
// window manager (openbox) that frames, focuses and stacks windows as a desktop does.
#pragma once

#include "test_support.h"

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>
#include <sys/types.h>

namespace qt {

// A process of the test's own, ended by its id when the test is done with it (SIGTERM, then
// SIGKILL when it is still there 5 s later).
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

// What a process is doing, from /proc, for a test's failure message: its state and the
// kernel function it waits in ("has ended" once it has).
std::string process_state(pid_t pid);

// The path of an X tool in the usual directories, empty when it is not there.
std::string find_tool(const char* name);

class XScreen {
public:
    // The names of the tools missing on this host, empty when all are there; with
    // `window_manager` also the window manager and the tools that look at and beside it
    // (openbox, xprop, xmessage as another program's window).
    // `also`: further tools a test needs (setxkbmap, xclip).
    static std::string missing_tools(bool window_manager = false, std::initializer_list<const char*> also = {});
    // Starts Xvfb on a free display with a 24-bit screen of 96 dots per inch (of `dpi` when
    // that is not 0), and with `window_manager` openbox on it (its default configuration, nothing
    // of the user's), waiting until it manages windows mapped from then on; false when either
    // did not come up.
    bool start(int width, int height, bool window_manager = false, int dpi = 0);
    const std::string& display() const { return display_; }  // "DISPLAY=:N"
    // Ends the X server (and the window manager), as when a desktop session ends.
    void end();
    // Runs xdotool with these arguments on this screen; its status, its output in *out.
    int xdotool(const std::vector<std::string>& args, std::string* out = nullptr);
    // The id of the first shown window whose name matches the regular expression, waiting
    // for it to appear (mapped, so a window manager has placed it); empty when it never does.
    std::string find_window(const std::string& name_regex);
    // The window's place and size on the screen (of the window itself, inside any frame a
    // window manager puts round it).
    bool geometry(const std::string& wid, int* x, int* y, int* w, int* h);
    // The screen's windows, their names, places and sizes (xwininfo -tree), for a failure
    // message.
    std::string window_tree();
    // The whole screen, through import.
    bool capture(Image* out);
    // The window is mapped and every ancestor too (xwininfo's "IsViewable").
    bool viewable(const std::string& wid);
    // The window manager stacks `upper` above `lower` (both are among its windows).
    bool above(const std::string& upper, const std::string& lower);
    // Waits for the screen to pass the test, as wait_until does.
    bool wait_for(const std::function<bool()>& test);
    // Runs xprop on this screen with these arguments; its output, empty on failure.
    std::string xprop(const std::vector<std::string>& args);
    // What the window's Motif hints ask of the window manager, as xprop shows the five
    // numbers ("0x3, 0x26, 0x1e, 0x0, 0x0": flags, functions, decorations, ...); empty when
    // it has none.
    std::string motif_hints(const std::string& wid);
    // The window's normal hints give equal minimum and maximum sizes: it cannot be resized.
    bool fixed_size(const std::string& wid);
    // The windows a property of the root window lists, as ids like find_window's: the
    // window manager's _NET_CLIENT_LIST_STACKING (bottom to top), _NET_ACTIVE_WINDOW.
    std::vector<std::string> root_windows(const std::string& property);

    // The window is the window manager's active one (_NET_ACTIVE_WINDOW), waiting for that.
    bool active(const std::string& wid);
    // Moves the focus from the active window to `to` as a person does through the window
    // manager (openbox), and waits until `to` is active. Quick is Alt+Tab at once; Slow holds
    // Alt until the manager shows its list of windows; WhileHeld has the manager switch at
    // once while Alt is down (as switchers that show each window do), and lets Alt go in the
    // window switched to; Activate has the manager switch without a key (a task bar's click).
    enum class Switch { Quick, Slow, WhileHeld, Activate };
    bool switch_to(const std::string& to, Switch how);
    // The last Slow switch failed because openbox never took Alt+Tab (it showed no list of
    // windows, and the focus stayed): the switch was not made, which says nothing of the
    // program. Seen rarely under heavy load; the test then skips, saying so.
    bool switch_not_taken() const { return switch_not_taken_; }

private:
    bool start_window_manager();

    bool switch_not_taken_ = false;
    Child server_;
    Child window_manager_;  // declared after the server: it ends first
    std::string display_;
    TempDir dir_;
};

// The ways to another program's window and back that use Alt for the window manager: quick
// and slow Alt+Tab, back with Alt held from the other program, away with Alt held.
struct RoundTrip { XScreen::Switch away, back; const char* name; };
inline constexpr RoundTrip kAltRoundTrips[] = {
    {XScreen::Switch::Quick, XScreen::Switch::Quick, "Quick"},
    {XScreen::Switch::Slow, XScreen::Switch::Slow, "Slow"},
    {XScreen::Switch::Activate, XScreen::Switch::WhileHeld, "BackWithAltHeld"},
    {XScreen::Switch::WhileHeld, XScreen::Switch::Activate, "AwayWithAltHeld"}};
inline void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.name; }

}  // namespace qt
