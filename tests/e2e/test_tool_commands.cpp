// SPDX-License-Identifier: MIT
// The editors' command lines through the real Project Manager's buttons, with a tools
// directory full of shell syntax: nothing but the named program starts, and nothing of the
// directory's name is run; and with blanks in the paths of the start directory, the tools
// and the program itself: the editors there start.
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Every name under `dir` that holds "pwned", which only a shell running a piece of a tools
// directory's name would make.
std::vector<std::string> pwned_under(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename().string().find("pwned") != std::string::npos)
            found.push_back(it->path().string());
    return found;
}

// A stand-in editor: records its name and arguments, one a line, in $QOR_TEST_RECORD. (A
// script is run through its directory's descriptor, so $0 is /dev/fd/3/NAME.)
void make_editor(const std::string& path) {
    qt::write_file(path, "#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\")\" \"$@\" >> \"$QOR_TEST_RECORD\"\n");
    chmod(path.c_str(), 0755);
}

// Runs the program as qt::run_program does and returns once it and every process it started
// (or a shell would have) have ended: they are this process's to wait for, as it takes the
// orphans of its descendants.
int run_reaped(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
               std::string* said = nullptr) {
    EXPECT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int status = qt::run_program(argv, env, dir, said);
    while (wait(nullptr) > 0 || errno == EINTR) {
    }
    return status;
}

class ToolCommands : public ::testing::Test {
protected:
    qt::TempDir ws;
    std::string project = ws.file("proj") + "/";

    void SetUp() override {
        mkdir(project.c_str(), 0755);
        mkdir(ws.file("runtime").c_str(), 0700);
        qt::write_file(ws.file("project.dat"), project + "\r\n");
        qt::write_file(project + "qor.qpj", "Test\r\n4 4\r\ncols.qcd\r\n3090 -7\r\n");
    }
    // Clicks the World Editor and the Shape Editor buttons with this tools directory; when
    // an editor is `missing`, its click is answered by a message that Enter closes. Returns
    // once the program and every process it started have ended (run_reaped).
    int click_both(const std::string& tools, bool missing, bool shape_missing) {
        qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
        const std::string close = missing ? "key Return\n" : "", close_shape = shape_missing ? "key Return\n" : "";
        qt::write_file(ws.file("script"), "click \"QOR\" 79 55\n" + close + "click \"QOR\" 79 89\n" + close_shape);
        std::remove(ws.file("trace").c_str());
        return run_reaped({qt::program_path("project")},
                          {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file("runtime"),
                           "W16_TRACE=" + ws.file("trace"), "W16_SCRIPT=" + ws.file("script"), "TMP=" + ws.path(),
                           "QOR_TEST_RECORD=" + ws.file("record")},
                          ws.path());
    }
};

