// SPDX-License-Identifier: MIT
// The kit's TEMPLATE directory as built: index.dat, qor.qpj and cols.qcd in their formats,
// and the compressed readme that expands back to its source.
#include "test_support.h"

#include <gtest/gtest.h>
#include <mspack.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kTemplate = std::string(QOR_BUILD_DIR) + "/kit/tools/TEMPLATE/";
// The build compresses its own copy of the plain readme here.
const std::string kPlainReadme = std::string(QOR_BUILD_DIR) + "/kit/szdd/readme.txt";

// The lines of a text file that must end every line with CR LF.
std::vector<std::string> crlf_lines(const std::string& path) {
    std::string text = qt::read_file(path);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << path << ": last line without CR LF";
            break;
        }
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << path << ": bare CR or LF";
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

bool is_token(const std::string& s) {
    return !s.empty() && s.size() <= 31 && s.find_first_of(" \t") == std::string::npos;
}

TEST(Template, IndexListsEveryTemplateFile) {
    std::vector<std::string> lines = crlf_lines(kTemplate + "index.dat");
    ASSERT_FALSE(lines.empty());
    int count = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "%d", &count), 1);
    ASSERT_EQ(lines.size(), size_t(count) + 1);
    bool has_qpj = false, has_qcd = false;
    for (int k = 1; k <= count; ++k) {
        EXPECT_TRUE(is_token(lines[k])) << lines[k];
        EXPECT_TRUE(qt::file_exists(kTemplate + lines[k])) << lines[k];
        has_qpj |= lines[k] == "qor.qpj";
        has_qcd |= lines[k] == "cols.qcd";
    }
    EXPECT_TRUE(has_qpj);
    EXPECT_TRUE(has_qcd);
}

TEST(Template, ProjectDescriptionHasItsFourLines) {
    std::vector<std::string> lines = crlf_lines(kTemplate + "qor.qpj");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(is_token(lines[0]));
    int width = 0, height = 0, latitude = 99999, longitude = 99999;
    char rest[8] = "";
    EXPECT_EQ(std::sscanf(lines[1].c_str(), "%d %d%7s", &width, &height, rest), 2) << lines[1];
    EXPECT_TRUE(width >= 1 && width <= 99 && height >= 1 && height <= 99);
    EXPECT_EQ(lines[2], "cols.qcd");
    EXPECT_EQ(std::sscanf(lines[3].c_str(), "%d %d%7s", &latitude, &longitude, rest), 2) << lines[3];
    EXPECT_TRUE(latitude >= -5400 && latitude <= 5400 && longitude >= -10800 && longitude <= 10800);
    EXPECT_EQ(lines[1], std::to_string(width) + " " + std::to_string(height));
    EXPECT_EQ(lines[3], std::to_string(latitude) + " " + std::to_string(longitude));
}

TEST(Template, ColourFileHas256RecordsAndAUsablePalette) {
    std::vector<std::string> lines = crlf_lines(kTemplate + "cols.qcd");
    ASSERT_EQ(lines.size(), 257u);
    ASSERT_EQ(lines[0], "256");
    unsigned rgb[256][3];
    for (int r = 0; r < 256; ++r) {
        int index = -1, used = 0;
        ASSERT_EQ(std::sscanf(lines[r + 1].c_str(), "%d %x,%x,%x%n", &index, &rgb[r][0], &rgb[r][1],
                              &rgb[r][2], &used), 4) << lines[r + 1];
        EXPECT_EQ(size_t(used), lines[r + 1].size()) << lines[r + 1];
        EXPECT_EQ(index, r);
        for (unsigned c : rgb[r]) EXPECT_LE(c, 0xFFu) << lines[r + 1];
    }
    // The viewer's palette: water from record 32, the bands from records 48, 52, ... 104.
    EXPECT_GT(rgb[32][2], rgb[32][0] + 64);
    EXPECT_GT(rgb[32][2], rgb[32][1]);
    EXPECT_GT(rgb[48][1], rgb[48][0]);  // lowland green
    EXPECT_GT(rgb[48][1], rgb[48][2]);
    for (unsigned c : rgb[104]) EXPECT_GE(c, 0xE0u);  // snow
    for (int band = 1; band < 15; ++band) {
        const unsigned* a = rgb[44 + 4 * band];
        const unsigned* b = rgb[48 + 4 * band];
        EXPECT_TRUE(a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) << "band " << band;
    }
}

TEST(Template, ReadmeIsStoredCompressedAndExpandsBack) {
    std::string stored = qt::read_file(kTemplate + "readme.txt");
    ASSERT_GE(stored.size(), 14u);
    EXPECT_EQ(stored.substr(0, 8), std::string("SZDD\x88\xF0\x27\x33", 8));

    qt::TempDir dir;
    msszdd_decompressor* d = mspack_create_szdd_decompressor(nullptr);
    ASSERT_NE(d, nullptr);
    std::string from = kTemplate + "readme.txt", to = dir.file("readme.txt");
    msszddd_header* h = d->open(d, const_cast<char*>(from.c_str()));
    ASSERT_NE(h, nullptr);
    std::string source = qt::read_file(kPlainReadme);
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(h->length, off_t(source.size()));
    EXPECT_EQ(d->extract(d, h, const_cast<char*>(to.c_str())), MSPACK_ERR_OK);
    d->close(d, h);
    mspack_destroy_szdd_decompressor(d);
    EXPECT_EQ(qt::read_file(to), source);
    EXPECT_LT(stored.size(), source.size());
}

}  // namespace
