// SPDX-License-Identifier: MIT
// Both programs with values longer than every buffer in every file they read (project.dat,
// romtools.dat, qor.qpj, index.dat, the colour file, the hand-over header), in TMP and in the
// name typed into a file dialog: paths are refused, names cut, nothing overruns (the suite's
// sanitizer build watches), and the programs run to the end of their scripts.
#include "landscape.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const std::string kLong(5000, 'L');

// Typing a long text: script lines have a limit, so a few hundred characters a step.
std::string type(const std::string& text) {
    std::string steps;
    for (size_t at = 0; at < text.size(); at += 500) steps += "type \"" + text.substr(at, 500) + "\"\n";
    return steps;
}

class LongValues : public ::testing::Test {
protected:
    qt::TempDir ws;
    std::string tools = ws.file("tools"), project = ws.file("proj") + "/";

    void SetUp() override {
        mkdir(ws.file("runtime").c_str(), 0700);
        mkdir(tools.c_str(), 0755);
        mkdir((tools + "/TEMPLATE").c_str(), 0755);
        mkdir(project.c_str(), 0755);
        const std::string description = kLong + "\r\n" + kLong + "9 -" + kLong + "\r\n" + kLong + ".qcd\r\n" +
                                        std::string(3000, '7') + " " + kLong + "\r\n";
        for (const std::string& dir : {ws.path() + "/", project}) qt::write_file(dir + "qor.qpj", description);
        qt::write_file(tools + "/TEMPLATE/index.dat", "32767\r\n" + kLong + "\r\n" + kLong + "\r\n");
        qt::write_file(project + "shades.qcd", "256\r\n" + kLong + " " + kLong + "," + kLong + "\r\n");
        std::string header(128, 'S');  // no zero byte: all of it is text
        header.replace(0, 6, "SIZE=4");
        qt::write_file(ws.file("~LANDEYE.TMP"), qt::handover_file(header, std::vector<int16_t>(20, 0x0101)));
    }
    int run(const std::string& program, const std::string& steps, const std::string& tmp, std::string* out) {
        qt::write_file(ws.file("script"), steps);
        std::remove(ws.file("trace").c_str());
        return qt::run_program({qt::program_path(program)},
                               {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file("runtime"),
                                "W16_TRACE=" + ws.file("trace"), "W16_SCRIPT=" + ws.file("script"), "TMP=" + tmp},
                               ws.path(), out);
    }
};

TEST_F(LongValues, TooLongStartFilesAreRefused) {
    qt::write_file(ws.file("project.dat"), "/" + kLong + "/\r\n");
    qt::write_file(ws.file("romtools.dat"), "/" + kLong + "\r\n");
    std::string out;
    ASSERT_EQ(run("project", "click \"QOR\" 79 89\nshot \"QOR\" " + ws.file("a.png") + "\n", ws.path(), &out), 0) << out;
    const std::string trace = qt::read_file(ws.file("trace"));
    // No tools directory: the bare name, never one under a cut directory.
    EXPECT_NE(trace.find("WinExec\t/shape\t"), std::string::npos) << trace.substr(0, 400);
    EXPECT_EQ(trace.find("LLLL"), std::string::npos);
    ASSERT_EQ(run("landeye", "shot \"QOR Terrain Viewer\" " + ws.file("b.png") + "\n", ws.path() + "/" + kLong, &out), 0)
        << out;
}

TEST_F(LongValues, TooLongNamesAreCutAndTypedNamesRefused) {
    qt::write_file(ws.file("project.dat"), project + "\r\n");
    qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
    std::string out;
    ASSERT_EQ(run("project",
                  "menu \"QOR\" \"Project\" \"Create Project\"\n" + type(ws.file(kLong)) + "key Return\n"
                  "key Return\nkey Escape\nmenu \"QOR\" \"Project\" \"Copy Item\"\n" + type(kLong) +
                  "key Return\nkey Return\nkey Escape\nmenu \"QOR\" \"World\" \"Size\"\nkey Return\n"
                  "shot \"QOR\" " + ws.file("a.png") + "\n",
                  ws.path(), &out),
              0) << out;
    // The dialogs said what they could not take; nothing was made or copied.
    EXPECT_FALSE(qt::file_exists(ws.file(kLong.substr(0, 255))));
    EXPECT_FALSE(qt::file_exists(project + kLong.substr(0, 255)));
    qt::write_file(project + "qor.qpj", "Test\r\n4 4\r\nshades.qcd\r\n0 0\r\n");
    ASSERT_EQ(run("landeye", "shot \"QOR Terrain Viewer\" " + ws.file("b.png") + "\n", ws.path(), &out), 0) << out;
}

}  // namespace
