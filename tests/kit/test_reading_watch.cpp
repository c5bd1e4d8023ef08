// SPDX-License-Identifier: MIT
// The reading watch: a read that never returns ends the editor once the limit is reached,
// with the limit named, before anything is written.
#include "test_support.h"
#include "world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(ReadingWatch, AReadThatNeverReturnsEndsTheEditorWithTheLimitNamed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qt::TempDir dir;
    const std::string fifo = dir.file("source.hgt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO that nobody writes waits for a writer that never comes.
    EXPECT_EXIT(
        {
            setenv("W16_VIDEO", "headless", 1);
            ReadingWatch watch(100ms);
            open(fifo.c_str(), O_RDONLY);
            watch.done();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "world: Reading the elevation data took longer than 0.1 seconds; "
                                    "the World Editor stopped. The terrain is unchanged.");
}

}  // namespace
