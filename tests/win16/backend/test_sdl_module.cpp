// SPDX-License-Identifier: MIT
// The real screen's module: where a program looks for it, and what a program does when it is
// missing or is not the module (it runs headless and says why on one line).
#include "backend/backend.h"
#include "layout.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <thread>
#include <cstdlib>
#include <string>

namespace {

// Only the program's own build tree or install layout is searched, never a directory a
// copied program happens to lie in. The build tree is laid out as an install, so that no
// path of the build is compiled in.
TEST(SdlModule, IsLookedForOnlyInTheProgramsOwnLayout) {
    char built[PATH_MAX];
    ASSERT_NE(realpath(QOR_BUILD_DIR, built), nullptr);
    const std::string in_build = w16::sdl_module_path(std::string(built) + "/bin/landeye", kit_layout);
    ASSERT_FALSE(in_build.empty());
    EXPECT_TRUE(qt::file_exists(in_build)) << in_build;
    EXPECT_EQ(w16::sdl_module_path(std::string(built) + "/kit/tools/world", kit_layout), in_build);

    const struct { const char* program; const char* module; } cases[] = {
        {"/usr/bin/landeye", "/usr/libexec/qor/win16_sdl.so"},
        {"/opt/my kit/bin/project", "/opt/my kit/libexec/qor/win16_sdl.so"},
        {"/usr/libexec/qor/tools/world", "/usr/libexec/qor/win16_sdl.so"},
        {"/home/ann/.local/libexec/qor/tools/shape", "/home/ann/.local/libexec/qor/win16_sdl.so"},
        {"/home/ann/qor/build/kit/tools/world", "/home/ann/qor/build/libexec/qor/win16_sdl.so"},  // a build tree
        {"/tmp/landeye", ""},                 // a shared directory: nothing is looked for there
        {"/home/ann/copies/landeye", ""},
        {"/usr/bin/qor/landeye", ""},
        {"/usr/libexec/qor/landeye", ""},
        {"/tmp/x/bin/../landeye", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(w16::sdl_module_path(c.program, kit_layout), c.module) << c.program;
    // Another program family's layout: the layer knows no directory of its own.
    const w16::Layout other{".~o", "lib/other", {"games"}};
    EXPECT_EQ(w16::sdl_module_path("/usr/games/o", other), "/usr/lib/other/win16_sdl.so");
    EXPECT_EQ(w16::sdl_module_path("/usr/bin/o", other), "");
}

// The demo copied into a layout of its own with W16_VIDEO=sdl: it still makes its shot,
// headless, with one line that says why. A module in a place other users may write to is
// refused before it is opened.
TEST(SdlModule, MissingOrWrongModuleFallsBackToHeadlessWithOneLine) {
    Dl_info libc{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::abort), &libc), 0);
    const struct { const char* layout; const char* module; mode_t dir_mode; uid_t owner; const char* says; } cases[] = {
        {"copies", nullptr, 0755, 0, "lies neither in its build tree nor in an install layout"},
        {"bin", nullptr, 0755, 0, "module cannot be loaded"},
        {"bin", "", 0755, 0, "module cannot be loaded"},  // an empty file
        {"bin", "not a library\n", 0755, 0, "module cannot be loaded"},
        {"bin", libc.dli_fname, 0755, 0, "is not the SDL screen's module"},  // a library without the entry
        // Anyone may put a file of theirs in the module's directory: nothing there is opened.
        {"bin", libc.dli_fname, 0777, 0, "is not loaded, since DIR/libexec is writable by everyone"},
        // In a sticky one no one else may replace root's qor/: the module there is opened.
        {"bin", libc.dli_fname, 01777, 0, "is not the SDL screen's module"},
        // Another account's libexec: refused, named with its owner.
        {"bin", libc.dli_fname, 0755, 65534, "is not loaded, since DIR/libexec is owned by nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + (c.module ? c.module : "(none)"));
        qt::TempDir dir;
        const std::string bin = dir.file(c.layout), demo = bin + "/demo";
        ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
        qt::write_file(demo, qt::read_file(qt::program_path("demo")));
        ASSERT_EQ(chmod(demo.c_str(), 0755), 0);
        if (c.module) {
            ASSERT_EQ(mkdir(dir.file("libexec").c_str(), 0755), 0);
            ASSERT_EQ(mkdir(dir.file("libexec/qor").c_str(), 0755), 0);
            const bool is_file = c.module[0] == '/';
            qt::write_file(dir.file("libexec/qor/win16_sdl.so"), is_file ? qt::read_file(c.module) : c.module);
            ASSERT_EQ(chmod(dir.file("libexec").c_str(), c.dir_mode), 0);
            if (c.owner && geteuid() != 0) continue;  // only root can give it away
            ASSERT_EQ(chown(dir.file("libexec").c_str(), c.owner, c.owner), 0);
        }
        qt::write_file(dir.file("script.txt"), "shot " + dir.file("shot.png") + "\n");
        ASSERT_EQ(mkdir(dir.file("runtime").c_str(), 0700), 0);
        std::string out;
        EXPECT_EQ(qt::run_program({demo}, {"W16_VIDEO=sdl", "W16_SCRIPT=script.txt", "W16_RUNTIME_DIR=" + dir.file("runtime")},
                                  dir.path(), &out),
                  0)
            << out;
        std::string says = c.says;
        if (says.find("DIR") != std::string::npos) says.replace(says.find("DIR"), 3, dir.path());
        EXPECT_NE(out.find(says), std::string::npos) << out;
        EXPECT_NE(out.find("; running headless\n"), std::string::npos) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "more than one line: " << out;
        EXPECT_TRUE(qt::file_exists(dir.file("shot.png")));
    }
}

// A neighbour who shares a group with the user swaps her library in and out of the module's
// place (RENAME_EXCHANGE, as fast as she can) in a directory the group may write, while the
// program starts again and again: her code is never loaded.
TEST(SdlModule, AModuleSwappedInAndOutIsNeverLoaded) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to share a group with another account";
    qt::TempDir dir;
    const std::string bin = dir.file("bin"), qor = dir.file("libexec/qor"), demo = bin + "/demo";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("libexec").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(qor.c_str(), 0775), 0);
    ASSERT_EQ(chown(qor.c_str(), 0, 65534), 0);  // nogroup: nobody, sync and _apt are in it
    ASSERT_EQ(chmod(qor.c_str(), 0775), 0);
    qt::write_file(demo, qt::read_file(qt::program_path("demo")));
    ASSERT_EQ(chmod(demo.c_str(), 0755), 0);
    const std::string module = qor + "/win16_sdl.so", hers = qor + "/hers.so";
    qt::write_file(module, qt::read_file(w16::sdl_module_path(qt::program_path("demo"), kit_layout)));
    qt::write_file(hers, qt::read_file(QOR_NEIGHBOUR_MODULE));
    for (const std::string& f : {module, hers}) {
        ASSERT_EQ(chmod(f.c_str(), 0664), 0);
        ASSERT_EQ(chown(f.c_str(), 0, 65534), 0);
    }
    ASSERT_EQ(chown(hers.c_str(), 65534, 65534), 0);
    qt::write_file(dir.file("script.txt"), "shot " + dir.file("shot.png") + "\n");
    ASSERT_EQ(mkdir(dir.file("runtime").c_str(), 0700), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread neighbour([&] {
        while (!stop)
            if (renameat2(AT_FDCWD, module.c_str(), AT_FDCWD, hers.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    });
    std::string out;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(qt::run_program({demo}, {"W16_VIDEO=sdl", "W16_SCRIPT=script.txt", "W16_RUNTIME_DIR=" + dir.file("runtime"),
                                           "QOR_NEIGHBOUR_MARK=" + dir.file("mark")},
                                  dir.path(), &out),
                  0)
            << out;
        if (qt::file_exists(dir.file("mark"))) break;
    }
    while (swaps < 300) std::this_thread::yield();
    stop = true;
    neighbour.join();
    EXPECT_FALSE(qt::file_exists(dir.file("mark"))) << "her library was loaded";
    EXPECT_NE(out.find("is not loaded, since " + qor + " is writable by the group nogroup"), std::string::npos) << out;
}

}  // namespace
