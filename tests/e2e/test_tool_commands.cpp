// The editors' command lines through the real Project Manager's buttons, with a tools
// directory full of shell syntax: nothing but the named program starts, and nothing of the
// directory's name is run.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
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

// A stand-in editor: records its arguments, one a line, in $QOR_TEST_RECORD.
void make_editor(const std::string& path) {
    qt::write_file(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> \"$QOR_TEST_RECORD\"\n");
    chmod(path.c_str(), 0755);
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
    // it is `missing`, each click is answered by a message that Enter closes. Returns once
    // the program and every process it started (or a shell would have) have ended: they
    // are this process's to wait for, as it takes the orphans of its descendants.
    int click_both(const std::string& tools, bool missing) {
        qt::write_file(ws.file("romtools.dat"), tools + "\r\n");
        const std::string close = missing ? "key Return\n" : "";
        qt::write_file(ws.file("script"), "click \"QOR\" 79 55\n" + close + "click \"QOR\" 79 89\n" + close);
        std::remove(ws.file("trace").c_str());
        EXPECT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        int status = qt::run_program({qt::program_path("project")},
                                     {"W16_VIDEO=headless", "W16_RUNTIME_DIR=" + ws.file("runtime"),
                                      "W16_TRACE=" + ws.file("trace"), "W16_SCRIPT=" + ws.file("script"),
                                      "TMP=" + ws.path(), "QOR_TEST_RECORD=" + ws.file("record")},
                                     ws.path());
        while (wait(nullptr) > 0 || errno == EINTR) {
        }
        return status;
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
        ASSERT_EQ(click_both(c.written, true), 0);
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
    ASSERT_EQ(click_both(tools, false), 0);
    const std::string record = qt::read_file(ws.file("record"));
    const std::string world = tools + "/world\n0\n0\n-7\n3090\n", shape = tools + "/shape\n";
    EXPECT_TRUE(record == world + shape || record == shape + world) << record;
    EXPECT_EQ(pwned_under(ws.path()), std::vector<std::string>{tools});
}

// A tools directory that others may write to could hold anybody's program under an editor's
// name: nothing is started from it, and the message names the directory.
TEST_F(ToolCommands, NoEditorIsStartedFromAToolsDirectoryOthersMayWrite) {
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;  // 0: the user (root here), or nobody
    } cases[] = {
        {"open to all", 0777, 0},
        {"shared and sticky", 01777, 0},
        {"open to the group", 0775, 0},
        {"another user's", 0755, 65534},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner && geteuid() != 0) continue;  // only root can give the directory away
        const std::string tools = ws.file(std::string("tools-") + std::to_string(&c - cases));
        ASSERT_TRUE(fs::create_directory(tools));
        make_editor(tools + "/world");
        make_editor(tools + "/shape");
        ASSERT_EQ(chmod(tools.c_str(), c.mode), 0);
        ASSERT_EQ(chown(tools.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(click_both(tools, true), 0);
        const std::string t = qt::read_file(ws.file("trace"));
        const std::string why = ": other users may write to the directory " + tools + ", so the program there may not be the kit's.";
        EXPECT_NE(t.find("MessageBox\tWorld Editor\tCannot start " + tools + "/world" + why), std::string::npos) << t;
        EXPECT_NE(t.find("MessageBox\tShape Editor\tCannot start " + tools + "/shape" + why), std::string::npos) << t;
        EXPECT_EQ(t.find("WinExec"), std::string::npos) << t;
        EXPECT_FALSE(qt::file_exists(ws.file("record")));
    }
}

}  // namespace
