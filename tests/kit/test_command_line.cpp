// SPDX-License-Identifier: MIT
// The world editor's four arguments, as the Project Manager formats them.
#include "world.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldArgs, ReadsTheFourNumbersInOrder) {
    struct Case { const char* cmdline; int32_t x, z; int16_t longitude, latitude; };
    const Case cases[] = {
        {"0 0 0 0", 0, 0, 0, 0},
        {"50000 -100000 -7 3090", 50000, -100000, -7, 3090},
        {"  -2450000\t2400000  10800 -5400 ", -2450000, 2400000, 10800, -5400},
        {"2147483647 -2147483648 32767 -32768", 2147483647, -2147483647 - 1, 32767, -32768},
    };
    for (const Case& c : cases) {
        WorldArgs a{1, 1, 1, 1};
        ASSERT_TRUE(parse_world_args(c.cmdline, &a)) << c.cmdline;
        EXPECT_EQ(a.x, c.x) << c.cmdline;
        EXPECT_EQ(a.z, c.z) << c.cmdline;
        EXPECT_EQ(a.longitude, c.longitude) << c.cmdline;
        EXPECT_EQ(a.latitude, c.latitude) << c.cmdline;
    }
}

TEST(WorldArgs, RefusesAnythingElse) {
    const char* bad[] = {
        "",                        // nothing
        "0 0 0",                   // too few
        "0 0 0 0 0",               // too many
        "0 0 0 x",                 // not a number
        "12a 0 0 0",               // trailing letters
        "0 0 0 -",                 // a sign alone
        "0 --5 0 0",               // two signs
        "0 0 0x10 0",              // hexadecimal
        "1.5 0 0 0",               // a fraction
        "2147483648 0 0 0",        // beyond 32 bits
        "0 -2147483649 0 0",
        "0 0 32768 0",             // beyond 16 bits
        "0 0 0 -32769",
        "99999999999 0 0 0",       // more digits than any 32-bit number
        "0,0 0 0 0",
    };
    for (const char* cmdline : bad) {
        WorldArgs a{1, 2, 3, 4};
        EXPECT_FALSE(parse_world_args(cmdline, &a)) << '"' << cmdline << '"';
        EXPECT_EQ(a.x, 1);
        EXPECT_EQ(a.latitude, 4);
    }
}

}  // namespace
