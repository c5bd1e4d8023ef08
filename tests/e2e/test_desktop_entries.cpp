// The installed desktop entries, started as the desktop starts them (gio launch, which reads
// the entry's Exec line as the desktop entry rules say) on a real X screen, with a PATH on
// which there is nothing at all (no shell, no mkdir, not the install's bin/): each starts its
// installed program by its absolute path, in ~/QOR, and its window appears. The prefix has
// blanks, quotes and a $ in its name.
#include "x_screen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(DesktopEntries, StartTheInstalledProgramsWhereverThePrefixIs) {
    if (std::string missing = qt::XScreen::missing_tools(false, {"gio"}); !missing.empty())
        GTEST_SKIP() << "needs " << missing;
    qt::TempDir ws;
    const std::string prefix = ws.file("my \"kit\" $HOME's");
    std::string out;
    ASSERT_EQ(qt::run_program({QOR_CMAKE, "--install", QOR_BUILD_DIR, "--prefix", prefix}, {}, ws.path(), &out), 0)
        << out;
    const std::string home = ws.file("home"), runtime = ws.file("runtime"), nothing = ws.file("nothing");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(nothing.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    qt::XScreen screen;
    ASSERT_TRUE(screen.start(800, 600)) << "Xvfb did not start";

    struct Entry { const char* program; const char* title; } entries[] = {
        {"landeye", "^QOR Terrain Viewer$"}, {"project", "^QOR - "}};
    for (const Entry& e : entries) {
        const std::string entry = prefix + "/share/applications/qor-" + e.program + ".desktop";
        // The display's client libraries keep allocations to the end, which a sanitized build
        // would report as leaks of ours.
        // Its output is not taken: the program it starts would hold the pipe open.
        ASSERT_EQ(qt::run_program({qt::find_tool("gio"), "launch", entry},
                                  {screen.display(), "PATH=" + nothing, "HOME=" + home, "W16_VIDEO=sdl",
                                   "W16_RUNTIME_DIR=" + runtime, "ASAN_OPTIONS=detect_leaks=0", "W16_TRACE", "TMP"},
                                  ws.path()),
                  0);
        EXPECT_FALSE(screen.find_window(e.title).empty()) << e.program << " did not appear";
    }
    struct stat st;
    EXPECT_TRUE(stat((home + "/QOR").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << "no ~/QOR";
    // Both end through the layer, as a person closes them.
    for (const Entry& e : entries) {
        const std::string wid = screen.find_window(e.title);
        if (wid.empty()) continue;
        screen.xdotool({"windowfocus", "--sync", wid});
        screen.xdotool({"key", "alt+F4"});
        EXPECT_TRUE(qt::wait_until([&] {
            std::string found;
            return screen.xdotool({"search", "--onlyvisible", "--name", e.title}, &found) != 0 || found.empty();
        })) << e.program << " did not close";
    }
}

}  // namespace