TEST_F(ToolCommands, ShellSyntaxInAMissingToolsDirectoryStartsNothing) {
    // romtools.dat holds one token, so a blank ends the directory there; a relative one lies
    // in the start directory.
    const struct { const char* written; const char* tools; } cases[] = {
        {"/tmp/x;touch${IFS}pwned", "/tmp/x;touch${IFS}pwned"},
        {"$(touch${IFS}pwned)", "$(touch${IFS}pwned)"},
        {"`touch${IFS}pwned`", "`touch${IFS}pwned`"},
        {"x|touch${IFS}pwned", "x|touch${IFS}pwned"},
        {"x&&touch${IFS}pwned&", "x&&touch${IFS}pwned&"},
        {"/tmp/x;touch pwned", "/tmp/x;touch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_EQ(click_both(c.written, true, true), 0);
        const std::string t = qt::read_file(ws.file("trace"));
        const std::string tools = c.tools[0] == '/' ? c.tools : ws.file(c.tools);
        EXPECT_NE(t.find("WinExec\t" + tools + "/world 0 0 -7 3090\t"), std::string::npos) << t;
        EXPECT_NE(t.find("WinExec\t" + tools + "/shape\t"), std::string::npos) << t;
        EXPECT_NE(t.find("MessageBox\tShape Editor\tCannot start " + tools + "/shape: "), std::string::npos) << t;
        EXPECT_EQ(pwned_under(ws.path()), std::vector<std::string>{});
        EXPECT_FALSE(qt::file_exists("/tmp/pwned"));
        EXPECT_FALSE(qt::file_exists(ws.file("record")));
    }
}

TEST_F(ToolCommands, AToolsDirectoryNamedInShellSyntaxRunsItsOwnEditors) {
    const std::string tools = ws.file("t;touch${IFS}pwned|$(touch${IFS}pwned2)`touch${IFS}pwned3`&'\"<x>");
    ASSERT_TRUE(fs::create_directory(tools));
    make_editor(tools + "/world");
    make_editor(tools + "/shape");
    ASSERT_EQ(click_both(tools, false, false), 0);
    const std::string world = "world\n0\n0\n-7\n3090\n", shape = "shape\n";
    const std::string record = qt::read_file(ws.file("record"));
    EXPECT_TRUE(record == world + shape || record == shape + world) << record;
    EXPECT_EQ(pwned_under(ws.path()), std::vector<std::string>{tools});
}

// A tools directory that is not the user's by the trust rule could hold anybody's program
// under an editor's name: nothing is started from it, and the message names the directory
// and its real reason. In a sticky one no one else can replace the user's editor, which
// starts, but a program another user put there does not.
TEST_F(ToolCommands, NoEditorIsStartedFromAToolsDirectoryOthersMayWrite) {
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;  // 0: the user (root here), or nobody
        gid_t group;  // 65534: nogroup, the primary group of several accounts
        uid_t shape_owner;
        const char* world;  // why the world editor is not started (null: it is)
        const char* shape;
    } cases[] = {
        {"open to all", 0777, 0, 0, 0, "TOOLS is writable by everyone", "TOOLS is writable by everyone"},
        {"shared and sticky", 01777, 0, 0, 65534, nullptr, "TOOLS/shape is owned by nobody"},
        {"open to a shared group", 0775, 0, 65534, 0, "TOOLS is writable by the group nogroup",
         "TOOLS is writable by the group nogroup"},
        {"another user's", 0755, 65534, 65534, 0, "TOOLS is owned by nobody", "TOOLS is owned by nobody"},
    };
    if (geteuid() != 0) GTEST_SKIP() << "only root can give the directory away";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tools = ws.file(std::string("tools-") + std::to_string(&c - cases));
        ASSERT_TRUE(fs::create_directory(tools));
        make_editor(tools + "/world");
        make_editor(tools + "/shape");
        ASSERT_EQ(chown((tools + "/shape").c_str(), c.shape_owner, c.shape_owner), 0);
        ASSERT_EQ(chmod(tools.c_str(), c.mode), 0);
        ASSERT_EQ(chown(tools.c_str(), c.owner, c.group), 0);
        std::remove(ws.file("record").c_str());
        ASSERT_EQ(click_both(tools, c.world != nullptr, true), 0);
        const std::string t = qt::read_file(ws.file("trace"));
        auto message = [&](const char* caption, const char* program, std::string why) {
            why.replace(why.find("TOOLS"), 5, tools);
            return std::string("MessageBox\t") + caption + "\tCannot start " + tools + "/" + program + ": " + why +
                   ", so the program there may not be the kit's.";
        };
        if (c.world) {
            EXPECT_NE(t.find(message("World Editor", "world", c.world)), std::string::npos) << t;
        }
        EXPECT_NE(t.find(message("Shape Editor", "shape", c.shape)), std::string::npos) << t;
        if (c.world) {
            EXPECT_FALSE(qt::file_exists(ws.file("record")));
        } else {
            EXPECT_EQ(qt::read_file(ws.file("record")), "world\n0\n0\n-7\n3090\n");
        }
    }
}

