// The kit's editors run as the Project Manager starts them: the world editor writes the
// hand-over file and announces it; the other editors say that they are stand-ins.
#include "test_support.h"
#include "world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kTools = std::string(QOR_BUILD_DIR) + "/kit/tools/";

struct Launch {
    qt::TempDir dir;
    std::string output;

    int start(const std::vector<std::string>& argv, std::vector<std::string> env = {}) {
        qt::write_file(dir.file("script"), "");
        env.push_back("W16_VIDEO=headless");
        env.push_back("W16_RUNTIME_DIR=" + dir.path());
        env.push_back("W16_TRACE=" + dir.file("trace"));
        env.push_back("W16_SCRIPT=" + dir.file("script"));  // ends at once: boxes are closed
        return qt::run_program(argv, env, dir.path(), &output);
    }
    std::string trace() const { return qt::read_file(dir.file("trace")); }
};

std::string expected_handover(int32_t x, int32_t z, int16_t longitude, int16_t latitude) {
    std::vector<int16_t> h(size_t(TILE_SAMPLES) * TILE_SAMPLES);
    generate_tile(x, z, terrain_seed(latitude, longitude), h.data());
    qt::TempDir dir;
    EXPECT_EQ(write_handover(dir.file("f").c_str(), h.data(), TILE_SAMPLES), 0);
    return qt::read_file(dir.file("f"));
}

TEST(WorldEditor, WritesTheTileToTmpAndAnnouncesIt) {
    Launch run;
    std::string tmp = run.dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ASSERT_EQ(run.start({kTools + "world", "50000", "-100000", "-7", "3090"}, {"TMP=" + tmp}), 0)
        << run.output;
    EXPECT_EQ(qt::read_file(tmp + "/~LANDEYE.TMP"), expected_handover(50000, -100000, -7, 3090));
    EXPECT_NE(run.trace().find("Broadcast\tQOR_LANDEYELOAD\t0\t0\n"), std::string::npos) << run.trace();
}

TEST(WorldEditor, WritesIntoTheProjectWithoutTmp) {
    unsetenv("TMP");  // the child inherits this process's environment
    Launch run;
    std::string project = run.dir.file("ALPS");
    ASSERT_EQ(mkdir(project.c_str(), 0700), 0);
    qt::write_file(run.dir.file("project.dat"), project + "/\r\n");
    ASSERT_EQ(run.start({kTools + "world", "0", "0", "600", "2820"}), 0) << run.output;
    EXPECT_EQ(qt::read_file(project + "/~LANDEYE.TMP"), expected_handover(0, 0, 600, 2820));
    EXPECT_FALSE(qt::file_exists(run.dir.file("~LANDEYE.TMP")));
}

TEST(WorldEditor, BadArgumentsGiveUsageAndStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"0", "0", "0"}, {"0", "0", "0", "0", "0"}, {"0", "0", "E", "N"}, {"1e3", "0", "0", "0"},
    };
    for (const auto& args : cases) {
        Launch run;
        std::vector<std::string> argv{kTools + "world"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(run.start(argv, {"TMP=" + run.dir.path()}), 2) << argv.size();
        EXPECT_NE(run.output.find("usage: world X Z LONGITUDE LATITUDE"), std::string::npos) << run.output;
        EXPECT_FALSE(qt::file_exists(run.dir.file("~LANDEYE.TMP")));
        EXPECT_EQ(run.trace().find("Broadcast"), std::string::npos);
    }
}

TEST(StandIns, EachSaysWhatItIs) {
    const char* editors[][2] = {{"shape", "Shape"}, {"colours", "Color"}, {"cockpit", "Cockpit"},
                                {"model", "Model"}};
    for (const auto& e : editors) {
        Launch run;
        EXPECT_EQ(run.start({kTools + e[0]}), 0) << e[0] << ": " << run.output;
        std::string line = std::string("MessageBox\tQOR ") + e[1] + " Editor\t" + e[1] +
                           " Editor: this editor is not part of this kit.\t";
        std::string trace = run.trace();
        size_t at = trace.find(line);
        ASSERT_NE(at, std::string::npos) << trace;
        EXPECT_EQ(std::strtoul(trace.c_str() + at + line.size(), nullptr, 16), unsigned(MB_ICONINFORMATION));
    }
}

}  // namespace
