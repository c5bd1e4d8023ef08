// SPDX-License-Identifier: MIT
// fnsplit on host paths.
#include "win16.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct SplitCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    int flags;
};

const SplitCase kSplits[] = {
    {"/home/u/proj/qor.qpj", "/home/u/proj/", "qor", ".qpj", DIRECTORY | FILENAME | EXTENSION},
    {"qor.qpj", "", "qor", ".qpj", FILENAME | EXTENSION},
    {"/home/u/proj/", "/home/u/proj/", "", "", DIRECTORY},
    {"/", "/", "", "", DIRECTORY},
    {"", "", "", "", 0},
    {"README", "", "README", "", FILENAME},
    {"/kit/*.qcd", "/kit/", "*", ".qcd", DIRECTORY | FILENAME | EXTENSION | WILDCARDS},
    {"tile?.dat", "", "tile?", ".dat", FILENAME | EXTENSION | WILDCARDS},
    {"/a.b/c", "/a.b/", "c", "", DIRECTORY | FILENAME},
    {"/a/.profile", "/a/", "", ".profile", DIRECTORY | EXTENSION},
    {"/a/..", "/a/", "..", "", DIRECTORY | FILENAME},
    {".", "", ".", "", FILENAME},
    {"a.tar.gz", "", "a.tar", ".gz", FILENAME | EXTENSION},
    {"file.", "", "file", ".", FILENAME | EXTENSION},
    {"rel/dir/x.y", "rel/dir/", "x", ".y", DIRECTORY | FILENAME | EXTENSION},
};

TEST(FnSplit, SplitsHostPaths) {
    for (const SplitCase& c : kSplits) {
        char drive[MAXDRIVE] = "x", dir[MAXDIR] = "x", name[MAXFILE] = "x", ext[MAXEXT] = "x";
        int flags = fnsplit(c.path, drive, dir, name, ext);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(flags, c.flags);
        EXPECT_STREQ(drive, "");
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
}

TEST(FnSplit, PartsMayBeNull) {
    char dir[MAXDIR];
    EXPECT_EQ(fnsplit("/p/q.r", nullptr, dir, nullptr, nullptr), DIRECTORY | FILENAME | EXTENSION);
    EXPECT_STREQ(dir, "/p/");
    EXPECT_EQ(fnsplit(nullptr, nullptr, dir, nullptr, nullptr), 0);
    EXPECT_STREQ(dir, "");
}

TEST(FnSplit, RefusesWhatDoesNotFit) {
    std::string long_path = "/" + std::string(MAXPATH - 1, 'd');  // MAXPATH bytes
    std::string long_name = "/d/" + std::string(MAXFILE, 'n') + ".x";
    std::string long_ext = "/d/n." + std::string(MAXEXT, 'e');
    for (const std::string& p : {long_path, long_name, long_ext}) {
        char drive[MAXDRIVE], dir[MAXDIR] = "x", name[MAXFILE] = "x", ext[MAXEXT] = "x";
        EXPECT_EQ(fnsplit(p.c_str(), drive, dir, name, ext), 0);
        EXPECT_STREQ(dir, "");
        EXPECT_STREQ(name, "");
        EXPECT_STREQ(ext, "");
    }
    // The longest that fits is split whole.
    std::string fits = "/" + std::string(MAXPATH - 2, 'd');
    char dir[MAXDIR], name[MAXFILE];
    EXPECT_EQ(fnsplit(fits.c_str(), nullptr, dir, name, nullptr), 0);  // name too long
    std::string fits_dir = std::string(MAXPATH - 2, 'd') + "/";
    EXPECT_EQ(fnsplit(fits_dir.c_str(), nullptr, dir, name, nullptr), DIRECTORY);
    EXPECT_EQ(std::string(dir), fits_dir);
}

}  // namespace