// The user's romtools.dat names a link in the neighbour's folder, which she swaps (hundreds
// of times, RENAME_EXCHANGE) between the root-owned kit and a folder of her own while the
// user presses World Editor again and again: her editor never runs, and each press says why.
TEST_F(ToolCommands, ALinkSwappedUnderTheToolsDirectoryNeverRunsHerEditor) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as the neighbour";
    const std::string kit = ws.file("kit"), hers = ws.file("hers");
    ASSERT_TRUE(fs::create_directory(kit));
    ASSERT_TRUE(fs::create_directories(hers + "/folder"));
    make_editor(kit + "/world");
    qt::write_file(hers + "/folder/world", "#!/bin/sh\necho hers >> \"$QOR_TEST_RECORD\"\n");
    ASSERT_EQ(chmod((hers + "/folder/world").c_str(), 0755), 0);
    ASSERT_EQ(symlink(kit.c_str(), (hers + "/tools").c_str()), 0);
    ASSERT_EQ(symlink((hers + "/folder").c_str(), (hers + "/other").c_str()), 0);
    for (const char* name : {"", "/folder", "/folder/world", "/tools", "/other"})
        ASSERT_EQ(lchown((hers + name).c_str(), 65534, 65534), 0);
    qt::write_file(ws.file("romtools.dat"), hers + "/tools\r\n");
    std::string script;
    const int presses = 40;
    for (int i = 0; i < presses; ++i) script += "click \"QOR\" 79 55\nkey Return\n";
    qt::write_file(ws.file("script"), script);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread neighbour([&] {
        while (!stop || swaps < 300)
            if (renameat2(AT_FDCWD, (hers + "/tools").c_str(), AT_FDCWD, (hers + "/other").c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    const int rc = qt::run_program({qt::program_path("project")},
                                   {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file("runtime"),
                                    "W16_TRACE=" + ws.file("trace"), "W16_SCRIPT=" + ws.file("script"),
                                    "TMP=" + ws.path(), "QOR_TEST_RECORD=" + ws.file("record")},
                                   ws.path());
    stop = true;
    neighbour.join();
    ASSERT_EQ(rc, 0);
    EXPECT_GE(swaps, 300);
    const std::string t = qt::read_file(ws.file("trace"));
    size_t said = 0;
    for (size_t at = 0; (at = t.find(" is owned by nobody, so the program there may not be the kit's.", at)) != std::string::npos; ++at)
        ++said;
    EXPECT_EQ(said, size_t(presses)) << t;
    EXPECT_FALSE(qt::file_exists(ws.file("record"))) << qt::read_file(ws.file("record"));
}

// Whether the user's primary group holds no other account: no listed member but the user,
// no other account with it as primary group.
bool primary_group_is_private() {
    const group* g = getgrgid(getegid());
    const passwd* me = getpwuid(geteuid());
    if (!g || !me) return false;
    for (char** m = g->gr_mem; *m; ++m)
        if (std::string(*m) != me->pw_name) return false;
    bool alone = true;
    setpwent();
    while (const passwd* p = getpwent())
        if (p->pw_gid == getegid() && p->pw_uid != geteuid()) alone = false;
    endpwent();
    return alone;
}

// With umask 002 and a group of the user's own (user private groups, a default of several
// distributions) everything the user makes is group-writable: every button still starts its
// editor.
TEST_F(ToolCommands, WithUmask002AndAPrivateGroupEveryButtonStartsItsEditor) {
    if (!primary_group_is_private()) GTEST_SKIP() << "the user's primary group is shared here";
    const mode_t old = umask(002);
    const std::string tools = ws.file("tools");
    ASSERT_TRUE(fs::create_directory(tools));
    for (const char* name : {"world", "shape", "colours", "cockpit", "model"}) {
        make_editor(tools + "/" + name);
        ASSERT_EQ(chmod((tools + "/" + name).c_str(), 0775), 0);
    }
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(tools.c_str(), &st), 0);
    ASSERT_EQ(st.st_mode & 0777, 0775u);
    qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
    std::string script;
    for (int i = 0; i < 5; ++i) script += "click \"QOR\" 79 " + std::to_string(55 + 34 * i) + "\n";
    qt::write_file(ws.file("script"), script);
    ASSERT_EQ(run_reaped({qt::program_path("project")},
                              {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file("runtime"),
                               "W16_TRACE=" + ws.file("trace"), "W16_SCRIPT=" + ws.file("script"), "TMP=" + ws.path(),
                               "QOR_TEST_RECORD=" + ws.file("record")},
                              ws.path()),
              0);
    const std::string t = qt::read_file(ws.file("trace"));
    EXPECT_EQ(t.find("MessageBox"), std::string::npos) << t;
    const std::string r = qt::read_file(ws.file("record"));
    for (const char* name : {"world\n", "shape\n", "colours\n", "cockpit\n", "model\n"})
        EXPECT_NE(r.find(name), std::string::npos) << name << r;
}

// A tools path with blanks in it starts its editors with their arguments whole: a relative
// tools directory under a start directory with a blank, a start directory with blanks that
// holds the editors itself (no romtools.dat), and the kit beside a program whose own path
// has a blank. A program named by the part of the path before its first blank (as another
// user could put one in a shared directory) never runs instead.
TEST(ToolsWithBlanks, EditorsUnderPathsWithBlanksStart) {
    qt::TempDir ws;
    mkdir(ws.file("runtime").c_str(), 0700);
    qt::write_file(ws.file("my"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/pwned\"\n");
    chmod(ws.file("my").c_str(), 0755);
    const std::string program = ws.file("my kit/bin/project");
    fs::create_directories(ws.file("my kit/bin"));
    fs::copy_file(qt::program_path("project"), program);
    const struct {
        const char* what;
        std::string start, tools, romtools;  // romtools empty: no romtools.dat
    } cases[] = {
        {"relative tools under a start directory with a blank", ws.file("my start"), ws.file("my start/tools"),
         "tools"},
        {"a start directory with blanks holding the editors", ws.file("my  start dir"), ws.file("my  start dir"), ""},
        {"the kit beside a program under a path with a blank", ws.file("plain"), ws.file("my kit/kit/tools"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.start);
        fs::create_directories(c.tools);
        fs::create_directories(c.start + "/proj");
        make_editor(c.tools + "/world");
        make_editor(c.tools + "/shape");
        if (!c.romtools.empty()) qt::write_file(c.start + "/romtools.dat", c.romtools + "\r\n");
        qt::write_file(c.start + "/project.dat", "proj/\r\n");
        qt::write_file(c.start + "/proj/qor.qpj", "Test\r\n4 4\r\ncols.qcd\r\n3090 -7\r\n");
        qt::write_file(c.start + "/script", "click \"QOR\" 79 55\nclick \"QOR\" 79 89\n");
        const std::string record = c.start + "/record";
        std::string said;
        ASSERT_EQ(run_reaped({program},
                                  {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file("runtime"),
                                   "W16_TRACE=" + c.start + "/trace", "W16_SCRIPT=" + c.start + "/script",
                                   "TMP=" + ws.path(), "QOR_TEST_RECORD=" + record},
                                  c.start, &said),
                  0);
        const std::string trace = qt::read_file(c.start + "/trace");
        if (trace.find("MessageBox") != std::string::npos) {  // an editor did not start
            ADD_FAILURE() << trace << said;
            continue;
        }
        const std::string world = "world\n0\n0\n-7\n3090\n", shape = "shape\n";
        const std::string got = qt::read_file(record);
        EXPECT_TRUE(got == world + shape || got == shape + world) << got << said;
        EXPECT_FALSE(qt::file_exists(ws.file("pwned")));
    }
}

}  // namespace
