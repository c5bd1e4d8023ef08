// SPDX-License-Identifier: MIT
// The reading watch: a reader whose read never returns is ended once the limit is reached,
// and the message names the limit; no tile is handed over.
#include "hostile.h"
#include "silent_file.h"

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

TEST(ReadingWatch, AReadThatNeverReturnsEndsTheReaderWithTheLimitNamed) {
    qt::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("dem").c_str(), 0700), 0);
    // A regular file of the project, so the checks let it through, whose reads never return:
    // as on a share whose server has gone away.
    qt::SilentFile silent(dir.file("dem/N47E010.hgt"), 1201 * 1201 * 2);
    if (!silent.ok()) GTEST_SKIP() << silent.why();
    kt::Reading r = kt::read_project(dir.path() + "/", 100ms);
    EXPECT_EQ(r.result.end, ReaderEnd::Watch);
    EXPECT_EQ(r.tile, std::vector<int16_t>(size_t(kt::kTileSampleCount), -1)) << "no tile handed over";
    EXPECT_EQ(reader_failure(r.result, 100ms),
              "Reading the elevation data took longer than 0.1 seconds; the World Editor stopped. The terrain is "
              "unchanged. A .vrt with costly filters, or a file that does not answer, can cause this.");
}

}  // namespace
