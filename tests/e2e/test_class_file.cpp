// SPDX-License-Identifier: MIT
// The window class descriptions a first copy shares: rewritten only when they differ from
// what the file holds, so that a start does not wait for the disk to sync the same bytes.
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

ino_t inode(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(ClassFile, TheSameDescriptionsStayOthersAreReplaced) {
    qt::TempDir ws;
    const std::string runtime = ws.file("runtime"), classes = runtime + "/landeye.classes";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    qt::write_file(ws.file("script"), "sleep 10\n");
    auto run = [&] {
        return qt::run_program({qt::program_path("landeye")},
                               {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "TMP=" + ws.path(),
                                "HOME=" + ws.path(), "W16_SCRIPT=" + ws.file("script")},
                               ws.path());
    };
    ASSERT_EQ(run(), 0);
    const std::string written = qt::read_file(classes);
    ASSERT_NE(written.find("\t"), std::string::npos) << "descriptions written";
    const ino_t first = inode(classes);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(inode(classes), first) << "the same descriptions were rewritten";
    EXPECT_EQ(qt::read_file(classes), written);

    // Other descriptions, and the same ones behind a symbolic link, are replaced by a file.
    for (const std::string& old : {std::string("Other\t0003\tMainProc\t\tarrow\t\t\n"), written}) {
        qt::write_file(ws.file("elsewhere"), old);
        ASSERT_EQ(unlink(classes.c_str()), 0);
        ASSERT_EQ(symlink(ws.file("elsewhere").c_str(), classes.c_str()), 0);
        ASSERT_EQ(run(), 0);
        struct stat st {};
        ASSERT_EQ(lstat(classes.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(qt::read_file(classes), written);
        EXPECT_EQ(qt::read_file(ws.file("elsewhere")), old) << "the link's target is left alone";
    }
}

}  // namespace
