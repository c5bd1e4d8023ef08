// SPDX-License-Identifier: MIT
// The project files under faults: a program killed at any moment of its rewrites leaves
// each file the old or the new one, and the real Project Manager, when qor.qpj or
// project.dat cannot be written (a full disk, immutable files, a read-only mount, a project
// under a file), keeps the old files whole, says so and goes on.
#include "project.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(WriteFaults, AKilledWriterLeavesTheOldOrTheNewFile) {
    qt::TempDir ws;
    const std::string dirs[2] = {ws.file("a"), ws.file("b")};
    const std::string worlds[2] = {"Alpha\r\n3 4\r\nalpha.qcd\r\n10 20\r\n",
                                   "Bravo-with-a-longer-name\r\n98 97\r\nbravo.qcd\r\n-3000 -4000\r\n"};
    for (const std::string& d : dirs) {
        mkdir(d.c_str(), 0755);
        qt::write_file(d + "/qor.qpj", worlds[0]);
    }
    qt::write_file(ws.file("project.dat"), dirs[0] + "/\r\n");
    std::mt19937 random(12345);
    for (int kill_no = 0; kill_no < 200; ++kill_no) {
        pid_t writer = fork();
        if (writer == 0) {
            // Rewrites both files through the program's own code, over and over: each world
            // in turn into qor.qpj, then the other project into project.dat.
            if (chdir(ws.path().c_str()) != 0) _exit(1);
            setup_start();
            for (unsigned turn = 0;; ++turn) {
                const bool b = turn % 2;
                snprintf(world_name, sizeof world_name, "%s", b ? "Bravo-with-a-longer-name" : "Alpha");
                snprintf(colour_file, sizeof colour_file, "%s", b ? "bravo.qcd" : "alpha.qcd");
                width = b ? 98 : 3;
                height = b ? 97 : 4;
                latitude = b ? -3000 : 10;
                longitude = b ? -4000 : 20;
                write_qor_qpj();
                snprintf(proj_path, sizeof proj_path, "%s/qor.qpj", dirs[b].c_str());
                set_start();
            }
        }
        usleep(useconds_t(random() % 3000));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        SCOPED_TRACE(kill_no);
        const std::string start = qt::read_file(ws.file("project.dat"));
        ASSERT_TRUE(start == dirs[0] + "/\r\n" || start == dirs[1] + "/\r\n") << start;
        for (const std::string& d : dirs) {
            const std::string description = qt::read_file(d + "/qor.qpj");
            ASSERT_TRUE(description == worlds[0] || description == worlds[1]) << description;
        }
    }
}

// The start directory (romtools.dat, project.dat), a project in it and a second project to
// open; the program's own files (runtime, trace, script) lie elsewhere.
class Unwritable : public ::testing::Test {
public:  // the cases' set-up functions reach in
    qt::TempDir out, base;
    std::string ws = base.file("ws");
    std::string project = ws + "/proj/", other = ws + "/other/";
    const std::string description = "Test\r\n4 4\r\ncols.qcd\r\n3090 -7\r\n";
    std::vector<std::string> mounts;
    std::vector<std::string> as_user;  // the command that runs the program as another user

    void SetUp() override {
        mkdir(ws.c_str(), 0755);
        mkdir(out.file("runtime").c_str(), 0700);
    }
    void TearDown() override {
        system(("chattr -i '" + ws + "/project.dat' '" + project + "qor.qpj' 2>/dev/null").c_str());
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    }
    void fill(const std::string& project_dat) {
        mkdir(project.c_str(), 0755);
        mkdir(other.c_str(), 0755);
        qt::write_file(ws + "/romtools.dat", std::string(QOR_BUILD_DIR) + "/kit/tools\r\n");
        qt::write_file(ws + "/project.dat", project_dat);
        qt::write_file(project + "qor.qpj", description);
        qt::write_file(other + "qor.qpj", "Other\r\n2 2\r\ncols.qcd\r\n0 0\r\n");
    }
    // Changes the world's width (qor.qpj), opens the other project (project.dat), then shows
    // the window; each "key Return" closes the box a failure shows, if any.
    int run() {
        qt::write_file(out.file("script"),
                       "menu \"QOR\" \"World\" \"Size\"\nkey End\nkey Backspace\nkey Backspace\ntype \"7\"\n"
                       "key Return\nkey Return\n"
                       "menu \"QOR\" \"Project\" \"Open Project\"\ntype \"" + other + "qor.qpj\"\nkey Return\n"
                       "key Return\nshot \"QOR\" " + out.file("after.png") + "\n");
        std::vector<std::string> argv = as_user;
        argv.push_back(qt::program_path("project"));
        return qt::run_program(argv,
                               {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + out.file("runtime"),
                                "W16_TRACE=" + out.file("trace"), "W16_SCRIPT=" + out.file("script"),
                                "TMP=" + out.path()},
                               ws);
    }
};

