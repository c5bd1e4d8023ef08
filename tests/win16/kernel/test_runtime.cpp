// SPDX-License-Identifier: MIT
// The runtime directory (checked in children, since a process settles it once) and the
// instance lock between processes.
#include "core.h"
#include "test_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    std::string dir;     // what runtime_dir() gave
    std::string errors;  // what it wrote on standard error
};

// Runs runtime_dir() in a child after `prepare` has set its environment.
Outcome runtime_in_child(const qt::TempDir& tmp, const std::function<void()>& prepare) {
    std::string out = tmp.file("child.out"), err = tmp.file("child.err");
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        unsetenv("W16_RUNTIME_DIR");
        unsetenv("XDG_RUNTIME_DIR");
        prepare();
        qt::write_file(out, w16::runtime_dir());
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return {qt::read_file(out), qt::read_file(err)};
}

mode_t mode_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(RuntimeDir, CreatesAPrivateDirectory) {
    qt::TempDir tmp;
    std::string rt = tmp.file("rt");
    Outcome o = runtime_in_child(tmp, [&] {
        setenv("W16_RUNTIME_DIR", (rt + "/").c_str(), 1);
        umask(0277);  // a directory made under this umask is widened back to 0700
    });
    EXPECT_EQ(o.dir, rt);
    EXPECT_EQ(o.errors, "");
    EXPECT_TRUE(S_ISDIR(mode_of(rt)));
    EXPECT_EQ(mode_of(rt) & 0777, 0700u);
    // An existing private directory is taken as it is.
    EXPECT_EQ(runtime_in_child(tmp, [&] { setenv("W16_RUNTIME_DIR", rt.c_str(), 1); }).dir, rt);
}

TEST(RuntimeDir, FallsBackToXdgAndMakesRelativePathsAbsolute) {
    qt::TempDir tmp;
    Outcome xdg = runtime_in_child(tmp, [&] { setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1); });
    EXPECT_EQ(xdg.dir, tmp.file("w16"));
    Outcome rel = runtime_in_child(tmp, [&] {
        setenv("W16_RUNTIME_DIR", "relative", 1);
        if (chdir(tmp.path().c_str()) != 0) _exit(9);
    });
    EXPECT_EQ(rel.dir, tmp.file("relative"));
}

