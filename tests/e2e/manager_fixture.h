// SPDX-License-Identifier: MIT
// manager_fixture.h: the Project Manager run as a person would, headless: a workspace (start
// directory with romtools.dat naming the kit's tools and project.dat naming a project), a
// script of steps, the trace of what it did, and shots read back.
//
// The file dialogs change the program's current directory as the user browses, so every
// path a script names (shots in particular) is absolute.
#pragma once

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace manager {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kAxis = 0x808080, kGrid = 0xC0C0C0;
// Client (0, 0) of the map in a shot of the main window: the frame and caption, the menu bar,
// then the map's place (160, 10) in the main window and its 1-pixel border.
constexpr int kMapX = 4 + 160 + 1, kMapY = 4 + 20 + 18 + 10 + 1;
// The map's client (0, 0) in the main window's client coordinates, where script clicks go.
constexpr int kMapInMainX = 161, kMapInMainY = 11;
// The main window's title begins so whatever the project; dialogs have titles of their own.
constexpr const char* kMain = "\"QOR - \"";

// Steps on the main window: an action at a client point of the map, a menu command.
inline std::string at_map(const char* action, int x, int y) {
    return std::string(action) + " " + kMain + " " + std::to_string(kMapInMainX + x) + " " +
           std::to_string(kMapInMainY + y) + "\n";
}
inline std::string click_map(int x, int y) { return at_map("click", x, y); }
// A step that clicks tool button i (105 x 30 at x 27, y 40 + 34 i with a 7-pixel font).
inline std::string click_tool(int i) {
    return std::string("click ") + kMain + " 79 " + std::to_string(55 + 34 * i) + "\n";
}
inline std::string menu(const std::string& item, const std::string& sub) {
    return std::string("menu ") + kMain + " \"" + item + "\" \"" + sub + "\"\n";
}

class Manager : public ::testing::Test {
protected:
    qt::TempDir ws;
    std::string project = ws.file("proj") + "/";
    std::string runtime = ws.file("runtime");
    std::string tools = std::string(QOR_BUILD_DIR) + "/kit/tools";

    void SetUp() override {
        mkdir(project.c_str(), 0755);
        mkdir(runtime.c_str(), 0700);
        mkdir(ws.file("tmp").c_str(), 0755);
        qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
        qt::write_file(ws.file("project.dat"), project + "\r\n");
        world(4, 4);
    }
    // The project's description, written with LF line ends: a rewrite by the program (CR LF)
    // shows even when the values stay the same.
    void world(int w, int h, const std::string& colours = "cols.qcd", const std::string& origin = "3090 -7") {
        qt::write_file(project + "qor.qpj", "Test\n" + std::to_string(w) + " " + std::to_string(h) + "\n" +
                                                colours + "\n" + origin + "\n");
    }
    std::string qpj() { return qt::read_file(project + "qor.qpj"); }
    std::vector<std::string> env(const std::string& script, const std::string& trace = "trace") {
        return {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + runtime, "W16_TRACE=" + ws.file(trace),
                "W16_SCRIPT=" + ws.file(script), "TMP=" + ws.file("tmp"), "HOME=" + ws.path()};
    }
    // Runs the program on a fresh trace to the end of its steps; its exit status.
    int run(const std::string& steps) {
        std::remove(ws.file("trace").c_str());
        qt::write_file(ws.file("script"), steps);
        return qt::run_program({qt::program_path("project")}, env("script"), ws.path());
    }
    qt::Image shot(const std::string& name) {
        qt::Image img;
        EXPECT_TRUE(qt::read_png(ws.file(name), &img)) << name;
        return img;
    }
    // A step that shoots the main window into the workspace.
    std::string shoot(const std::string& name) { return std::string("shot ") + kMain + " " + ws.file(name) + "\n"; }
    uint32_t map(const qt::Image& img, int x, int y) { return img.at(kMapX + x, kMapY + y); }
    std::string trace() { return qt::read_file(ws.file("trace")); }
    bool traced(const std::string& line) { return trace().find(line + "\n") != std::string::npos; }
};

// True when two shots of the main window show the same map.
inline bool same_map(const qt::Image& a, const qt::Image& b) {
    for (int y = 0; y < 218; ++y)
        for (int x = 0; x < 218; ++x)
            if (a.at(kMapX + x, kMapY + y) != b.at(kMapX + x, kMapY + y)) return false;
    return true;
}

}  // namespace manager