TEST_F(Unwritable, NothingIsLostAndTheProgramGoesOn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for chattr and mounts";
    struct Case {
        const char* what;
        bool project_dat_fails;                      // else only qor.qpj fails
        std::function<bool(Unwritable&)> make;       // false: not possible here
    };
    const Case cases[] = {
        {"full disk", true, [](Unwritable& t) {
             if (mount("tmpfs", t.ws.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
             t.mounts.push_back(t.ws);
             t.fill(t.project + "\r\n");
             FILE* f = fopen((t.ws + "/filler").c_str(), "wb");
             while (f && fputc('x', f) != EOF && fflush(f) == 0) {}
             if (f) fclose(f);
             return true;
         }},
        {"immutable files", true, [](Unwritable& t) {
             t.fill(t.project + "\r\n");
             return system(("chattr +i '" + t.ws + "/project.dat' '" + t.project + "qor.qpj'").c_str()) == 0;
         }},
        {"read-only mount", true, [](Unwritable& t) {
             t.fill(t.project + "\r\n");
             if (mount(t.ws.c_str(), t.ws.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
             t.mounts.push_back(t.ws);
             return mount(nullptr, t.ws.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
         }},
        {"project under a file", false, [](Unwritable& t) {
             t.fill(t.ws + "/afile/proj/\r\n");
             qt::write_file(t.ws + "/afile", "a file, not a directory");
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        mounts.clear();
        system(("rm -rf '" + ws + "' '" + out.file("trace") + "' '" + out.file("after.png") + "'").c_str());
        mkdir(ws.c_str(), 0755);
        if (!c.make(*this)) {
            ADD_FAILURE() << "cannot set up: " << strerror(errno);
            continue;
        }
        const std::string project_dat = qt::read_file(ws + "/project.dat");
        ASSERT_EQ(run(), 0);
        const std::string trace = qt::read_file(out.file("trace"));
        EXPECT_EQ(count(trace, "MessageBox\tFailed to Save\t"), c.project_dat_fails ? 2 : 1) << trace;
        if (c.project_dat_fails) {
            EXPECT_EQ(qt::read_file(ws + "/project.dat"), project_dat);
            EXPECT_EQ(qt::read_file(project + "qor.qpj"), description);
        }
        else {
            EXPECT_NE(trace.find("MessageBox\tFailed to Save\t" + ws + "/afile/proj/qor.qpj\t"),
                      std::string::npos) << trace;
            EXPECT_EQ(qt::read_file(ws + "/project.dat"), other + "\r\n");
        }
        // It went on to the end of the script.
        EXPECT_TRUE(qt::file_exists(out.file("after.png")));
        std::vector<std::string> left;
        for (const std::string& d : {ws, project})
            for (const auto& e : std::filesystem::directory_iterator(d))
                if (e.path().filename().string()[0] == '.')  // temporary files have hidden names
                    left.push_back(e.path().string());
        EXPECT_EQ(left, std::vector<std::string>{});  // no temporary file left behind
    }
}

// Files the user may not write (mode 0444, her own) are not rewritten, although the
// directories would let a rename do it: each save says it failed, and the files and their
// modes stay as they were.
TEST_F(Unwritable, ReadOnlyFilesAreNotRewritten) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
    fill(project + "\r\n");
    for (const std::string& d : {out.path(), base.path()}) ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    for (const std::string& p : {out.path(), out.file("runtime"), ws, project, other, ws + "/project.dat",
                                 project + "qor.qpj", other + "qor.qpj"})
        ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    for (const std::string& f : {ws + "/project.dat", project + "qor.qpj"}) ASSERT_EQ(chmod(f.c_str(), 0444), 0);
    as_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const std::string project_dat = qt::read_file(ws + "/project.dat");
    ASSERT_EQ(run(), 0);
    const std::string trace = qt::read_file(out.file("trace"));
    EXPECT_NE(trace.find("MessageBox\tFailed to Save\t" + project + "qor.qpj\t"), std::string::npos) << trace;
    EXPECT_NE(trace.find("MessageBox\tFailed to Save\t" + ws + "/project.dat\t"), std::string::npos) << trace;
    EXPECT_EQ(qt::read_file(ws + "/project.dat"), project_dat);
    EXPECT_EQ(qt::read_file(project + "qor.qpj"), description);
    for (const std::string& f : {ws + "/project.dat", project + "qor.qpj"}) {
        struct stat st;
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u) << f;
    }
    EXPECT_TRUE(qt::file_exists(out.file("after.png")));
}

}  // namespace
