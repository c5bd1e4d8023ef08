// SPDX-License-Identifier: MIT
// The reader of outside bytes: fields little-endian, and a read that would pass the end gives
// 0, takes nothing and leaves the reader failed, so that a format's checks see one flag.
#include "win16.h"
#include "win16_host.h"

#include <gtest/gtest.h>

namespace {

TEST(LeReader, ReadsFieldsInOrderAndFailsAtTheEnd) {
    const uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 0x01, 0x02, 0x03};
    w16::LeReader in(bytes, sizeof bytes);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.i16(), -2);
    EXPECT_EQ(in.u32(), 0x12345678u);
    EXPECT_EQ(in.bytes(2), "ab");
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.left(), 3u);

    EXPECT_EQ(in.u32(), 0u);  // three bytes left: nothing is taken
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.pos(), 10u);
    EXPECT_EQ(in.bytes(4), "");
    EXPECT_EQ(in.u8(), 0x01);  // what fits is still read, but the failure stays
    EXPECT_FALSE(in.ok());

    in.seek(100);  // a seek past the end leaves nothing to read
    EXPECT_EQ(in.left(), 0u);
    EXPECT_EQ(in.u8(), 0);
}

}  // namespace