TEST(RuntimeDir, RefusesUnsafeDirectories) {
    struct Case {
        const char* what;
        std::function<std::string(const qt::TempDir&)> make;  // returns the path to try
    };
    const Case cases[] = {
        {"open to all", [](const qt::TempDir& t) {
             std::string p = t.file("wide");
             mkdir(p.c_str(), 0700);
             chmod(p.c_str(), 0777);
             return p;
         }},
        {"open to group", [](const qt::TempDir& t) {
             std::string p = t.file("group");
             mkdir(p.c_str(), 0700);
             chmod(p.c_str(), 0750);
             return p;
         }},
        {"symbolic link", [](const qt::TempDir& t) {
             std::string target = t.file("target"), p = t.file("link");
             mkdir(target.c_str(), 0700);
             if (symlink(target.c_str(), p.c_str()) != 0) ADD_FAILURE();
             return p;
         }},
        {"regular file", [](const qt::TempDir& t) {
             std::string p = t.file("file");
             qt::write_file(p, "x");
             return p;
         }},
        {"missing parent", [](const qt::TempDir& t) { return t.file("no/such"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qt::TempDir tmp;
        std::string p = c.make(tmp);
        Outcome o = runtime_in_child(tmp, [&] { setenv("W16_RUNTIME_DIR", p.c_str(), 1); });
        EXPECT_EQ(o.dir, "");
        EXPECT_NE(o.errors.find(p), std::string::npos) << o.errors;
        EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
    }
}

// When the shared runtime directory is not safely ours (someone else made it first, or left
// it open), a private one under the home directory keeps the lock and the bus working.
TEST(RuntimeDir, FallsBackToAPrivateStateDirectory) {
    struct Case {
        const char* what;
        bool state_home;       // XDG_STATE_HOME set, else only HOME
        bool give_away;        // the shared directory belongs to another user (needs root)
    };
    const Case cases[] = {
        {"open shared directory, XDG_STATE_HOME", true, false},
        {"open shared directory, HOME only", false, false},
        {"another user's shared directory", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.give_away && geteuid() != 0) continue;
        qt::TempDir tmp;
        std::string shared = tmp.file("run/w16");
        mkdir(tmp.file("run").c_str(), 0700);
        mkdir(shared.c_str(), 0700);
        if (c.give_away) ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
        else chmod(shared.c_str(), 0777);
        Outcome o = runtime_in_child(tmp, [&] {
            setenv("XDG_RUNTIME_DIR", tmp.file("run").c_str(), 1);
            setenv("HOME", tmp.file("home").c_str(), 1);
            mkdir(tmp.file("home").c_str(), 0755);
            if (c.state_home) setenv("XDG_STATE_HOME", tmp.file("state").c_str(), 1);
            else unsetenv("XDG_STATE_HOME");
        });
        std::string expected = c.state_home ? tmp.file("state/w16") : tmp.file("home/.local/state/w16");
        EXPECT_EQ(o.dir, expected);
        EXPECT_EQ(o.errors, "");
        EXPECT_EQ(mode_of(expected) & 0777, 0700u);
    }
}

// A directory asked for by name that is refused is not replaced by another; the message
// says how to make it acceptable.
TEST(RuntimeDir, RefusalSaysHowToMendIt) {
    qt::TempDir tmp;
    std::string p = tmp.file("wide");
    mkdir(p.c_str(), 0700);
    chmod(p.c_str(), 0777);
    Outcome o = runtime_in_child(tmp, [&] {
        setenv("W16_RUNTIME_DIR", p.c_str(), 1);
        setenv("XDG_STATE_HOME", tmp.file("state").c_str(), 1);
    });
    EXPECT_EQ(o.dir, "");
    EXPECT_NE(o.errors.find("chmod 700"), std::string::npos) << o.errors;
    EXPECT_FALSE(qt::file_exists(tmp.file("state/w16")));
}

TEST(RuntimeDir, RefusesAnotherUsersDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
    qt::TempDir tmp;
    std::string p = tmp.file("theirs");
    mkdir(p.c_str(), 0700);
    ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    Outcome o = runtime_in_child(tmp, [&] { setenv("W16_RUNTIME_DIR", p.c_str(), 1); });
    EXPECT_EQ(o.dir, "");
    EXPECT_NE(o.errors.find("it is owned by nobody"), std::string::npos) << o.errors;
}

// ---- instance lock -------------------------------------------------------------------------

// The runtime directory of this process, settled before anything asks for it.
const std::string& test_runtime() {
    qt::own_runtime();
    return w16::runtime_dir();
}

// A child that tries the lock, reports the result through a pipe, and keeps whatever it got
// until told to end.
struct LockChild {
    pid_t pid = -1;
    int result = -1;  // 1: another process held it, 0: the child took it
    int go[2];

    explicit LockChild(const char* name) {
        int report[2];
        if (pipe(report) != 0 || pipe(go) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(go[1]);
            char r = w16::instance_lock(name) ? 1 : 0;
            // Asking again in the same process never finds itself in the way.
            if (r == 0 && w16::instance_lock(name)) r = 2;
            if (write(report[1], &r, 1) != 1) _exit(1);
            char c;
            if (read(go[0], &c, 1) < 0) _exit(1);
            _exit(0);
        }
        close(report[1]);
        close(go[0]);
        char r = -1;
        if (read(report[0], &r, 1) == 1) result = r;
        close(report[0]);
    }
    ~LockChild() {
        close(go[1]);  // the child's read returns and it ends, releasing its lock
        int status;
        waitpid(pid, &status, 0);
    }
};

TEST(InstanceLock, LaterCopiesSeeTheFirst) {
    ASSERT_NE(test_runtime(), "");
    {
        LockChild first("viewer");
        ASSERT_EQ(first.result, 0);
        EXPECT_EQ(mode_of(test_runtime() + "/viewer.lock") & 0777, 0600u);
        EXPECT_TRUE(w16::instance_lock("viewer"));  // this process is a later copy
        EXPECT_FALSE(w16::instance_lock("manager"));  // another program is not in the way
        LockChild second("viewer");
        EXPECT_EQ(second.result, 1);
    }
    // The first copy has ended: the next one is first again.
    LockChild next("viewer");
    EXPECT_EQ(next.result, 0);
}

TEST(InstanceLock, RefusesNamesThatAreNotFileNames) {
    ASSERT_NE(test_runtime(), "");
    EXPECT_FALSE(w16::instance_lock(nullptr));
    EXPECT_FALSE(w16::instance_lock(""));
    EXPECT_FALSE(w16::instance_lock("../escape"));
    EXPECT_FALSE(qt::file_exists(test_runtime() + "/../escape.lock"));
}

}  // namespace
