// The real screen's module: where a program looks for it, and what a program does when it is
// missing or is not the module (it runs headless and says why on one line).
#include "backend/backend.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Only the program's own build tree or install layout is searched, never a directory a
// copied program happens to lie in. The build tree is laid out as an install, so that no
// path of the build is compiled in.
TEST(SdlModule, IsLookedForOnlyInTheProgramsOwnLayout) {
    char built[PATH_MAX];
    ASSERT_NE(realpath(QOR_BUILD_DIR, built), nullptr);
    const std::string in_build = w16::sdl_module_path(std::string(built) + "/bin/landeye");
    ASSERT_FALSE(in_build.empty());
    EXPECT_TRUE(qt::file_exists(in_build)) << in_build;
    EXPECT_EQ(w16::sdl_module_path(std::string(built) + "/kit/tools/world"), in_build);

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
    for (const auto& c : cases) EXPECT_EQ(w16::sdl_module_path(c.program), c.module) << c.program;
}

// The demo copied into a layout of its own with W16_VIDEO=sdl: it still makes its shot,
// headless, with one line that says why. A module in a place other users may write to is
// refused before it is opened.
TEST(SdlModule, MissingOrWrongModuleFallsBackToHeadlessWithOneLine) {
    Dl_info libc{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::abort), &libc), 0);
    const struct { const char* layout; const char* module; mode_t dir_mode; const char* says; } cases[] = {
        {"copies", nullptr, 0755, "lies neither in its build tree nor in an install layout"},
        {"bin", nullptr, 0755, "module cannot be loaded"},
        {"bin", "", 0755, "module cannot be loaded"},  // an empty file
        {"bin", "not a library\n", 0755, "module cannot be loaded"},
        {"bin", libc.dli_fname, 0755, "is not the SDL screen's module"},  // a library without the entry
        // Anyone may put a file of theirs in the module's directory: nothing there is opened.
        {"bin", libc.dli_fname, 0777, "open to everyone's writing, so it is not loaded"},
        {"bin", libc.dli_fname, 01777, "open to everyone's writing, so it is not loaded"},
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
        }
        qt::write_file(dir.file("script.txt"), "shot " + dir.file("shot.png") + "\n");
        ASSERT_EQ(mkdir(dir.file("runtime").c_str(), 0700), 0);
        std::string out;
        EXPECT_EQ(qt::run_program({demo}, {"W16_VIDEO=sdl", "W16_SCRIPT=script.txt", "W16_RUNTIME_DIR=" + dir.file("runtime")},
                                  dir.path(), &out),
                  0)
            << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_NE(out.find("; running headless\n"), std::string::npos) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "more than one line: " << out;
        EXPECT_TRUE(qt::file_exists(dir.file("shot.png")));
    }
}

}  // namespace
