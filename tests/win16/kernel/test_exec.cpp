// SPDX-License-Identifier: MIT
// WinExec, WinHelp and the reaping of the programs they start.
#include "core.h"
#include "test_support.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A script is run through its own directory's descriptor, 3, which it keeps: the one
// descriptor beyond the standard three it may hold.
bool own_directory(const std::string& fd, const std::string& line, size_t arrow, const std::string& dir) {
    return fd == "3" && line.substr(arrow + 4) == dir;
}


// A runtime directory and a trace of this process's own, named before the layer reads them.
void own_env() {
    qt::own_runtime();
    qt::own_trace();
}
std::string traced() { return qt::read_file(qt::own_trace()); }

// The states ('R', 'S', 'Z', ...) of this process's children, from /proc.
std::vector<char> child_states() {
    std::vector<char> states;
    DIR* d = ::opendir("/proc");
    while (const dirent* e = ::readdir(d)) {
        std::string stat = qt::read_file(std::string("/proc/") + e->d_name + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        char state = stat[close + 2];
        long ppid = std::strtol(stat.c_str() + close + 4, nullptr, 10);
        if (ppid == getpid()) states.push_back(state);
    }
    ::closedir(d);
    return states;
}

// Waits until every child has ended (each is a zombie until reaped). The bound is there only
// so that a broken run stops.
bool children_ended() {
    for (int i = 0; i < 1000; ++i) {
        std::vector<char> s = child_states();
        if (std::all_of(s.begin(), s.end(), [](char c) { return c == 'Z'; })) return true;
        usleep(10000);
    }
    return false;
}

void write_script(const std::string& path, const std::string& body) {
    qt::write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

TEST(WinExec, ReportsWhyAProgramCannotStart) {
    own_env();
    qt::TempDir tmp;
    qt::write_file(tmp.file("data.txt"), "not a program");
    mkdir(tmp.file("folder").c_str(), 0755);
    const std::pair<std::string, UINT> cases[] = {
        {tmp.file("missing"), 2},
        {tmp.file("missing") + " with arguments", 2},
        {"no-such-program-of-w16", 2},
        {tmp.file("nodir/prog"), 3},
        {tmp.file("data.txt/prog"), 3},
        {tmp.file("data.txt"), 11},
        {tmp.file("folder"), 11},
        {"", 0},
        {"   ", 0},
    };
    for (const auto& [cmd, code] : cases) EXPECT_EQ(WinExec(cmd.c_str(), SW_SHOW), code) << cmd;
    EXPECT_EQ(WinExec(nullptr, SW_SHOW), 0);
    EXPECT_TRUE(child_states().empty());
}

// A program whose path holds blanks: a quoted first token is the program; an unquoted line
// is cut at each blank from the left until the part before it names an executable file.
TEST(WinExec, SplitsTheProgramFromItsArgumentsAtTheFirstBlankThatNamesOne) {
    qt::TempDir tmp;
    const std::string dir = tmp.file("my start");
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/tools").c_str(), 0755);
    write_script(dir + "/tools/world", "");
    mkdir(tmp.file("b").c_str(), 0755);
    write_script(tmp.file("b/my"), "");  // beside a "my start" of its own
    qt::write_file(dir + "/tools/notes", "not a program");
    const std::string world = dir + "/tools/world", my = tmp.file("b/my");
    using Words = std::vector<std::string>;
    const struct { std::string line; Words words; } cases[] = {
        {world, {world}},
        {world + " 50000 -100000 -7 3090", {world, "50000", "-100000", "-7", "3090"}},
        {"  " + world + "\t1  2 ", {world, "1", "2"}},
        {"\"" + world + "\" 1 2", {world, "1", "2"}},
        {"\"" + world + "\"", {world}},
        {my + " start/tools/world 1", {my, "start/tools/world", "1"}},  // the shortest wins
        {"\"" + dir + "/tools/world\"", {world}},
        {dir + "/tools/notes 1", {dir + "/tools/notes", "1"}},  // a file, to say it is no program
        {dir + "/tools 1", {dir + "/tools", "1"}},               // a directory, likewise
        {dir + "/tools/shape 1 2", {dir + "/tools/shape 1 2"}},  // nothing: the whole line
        {"/usr/bin/env a b", {"/usr/bin/env", "a", "b"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(w16::split_command_line(c.line.c_str()), c.words) << c.line;
}

TEST(WinExec, StartsAProgramWhosePathHoldsBlanks) {
    qt::TempDir tmp;
    const std::string dir = tmp.file("my start") + "/tools dir";
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    // A script is run through its directory's descriptor: $0 is /dev/fd/3/world.
    write_script(dir + "/world", "printf '%s\\n' \"$0\" \"$@\" >> \"$(dirname \"$0\")/args.txt\"\n");
    EXPECT_EQ(WinExec((dir + "/world 0 -50000 -7 3090").c_str(), SW_SHOW), 33);
    ASSERT_TRUE(children_ended());
    EXPECT_EQ(WinExec(("\"" + dir + "/world\" x").c_str(), SW_SHOW), 33);
    ASSERT_TRUE(children_ended());
    w16::reap_children();
    EXPECT_EQ(qt::read_file(dir + "/args.txt"), "/dev/fd/3/world\n0\n-50000\n-7\n3090\n/dev/fd/3/world\nx\n");
    EXPECT_EQ(WinExec((dir + "/shape").c_str(), SW_SHOW), 2u);
    EXPECT_EQ(WinExec((dir + "/gone/shape 1").c_str(), SW_SHOW), 3u);
}

TEST(WinExec, StartsAProgramWithoutAShellAndReapsIt) {
    own_env();
    qt::TempDir tmp;
    qt::ChangeDir cd(tmp.path());
    std::string cmd = "/usr/bin/touch " + tmp.file("ran") + "  one;touch two$(id)|x>y";
    EXPECT_EQ(WinExec(cmd.c_str(), SW_SHOW), 33);
    ASSERT_TRUE(children_ended());
    EXPECT_FALSE(child_states().empty());  // a zombie until reaped
    w16::reap_children();
    EXPECT_TRUE(child_states().empty());

    EXPECT_TRUE(qt::file_exists(tmp.file("ran")));
    EXPECT_TRUE(qt::file_exists(tmp.file("one;touch")));
    EXPECT_TRUE(qt::file_exists(tmp.file("two$(id)|x>y")));
    EXPECT_FALSE(qt::file_exists(tmp.file("one")));
    EXPECT_NE(traced().find("WinExec\t" + cmd + "\t5\n"), std::string::npos);
}

// A started editor gets standard input, output and error and nothing else: not the bus, not
// the layer's files, not a descriptor some library opened without close-on-exec.
TEST(WinExec, PassesOnNoDescriptorBeyondTheStandardThree) {
    own_env();
    ASSERT_TRUE(w16::bus_open());
    qt::TempDir tmp;
    qt::write_file(tmp.file("item"), "x");
    OFSTRUCT of;
    int16_t lz = LZOpenFile(tmp.file("item").c_str(), &of, OF_READ);
    ASSERT_NE(lz, -1);
    int plain = ::open(tmp.file("item").c_str(), O_RDONLY);  // as a library might
    ASSERT_GE(plain, 0);
    // ls lists its own descriptors, the directory it reads among them.
    write_script(tmp.file("fds"), "exec ls -l /proc/self/fd > \"$(dirname \"$0\")/fds.txt\"\n");
    EXPECT_EQ(WinExec(tmp.file("fds").c_str(), SW_SHOW), 33);
    ASSERT_TRUE(children_ended());
    w16::reap_children();
    LZClose(lz);
    ::close(plain);
    std::istringstream lines(qt::read_file(tmp.file("fds.txt")));
    std::string line;
    std::vector<std::string> extra;
    while (std::getline(lines, line)) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        std::string fd = line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1);
        if (fd != "0" && fd != "1" && fd != "2" && !own_directory(fd, line, arrow, tmp.path()) && line.find("/fd", arrow) == std::string::npos)
            extra.push_back(line);
    }
    EXPECT_TRUE(extra.empty()) << extra.front();
}

// A program that waits for input wakes when a program it started ends, and reaps it then:
// no defunct editor waits for the next launch or the next key.
TEST(WinExec, TheWaitingLoopReapsAnEndedProgram) {
    own_env();
    EXPECT_EQ(WinExec("/bin/true", SW_SHOW), 33);
    ASSERT_TRUE(children_ended());
    pollfd p{w16::wake_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, -1), 1);  // without the wake the loop would sleep on
    w16::reap_children();
    EXPECT_TRUE(child_states().empty());
    EXPECT_EQ(poll(&p, 1, 0), 0);  // and nothing more to wake for
}

TEST(WinExec, FindsProgramsByNameAndWithoutRegardToCase) {
    qt::TempDir tmp;
    qt::ChangeDir cd(tmp.path());
    // Stands in for an editor: records its arguments and what it finds on standard input.
    write_script(tmp.file("world"), "d=$(dirname \"$0\")\necho \"$@\" >> \"$d/args.txt\"\ncat >> \"$d/stdin.txt\"\n");
    EXPECT_EQ(WinExec("world 50000 -100000 -7 3090", SW_SHOW), 33);
    ASSERT_TRUE(children_ended());
    EXPECT_EQ(WinExec((tmp.file("WORLD") + "\t1 2").c_str(), SW_SHOW), 33);
    ASSERT_TRUE(children_ended());
    w16::reap_children();
    EXPECT_EQ(qt::read_file(tmp.file("args.txt")), "50000 -100000 -7 3090\n1 2\n");
    EXPECT_EQ(qt::read_file(tmp.file("stdin.txt")), "");
}

TEST(WinExec, AStartedProgramIsNotDrivenByOurScript) {
    own_env();
    qt::TempDir tmp;
    write_script(tmp.file("env"), "env > \"$(dirname \"$0\")/env.txt\"\n");
    setenv("W16_SCRIPT", tmp.file("steps").c_str(), 1);
    EXPECT_EQ(WinExec(tmp.file("env").c_str(), SW_SHOW), 33);
    unsetenv("W16_SCRIPT");
    ASSERT_TRUE(children_ended());
    w16::reap_children();
    const std::string seen = qt::read_file(tmp.file("env.txt"));
    EXPECT_EQ(seen.find("W16_SCRIPT="), std::string::npos) << seen;
    EXPECT_NE(seen.find("W16_TRACE="), std::string::npos) << seen;  // the rest is passed on
}

TEST(WinExec, ReapsOnlyItsOwnChildren) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(7);
    ASSERT_TRUE(children_ended());
    w16::reap_children();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

class WinHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        own_env();
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        qt::write_file(tmp_.file("qor.html"), "<p>help</p>");
    }
    void TearDown() override {
        setenv("PATH", old_path_.c_str(), 1);
        unsetenv("W16_VIDEO");
    }
    qt::TempDir tmp_;
    std::string old_path_;
};

