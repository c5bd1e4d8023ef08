// SPDX-License-Identifier: MIT
// Both programs with a runtime directory that is not safe to use (open to everyone, or
// another user's): each says on standard error that it refuses the directory and runs without
// the bus, starts and shows its window all the same, and puts nothing into that directory.
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

TEST(UnsafeRuntime, TheProgramsRefuseItAndRunWithoutTheBus) {
    const struct { const char* what; mode_t mode; bool other_user; const char* why; } cases[] = {
        {"open to everyone", 0777, false, "it is writable by everyone"},
        {"another user's", 0700, true, "it is owned by nobody"},
    };
    const struct { const char* program; const char* title; } programs[] = {
        {"project", "QOR"}, {"landeye", "QOR Terrain Viewer"}};
    for (const auto& c : cases) {
        if (c.other_user && geteuid() != 0) continue;  // needs root to give a directory away
        for (const auto& p : programs) {
            SCOPED_TRACE(std::string(c.what) + ", " + p.program);
            qt::TempDir ws;
            const std::string runtime = ws.file("runtime");
            mkdir(runtime.c_str(), 0700);
            chmod(runtime.c_str(), c.mode);
            if (c.other_user) {
                ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0);
            }
            qt::write_file(ws.file("script"), std::string("shot \"") + p.title + "\" " + ws.file("shot.png") + "\n");
            std::string errors;
            ASSERT_EQ(qt::run_program({qt::program_path(p.program)},
                                      {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime,
                                       "W16_SCRIPT=" + ws.file("script"), "TMP=" + ws.path()},
                                      ws.path(), &errors),
                      0) << errors;
            EXPECT_NE(errors.find("runtime directory " + runtime + " refused: " + c.why), std::string::npos) << errors;
            EXPECT_NE(errors.find("no bus"), std::string::npos) << errors;
            qt::Image img;
            EXPECT_TRUE(qt::read_png(ws.file("shot.png"), &img));
            EXPECT_TRUE(std::filesystem::is_empty(runtime));
        }
    }
}
