// SPDX-License-Identifier: MIT
// The LZ calls: opening by name, expanding SZDD files made by mscompress, plain copies, and
// damaged input.
#include "win16.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Some kilobytes that compress: repeated lines with numbers, then bytes of every value.
std::string sample() {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "tile " + std::to_string(i * 37 % 101) + " colour 7\r\n";
    uint32_t x = 12345;
    for (int i = 0; i < 1500; ++i) {
        x = x * 1103515245 + 12345;
        s += char(x >> 16);
    }
    return s;
}

class Lz : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qt::file_exists("/usr/bin/mscompress")) GTEST_SKIP() << "mscompress is not installed";
    }
    // The SZDD form of `bytes`, made by mscompress, as file NAME_.
    std::string compressed(const std::string& name, const std::string& bytes) {
        qt::write_file(tmp_.file(name), bytes);
        std::string out;
        EXPECT_EQ(qt::run_program({"/usr/bin/mscompress", name}, {}, tmp_.path(), &out), 0) << out;
        std::string szdd = qt::read_file(tmp_.file(name + "_"));
        EXPECT_EQ(szdd.substr(0, 9), std::string("SZDD\x88\xf0\x27\x33" "A", 9));
        return szdd;
    }
    // Copies SRC to DST as the programs do; returns CopyLZFile's result.
    LONG copy(const std::string& src, const std::string& dst) {
        EXPECT_EQ(LZStart(), 1);
        OFSTRUCT of_src, of_dst;
        int16_t in = LZOpenFile(tmp_.file(src).c_str(), &of_src, OF_READ);
        int16_t out = LZOpenFile(tmp_.file(dst).c_str(), &of_dst, OF_CREATE);
        EXPECT_GE(in, 0);
        EXPECT_GE(out, 0);
        LONG r = CopyLZFile(in, out);
        LZClose(in);
        LZClose(out);
        LZDone();
        return r;
    }
    qt::TempDir tmp_;
};

TEST_F(Lz, ExpandsSzddFiles) {
    std::string bytes = sample();
    std::string szdd = compressed("data.bin", bytes);
    EXPECT_LT(szdd.size(), bytes.size());
    qt::write_file(tmp_.file("packed"), szdd);
    EXPECT_EQ(copy("packed", "out"), LONG(bytes.size()));
    EXPECT_EQ(qt::read_file(tmp_.file("out")), bytes);

    // Outside a series begun by LZStart the copy works the same.
    OFSTRUCT of;
    int16_t in = LZOpenFile(tmp_.file("packed").c_str(), &of, OF_READ);
    int16_t out = LZOpenFile(tmp_.file("out2").c_str(), &of, OF_CREATE);
    EXPECT_EQ(CopyLZFile(in, out), LONG(bytes.size()));
    LZClose(in);
    LZClose(out);
    EXPECT_EQ(qt::read_file(tmp_.file("out2")), bytes);
}

TEST_F(Lz, CopiesOtherFilesByteForByte) {
    const std::pair<const char*, std::string> cases[] = {
        {"plain", sample()},
        {"empty", ""},
        {"almost SZDD", std::string("SZDD\x88\xf0\x27\x34" "A\0\x10\0\0\0xyz", 17)},
        {"short", "SZ"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        qt::write_file(tmp_.file("src"), bytes);
        qt::write_file(tmp_.file("dst"), "old contents to be replaced");
        EXPECT_EQ(copy("src", "dst"), LONG(bytes.size()));
        EXPECT_EQ(qt::read_file(tmp_.file("dst")), bytes);
        EXPECT_TRUE(qt::file_exists(tmp_.file("dst")));
    }
}

TEST_F(Lz, DamagedSzddFilesFailWithoutHarm) {
    std::string good = compressed("data.bin", sample());
    auto with_length = [&](uint32_t n) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[10 + i] = char(n >> (8 * i));
        return s;
    };
    std::string method_b = good;
    method_b[8] = 'B';
    const uint32_t length = uint32_t(sample().size());
    const std::pair<const char*, std::pair<std::string, LONG>> cases[] = {
        {"truncated", {good.substr(0, good.size() / 2), LZERROR_READ}},
        {"header cut short", {good.substr(0, 12), LZERROR_READ}},
        {"magic alone", {good.substr(0, 8), LZERROR_READ}},
        {"longer length claimed", {with_length(length + 1000), LZERROR_READ}},
        {"shorter length claimed", {with_length(length - 10), LZERROR_BADVALUE}},
        {"length past the result's range", {with_length(0x80000000u), LZERROR_BADVALUE}},
        {"unknown method", {method_b, LZERROR_UNKNOWNALG}},
    };
    for (const auto& [what, c] : cases) {
        SCOPED_TRACE(what);
        qt::write_file(tmp_.file("bad"), c.first);
        EXPECT_EQ(copy("bad", "out"), c.second);
    }
    // Damage inside the compressed data cannot always be seen, but never gives more than the
    // stated length.
    for (size_t at : {size_t(14), size_t(20), good.size() / 2, good.size() - 1}) {
        std::string damaged = good;
        for (size_t i = at; i < damaged.size() && i < at + 8; ++i) damaged[i] = char(~damaged[i]);
        qt::write_file(tmp_.file("bad"), damaged);
        LONG r = copy("bad", "out");
        EXPECT_TRUE(r < 0 || r == LONG(length)) << at << ": " << r;
        EXPECT_LE(qt::read_file(tmp_.file("out")).size(), length);
    }
}

