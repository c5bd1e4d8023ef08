// SPDX-License-Identifier: MIT
// The viewer's reports, seen as the user and other programs see them: the message boxes and
// the exit notice in the trace, and the quit request in the queue.
#include "graph3.h"
#include "landeye.h"

#include "test_support.h"
#include "win16_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

const UINT exit_message_at_start = exit_message;

const std::string& trace_path = qt::own_trace();

std::vector<std::vector<std::string>> trace_lines(size_t from) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(qt::read_file(trace_path).substr(from));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const w16::Program prog = {"landeye_test_report", nullptr, {}};
        qt::start_headless(prog);
        mark_ = qt::read_file(trace_path).size();
        drain_quit();
    }
    void TearDown() override { exit_message = 0; }

    std::vector<std::vector<std::string>> lines() const { return trace_lines(mark_); }

    static bool drain_quit() {
        MSG m;
        bool quit = false;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
            if (m.message == WM_QUIT) quit = true;
        return quit;
    }

    static void expect_box(const std::vector<std::string>& line, const char* text, unsigned style) {
        ASSERT_EQ(line.size(), 4u);
        EXPECT_EQ(line[0], "MessageBox");
        EXPECT_EQ(line[1], "QOR Terrain Viewer");
        EXPECT_EQ(line[2], text);
        EXPECT_EQ(std::strtoul(line[3].c_str(), nullptr, 16), style);
    }
    static void expect_exit_notice(const std::vector<std::string>& line) {
        EXPECT_EQ(line, (std::vector<std::string>{"Broadcast", "QOR_LANDEYEEXIT", "0", "0"}));
    }

    size_t mark_ = 0;
};

TEST(ExitMessage, IsZeroUntilRegistered) { EXPECT_EQ(exit_message_at_start, 0); }

TEST_F(ReportTest, StopShowsTheStopBoxThenSendsTheExitNoticeAndQuits) {
    exit_message = RegisterWindowMessage("QOR_LANDEYEEXIT");
    stop("No memory for terrain data");
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    expect_box(l[0], "No memory for terrain data", 0x10);
    expect_exit_notice(l[1]);
    EXPECT_TRUE(drain_quit());
}

TEST_F(ReportTest, StopWithoutTextShowsNothingButStillEnds) {
    exit_message = RegisterWindowMessage("QOR_LANDEYEEXIT");
    stop(nullptr);
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    expect_exit_notice(l[0]);
    EXPECT_TRUE(drain_quit());
}

TEST_F(ReportTest, StopBeforeRegistrationStillQuits) {
    stop("early");
    auto l = lines();
    ASSERT_GE(l.size(), 1u);
    expect_box(l[0], "early", 0x10);
    EXPECT_TRUE(drain_quit());
}

TEST_F(ReportTest, WarningShowsTheExclamationBoxAndReturnsItsResult) {
    EXPECT_EQ(warning("Careful"), IDOK);
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    expect_box(l[0], "Careful", 0x30);
    EXPECT_FALSE(drain_quit());
}

TEST_F(ReportTest, MatrixStackOverflowAndUnderflowAreReported) {
    exit_message = RegisterWindowMessage("QOR_LANDEYEEXIT");
    matrix_depth = 0;
    reset_matrix();
    for (int i = 0; i < 9; ++i) push_matrix();
    EXPECT_TRUE(lines().empty());
    push_matrix();
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    expect_box(l[0], "Matrix stack overflow", 0x10);
    expect_exit_notice(l[1]);
    EXPECT_TRUE(drain_quit());

    for (int i = 0; i < 9; ++i) pop_matrix();
    EXPECT_EQ(lines().size(), 2u);
    pop_matrix();
    l = lines();
    ASSERT_EQ(l.size(), 4u);
    expect_box(l[2], "Matrix stack underflow", 0x10);
    expect_exit_notice(l[3]);
    EXPECT_TRUE(drain_quit());
}

}  // namespace
