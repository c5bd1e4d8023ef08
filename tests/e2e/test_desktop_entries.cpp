// SPDX-License-Identifier: MIT
// The installed desktop entries, started as the desktop starts them (gio launch, which reads
// the entry's Exec line as the desktop entry rules say) on a real X screen, with a PATH on
// which there is nothing at all (no shell, no mkdir, not the install's bin/): each starts its
// installed program by its absolute path, in ~/QOR, and its window appears, carrying the
// class the entry names (StartupWMClass), as docks and task bars match them. The installed
// Project Manager's Help names its page by its real path. The prefix has blanks, quotes and
// a $ in its name.
#include "x_screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

struct Entry { const char* program; const char* title; };
const Entry kEntries[] = {{"landeye", "^QOR Terrain Viewer$"}, {"project", "^QOR - "}};

// One install for the suite's tests, into a prefix with blanks, quotes and a $.
class DesktopEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<qt::TempDir>();
        prefix_ = dir_->file("my \"kit\" $HOME's");
        installed_ = qt::run_program({QOR_CMAKE, "--install", QOR_BUILD_DIR, "--prefix", prefix_}, {}, dir_->path(),
                                     &install_output_) == 0;
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(installed_) << install_output_;
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(nothing.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    }
    // Starts a desktop entry as the desktop does.
    int launch(const qt::XScreen& screen, const std::string& program) {
        const std::string entry = prefix_ + "/share/applications/qor-" + program + ".desktop";
        // The display's client libraries keep allocations to the end, which a sanitized build
        // would report as leaks of ours.
        // Its output is not taken: the program it starts would hold the pipe open.
        return qt::run_program({qt::find_tool("gio"), "launch", entry},
                               {screen.display(), "PATH=" + nothing, "HOME=" + home, "W16_VIDEO=sdl",
                                "W16_RUNTIME_DIR=" + runtime, "ASAN_OPTIONS=detect_leaks=0", "W16_TRACE", "TMP"},
                               ws.path());
    }
    // Ends the program of a window through the layer, as a person closes it.
    static bool close(qt::XScreen& screen, const std::string& title) {
        const std::string wid = screen.find_window(title);
        if (wid.empty()) return false;
        screen.xdotool({"windowfocus", "--sync", wid});
        screen.xdotool({"key", "alt+F4"});
        return qt::wait_until([&] {
            std::string found;
            return screen.xdotool({"search", "--onlyvisible", "--name", title}, &found) != 0 || found.empty();
        });
    }

    static std::unique_ptr<qt::TempDir> dir_;
    static std::string prefix_, install_output_;
    static bool installed_;
    qt::TempDir ws;
    const std::string home = ws.file("home"), runtime = ws.file("runtime"), nothing = ws.file("nothing");
};

std::unique_ptr<qt::TempDir> DesktopEntries::dir_;
std::string DesktopEntries::prefix_, DesktopEntries::install_output_;
bool DesktopEntries::installed_ = false;

TEST_F(DesktopEntries, StartTheInstalledProgramsWhereverThePrefixIs) {
    if (std::string missing = qt::XScreen::missing_tools(false, {"gio"}); !missing.empty())
        GTEST_SKIP() << "needs " << missing;
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(800, 600)) << "Xvfb did not start";
    for (const Entry& e : kEntries) {
        ASSERT_EQ(launch(screen, e.program), 0);
        EXPECT_FALSE(screen.find_window(e.title).empty()) << e.program << " did not appear";
    }
    struct stat st;
    EXPECT_TRUE(stat((home + "/QOR").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << "no ~/QOR";
    // Both end through the layer, as a person closes them.
    for (const Entry& e : kEntries) EXPECT_TRUE(close(screen, e.title)) << e.program << " did not close";
}

// Under a window manager each program's window carries, as its class (WM_CLASS), the name
// its desktop entry gives in StartupWMClass, which is the entry's own name.
TEST_F(DesktopEntries, TheirWindowsCarryTheClassTheyName) {
    if (std::string missing = qt::XScreen::missing_tools(true, {"gio"}); !missing.empty())
        GTEST_SKIP() << "needs " << missing;
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(800, 600, true)) << "Xvfb with openbox did not start";
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.program);
        const std::string name = std::string("qor-") + e.program;
        const std::string entry = qt::read_file(prefix_ + "/share/applications/" + name + ".desktop");
        EXPECT_NE(entry.find("\nStartupWMClass=" + name + "\n"), std::string::npos) << entry;
        ASSERT_EQ(launch(screen, e.program), 0);
        const std::string wid = screen.find_window(e.title);
        ASSERT_FALSE(wid.empty()) << "no window";
        EXPECT_EQ(screen.xprop({"-id", wid, "WM_CLASS"}), "WM_CLASS(STRING) = \"" + name + "\", \"" + name + "\"\n");
        EXPECT_TRUE(close(screen, e.title)) << "did not close";
    }
}

// The installed Project Manager's Help names its page by its real path, without the "/.."
// of the way from its bin/ to the installed documents (here a desktop without an opener).
TEST_F(DesktopEntries, HelpNamesTheInstalledPageByItsRealPath) {
    if (std::string missing = qt::XScreen::missing_tools(); !missing.empty()) GTEST_SKIP() << "needs " << missing;
    char real[PATH_MAX];
    ASSERT_NE(realpath(prefix_.c_str(), real), nullptr);
    const std::string page = std::string(real) + "/share/qor/qor.html";
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(800, 600)) << "Xvfb did not start";
    qt::Child manager;
    manager.pid = qt::spawn_quiet({prefix_ + "/bin/project"},
                                  {screen.display(), "PATH=" + nothing, "HOME=" + home, "W16_VIDEO=sdl",
                                   "W16_RUNTIME_DIR=" + runtime, "W16_TRACE=" + ws.file("trace"),
                                   "ASAN_OPTIONS=detect_leaks=0"},
                                  home);
    const std::string wid = screen.find_window("^QOR - ");
    ASSERT_FALSE(wid.empty()) << "no window";
    screen.xdotool({"windowfocus", "--sync", wid});
    screen.xdotool({"key", "alt+h"});
    EXPECT_TRUE(qt::wait_for_text(ws.file("trace"), "MessageBox\tHelp\tCannot show the help file " + page +
                                                        ": the desktop's opener (xdg-open) cannot be started.\t0030\n"))
        << qt::read_file(ws.file("trace"));
    ASSERT_FALSE(screen.find_window("^Help$").empty());
    screen.xdotool({"key", "Return"});
    EXPECT_TRUE(close(screen, "^QOR - "));
    EXPECT_EQ(manager.wait_exit(10000), 0);
}

}  // namespace