TEST_F(WinHelpTest, HeadlessOnlyTracesAndMissingFilesAreShown) {
    setenv("W16_VIDEO", "headless", 1);
    qt::ChangeDir cd(tmp_.path());
    EXPECT_EQ(WinHelp(0, "QOR.HLP", HELP_INDEX, 0), TRUE);
    EXPECT_EQ(WinHelp(0, "QOR.HLP", HELP_QUIT, 0), TRUE);
    std::string trace = traced();
    EXPECT_NE(trace.find("WinHelp\tQOR.HLP\t3\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("WinHelp\tQOR.HLP\t2\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("MessageBox"), std::string::npos) << trace;

    EXPECT_EQ(WinHelp(0, "NOPE.HLP", HELP_INDEX, 0), FALSE);
    trace = traced();
    EXPECT_NE(trace.find("MessageBox\tHelp\tCannot find NOPE.HLP."), std::string::npos) << trace;
    EXPECT_TRUE(child_states().empty());
}

TEST_F(WinHelpTest, OpensTheDocumentWithTheDesktopOpener) {
    setenv("W16_VIDEO", "sdl", 1);
    mkdir(tmp_.file("bin").c_str(), 0755);
    write_script(tmp_.file("bin/xdg-open"), "echo \"$@\" > \"$(dirname \"$0\")/../opened.txt\"\n");
    // An opener in the working directory is never the one used.
    write_script(tmp_.file("xdg-open"), "touch \"$(dirname \"$0\")/wrong\"\n");
    setenv("PATH", (tmp_.file("bin") + ":" + old_path_).c_str(), 1);
    qt::ChangeDir cd(tmp_.path());
    EXPECT_EQ(WinHelp(0, "Qor.Hlp", HELP_INDEX, 0), TRUE);
    ASSERT_TRUE(children_ended());
    w16::reap_children();
    EXPECT_EQ(qt::read_file(tmp_.file("opened.txt")), tmp_.file("qor.html") + "\n");
    EXPECT_FALSE(qt::file_exists(tmp_.file("wrong")));
    EXPECT_EQ(traced().find("MessageBox"), std::string::npos) << traced();
}

// xdg-open on a desktop without a browser starts, says "no method available" and exits 3;
// one that a signal ends has not shown the page either. Either is told once it has ended.
TEST_F(WinHelpTest, AnOpenerThatCannotOpenThePageIsTold) {
    setenv("W16_VIDEO", "sdl", 1);
    mkdir(tmp_.file("bin").c_str(), 0755);
    setenv("PATH", (tmp_.file("bin") + ":" + old_path_).c_str(), 1);
    qt::ChangeDir cd(tmp_.path());
    const std::string message = "MessageBox\tHelp\tCannot show the help file " + tmp_.file("qor.html") +
                                ": the desktop's opener (xdg-open) could not open it.\t0030\n";
    for (const char* opener : {"echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3\n",
                               "kill -TERM $$\n"}) {
        write_script(tmp_.file("bin/xdg-open"), opener);
        const size_t before = traced().size();
        EXPECT_EQ(WinHelp(0, "QOR.HLP", HELP_INDEX, 0), TRUE) << opener;
        ASSERT_TRUE(children_ended());
        w16::reap_children();
        EXPECT_NE(traced().find(message, before), std::string::npos) << opener << traced();
    }
}

// The installed documents are where the program's description says, relative to the
// program's directory; a program that names none is looked up beside itself only. (Last in
// this file: it starts the layer headless for the rest of the process.)
TEST_F(WinHelpTest, LooksWhereTheProgramSaysItsDocumentsAre) {
    static w16::Program prog{"test_exec", nullptr, {}};
    qt::start_headless(prog);
    qt::TempDir elsewhere;
    qt::ChangeDir cd(elsewhere.path());
    std::string up;  // from the program's directory up to the root
    for (char c : w16::program_dir()) if (c == '/') up += "../";
    const std::string documents = up + tmp_.path().substr(1) + "/";
    struct Case { const char* documents; BOOL found; };
    for (const Case& c : {Case{nullptr, FALSE}, Case{documents.c_str(), TRUE}}) {
        prog.documents = c.documents;
        EXPECT_EQ(WinHelp(0, "QOR.HLP", HELP_INDEX, 0), c.found) << (c.documents ? c.documents : "none");
    }
    prog.documents = nullptr;
}

}  // namespace