TEST_F(Lz, OpensNamesWithoutRegardToCase) {
    qt::write_file(tmp_.file("qor.qpj"), "contents");
    OFSTRUCT of;
    int16_t h = LZOpenFile(tmp_.file("QOR.QPJ").c_str(), &of, OF_READ);
    ASSERT_GE(h, 0);
    EXPECT_STREQ(of.szPathName, tmp_.file("qor.qpj").c_str());
    LZClose(h);

    // Creating a name that exists in another case replaces that file.
    h = LZOpenFile(tmp_.file("Qor.Qpj").c_str(), &of, OF_CREATE);
    ASSERT_GE(h, 0);
    LZClose(h);
    EXPECT_EQ(qt::read_file(tmp_.file("qor.qpj")), "");
    EXPECT_FALSE(qt::file_exists(tmp_.file("Qor.Qpj")));

    // A relative name is reported with the working directory in front.
    qt::ChangeDir cd(tmp_.path());
    h = LZOpenFile("QOR.qpj", &of, OF_READ);
    ASSERT_GE(h, 0);
    EXPECT_STREQ(of.szPathName, tmp_.file("qor.qpj").c_str());
    LZClose(h);
}

TEST_F(Lz, ReportsFailuresToOpen) {
    OFSTRUCT of;
    EXPECT_EQ(LZOpenFile(tmp_.file("missing").c_str(), &of, OF_READ), -1);
    EXPECT_EQ(of.nErrCode, 2);
    EXPECT_EQ(LZOpenFile(tmp_.file("no/dir").c_str(), &of, OF_CREATE), -1);
    EXPECT_EQ(of.nErrCode, 3);
    EXPECT_EQ(LZOpenFile(nullptr, &of, OF_READ), -1);
    EXPECT_EQ(LZOpenFile(tmp_.path().c_str(), &of, OF_READ), -1);  // a directory
    EXPECT_EQ(of.nErrCode, 5);
    std::string too_long = tmp_.path() + "/" + std::string(sizeof of.szPathName, 'n');
    EXPECT_EQ(LZOpenFile(too_long.c_str(), &of, OF_CREATE), -1);
    EXPECT_FALSE(qt::file_exists(too_long));

    // The table of open files is small; running out fails cleanly.
    qt::write_file(tmp_.file("f"), "x");
    std::vector<int16_t> open;
    for (int16_t h; (h = LZOpenFile(tmp_.file("f").c_str(), &of, OF_READ)) >= 0;) open.push_back(h);
    EXPECT_GE(open.size(), 16u);
    EXPECT_EQ(of.nErrCode, 4);
    for (int16_t h : open) LZClose(h);
    int16_t h = LZOpenFile(tmp_.file("f").c_str(), &of, OF_READ);
    EXPECT_GE(h, 0);
    LZClose(h);
}

TEST_F(Lz, RefusesBadHandles) {
    qt::write_file(tmp_.file("f"), "x");
    OFSTRUCT of;
    int16_t in = LZOpenFile(tmp_.file("f").c_str(), &of, OF_READ);
    int16_t out = LZOpenFile(tmp_.file("g").c_str(), &of, OF_CREATE);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    EXPECT_EQ(CopyLZFile(-1, out), LZERROR_BADINHANDLE);
    EXPECT_EQ(CopyLZFile(999, out), LZERROR_BADINHANDLE);
    EXPECT_EQ(CopyLZFile(in, 0), LZERROR_BADOUTHANDLE);
    LZClose(out);
    EXPECT_EQ(CopyLZFile(in, out), LZERROR_BADOUTHANDLE);  // closed: stale
    LZClose(in);
    LZClose(in);  // twice is harmless
    LZClose(-5);
}

}  // namespace
