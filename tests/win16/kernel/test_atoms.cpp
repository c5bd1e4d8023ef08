// SPDX-License-Identifier: MIT
// Registered window messages: one number per text in a process, without regard to case.
#include "core.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(RegisterWindowMessage, OneNumberPerTextIgnoringCase) {
    UINT load = RegisterWindowMessage("QOR_LANDEYELOAD");
    UINT exit = RegisterWindowMessage("QOR_LANDEYEEXIT");
    EXPECT_GE(load, 0xC000);
    EXPECT_GE(exit, 0xC000);
    EXPECT_NE(load, exit);
    EXPECT_EQ(RegisterWindowMessage("QOR_LANDEYELOAD"), load);
    EXPECT_EQ(RegisterWindowMessage("qor_LandEyeLoad"), load);

    EXPECT_EQ(w16::registered_message("qor_landeyeexit"), exit);
    EXPECT_EQ(w16::registered_message_text(load), "QOR_LANDEYELOAD");  // as first registered
    EXPECT_EQ(w16::registered_message("NEVER_REGISTERED"), 0);
    EXPECT_EQ(w16::registered_message_text(0xFFFF), "");
    EXPECT_EQ(w16::registered_message_text(WM_USER), "");
}

TEST(RegisterWindowMessage, RefusesEmptyAndOverlongTexts) {
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0);
    EXPECT_EQ(RegisterWindowMessage(""), 0);
    EXPECT_EQ(RegisterWindowMessage(std::string(256, 'm').c_str()), 0);
    EXPECT_NE(RegisterWindowMessage(std::string(255, 'm').c_str()), 0);
}

// Filling the table changes the process for good, so it is done in a child.
TEST(RegisterWindowMessage, FullTableGivesZero) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        UINT last = 0;
        for (int i = 0; i < 0x4000; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "M%d", i);
            UINT m = RegisterWindowMessage(name);
            if (m != UINT(0xC000 + i)) _exit(1);
            last = m;
        }
        if (last != 0xFFFF) _exit(2);
        if (RegisterWindowMessage("ONE_MORE") != 0) _exit(3);
        if (RegisterWindowMessage("m77") != 0xC000 + 77) _exit(4);  // known texts still answer
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
