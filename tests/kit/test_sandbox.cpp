// SPDX-License-Identifier: MIT
// The reader's sandbox on its own: with the editor's checks switched off (a function only
// tests call), a hostile file that names something outside the project still cannot read it
// or reach the network; the confined process may read the project and the library's data and
// nothing else, may not write, connect, run programs or make processes. A reader that dies
// is told apart by its cause.
#include "hostile.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASAN_BUILD 1
#endif
#endif

namespace {

// The kernel's Landlock ABI, 0 where it has none.
int landlock_abi() {
    long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U);
    return v > 0 ? int(v) : 0;
}

struct Project {
    qt::TempDir dir, outside;
    std::string d = dir.path() + "/", o = outside.path() + "/";
    Project() {
        mkdir((d + "dem").c_str(), 0700);
        qt::write_file(o + "secret.txt", "PRIVATE KEY 0123456789 of the neighbour, who must never be read\n");
        kt::make_raster(o + "secret.tif", kt::alps());
    }
};

TEST(Sandbox, AnUncheckedVrtStillCannotReachOutsideTheProject) {
    if (landlock_abi() == 0) GTEST_SKIP() << "this kernel offers no Landlock";
    turn_off_raster_checks_for_tests();
    kt::LocalPort port;
    const struct { const char* what; std::function<void(Project&)> make; } cases[] = {
        {"raw bytes of a file outside", [](Project& p) { qt::write_file(p.d + "raw.vrt", kt::raw_vrt(p.o + "secret.txt")); }},
        {"a raster outside", [](Project& p) { qt::write_file(p.d + "leak.vrt", kt::vrt_of(p.o + "secret.tif")); }},
        {"a link to a raster outside",
         [](Project& p) { ASSERT_EQ(symlink((p.o + "secret.tif").c_str(), (p.d + "dem/link.tif").c_str()), 0); }},
        {"a local port", [&port](Project& p) { qt::write_file(p.d + "net.vrt", kt::vrt_of(port.url("a.qor-no-network"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        c.make(p);
        kt::Reading r = kt::read_project(p.d);
        EXPECT_EQ(r.result.end, ReaderEnd::Read) << reader_failure(r.result, std::chrono::seconds(10));
        // Passed over when opened, or failing when its pixels are read: never a sample.
        EXPECT_LE(r.result.covered, 0) << "a sample came from outside the project";
        if (r.result.covered == 0) EXPECT_NE(r.said.find("; passed over\n"), std::string::npos) << r.said;
        else EXPECT_NE(r.result.error.find(p.d), std::string::npos) << r.result.error;
        EXPECT_EQ((r.said + r.result.error).find("PRIVATE KEY"), std::string::npos) << r.said;
        EXPECT_FALSE(port.reached()) << "a request reached the local port";
    }
}

// What a confined process may still do: each step's errno (0 when it succeeded).
struct Step {
    const char* what;
    bool needs_landlock;
    int expected;
    std::function<int(const Project&)> run;
};

int result_of(int rc) { return rc < 0 ? errno : 0; }

int opened(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

TEST(Sandbox, TheReaderMayReadTheProjectAndNothingElse) {
    const bool landlock = landlock_abi() > 0;
    const std::vector<Step> steps = {
        {"read a file of the project", false, 0, [](const Project& p) { return opened(p.d + "dem/own.tif", O_RDONLY); }},
        {"list the project", false, 0, [](const Project& p) { return opened(p.d + "dem", O_RDONLY | O_DIRECTORY); }},
        {"read PROJ's data", false, 0, [](const Project&) { return opened("/usr/share/proj/proj.db", O_RDONLY); }},
        {"read a file outside", true, EACCES, [](const Project& p) { return opened(p.o + "secret.txt", O_RDONLY); }},
        {"read the user's passwords", true, EACCES, [](const Project&) { return opened("/etc/passwd", O_RDONLY); }},
        {"write a file of the project", true, EACCES, [](const Project& p) { return opened(p.d + "dem/own.tif", O_WRONLY); }},
        {"make a file in the project", true, EACCES,
         [](const Project& p) { return opened(p.d + "new.tif", O_WRONLY | O_CREAT | O_EXCL); }},
        {"remove a file of the project", true, EACCES,
         [](const Project& p) { return result_of(unlink((p.d + "dem/own.tif").c_str())); }},
        {"make a TCP socket", false, EPERM, [](const Project&) { return result_of(socket(AF_INET, SOCK_STREAM, 0)); }},
        {"make a local socket", false, EPERM, [](const Project&) { return result_of(socket(AF_UNIX, SOCK_DGRAM, 0)); }},
        {"run a program", false, EPERM,
         [](const Project&) {
             char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
             return result_of(execve("/bin/true", argv, environ));
         }},
        {"make a process", false, EPERM,
         [](const Project&) {
             pid_t pid = fork();
             if (pid == 0) _exit(0);
             if (pid > 0) waitpid(pid, nullptr, 0);
             return result_of(pid);
         }},
        {"make a thread", false, 0,
         [](const Project&) {
             std::thread t([] {});
             t.join();
             return 0;
         }},
        {"look into another process", false, EPERM,
         [](const Project&) { return result_of(int(syscall(SYS_ptrace, 16 /* PTRACE_ATTACH */, getppid(), 0, 0))); }},
#ifndef ASAN_BUILD  // the reader's memory is not capped there (see sandbox.cpp)
        {"map more than 512 MiB", false, ENOMEM,
         [](const Project&) {
             void* m = mmap(nullptr, size_t(600) << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             if (m == MAP_FAILED) return errno;
             munmap(m, size_t(600) << 20);
             return 0;
         }},
#endif
    };
    Project p;
    qt::write_file(p.d + "dem/own.tif", "x");
    int results[64];
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int abi = 0;
        std::string error;
        int n = 0;
        results[n++] = confine_reader(project_root(p.d.c_str()), &abi, &error) ? abi : -1;
        for (const Step& s : steps) results[n++] = s.run(p);
        _exit(write(pipe_fds[1], results, sizeof(int) * size_t(n)) == ssize_t(sizeof(int) * size_t(n)) ? 0 : 1);
    }
    close(pipe_fds[1]);
    ssize_t got = read(pipe_fds[0], results, sizeof results);
    close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(got, ssize_t(sizeof(int) * (steps.size() + 1)));
    ASSERT_GE(results[0], 0) << "the reader could not be confined";
    EXPECT_EQ(results[0], landlock_abi());
    for (size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].needs_landlock && !landlock) continue;
        EXPECT_EQ(results[k + 1], steps[k].expected) << steps[k].what << ": " << std::strerror(results[k + 1]);
    }
    EXPECT_TRUE(qt::file_exists(p.d + "dem/own.tif"));
}

// The reader under a kernel that lacks Landlock, or refuses it: this process forks a child
// that sees the kernel so (a system-call filter answering for it) and reads the project.
TEST(Sandbox, WithoutLandlockTheReaderSaysSoAndWhereItIsRefusedItReadsNothing) {
    const struct { const char* what; int call, err; bool reads; const char* said; } cases[] = {
        {"no Landlock", SCMP_SYS(landlock_create_ruleset), ENOSYS, true,
         "world: this kernel offers no Landlock: the elevation data is read with the editor's checks and its "
         "system-call filter alone\n"},
        {"Landlock refused", SCMP_SYS(landlock_restrict_self), EPERM, false,
         "The reader of the elevation data failed: it could not be confined: Landlock's restriction failed "
         "(Operation not permitted); the World Editor stopped. The terrain is unchanged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        ASSERT_TRUE(kt::make_raster(p.d + "dem/alps.tif", kt::alps()));
        pid_t pid = fork();
        if (pid == 0) {
            scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
            if (!ctx || seccomp_rule_add(ctx, SCMP_ACT_ERRNO(c.err), c.call, 0) != 0 || seccomp_load(ctx) != 0) _exit(2);
            kt::Reading r = kt::read_project(p.d);
            qt::write_file(p.o + "said", r.said + reader_failure(r.result, std::chrono::seconds(10)));
            bool read = r.result.end == ReaderEnd::Read && r.result.covered == kt::kTileSampleCount;
            _exit(read == c.reads ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::string said = qt::read_file(p.o + "said");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
        EXPECT_EQ(said.find(c.said), 0u) << said;
        EXPECT_EQ(said.find(c.said, 1), std::string::npos) << "said once: " << said;
    }
}

// The reader's process: the one child of this process.
pid_t the_reader() {
    std::string children = qt::read_file("/proc/self/task/" + std::to_string(getpid()) + "/children");
    return pid_t(std::atoi(children.c_str()));
}

TEST(Sandbox, AReaderEndedByASignalIsToldSo) {
    turn_off_raster_checks_for_tests();
    Project p;
    ASSERT_EQ(mkfifo((p.d + "dem/pipe.tif").c_str(), 0600), 0);
    // Once the reader has opened the FIFO, its writer's open returns: then it is ended, as a
    // library's failed assertion ends it (the address sanitizer's build catches SIGSEGV).
    std::thread killer([&] {
        int fd = open((p.d + "dem/pipe.tif").c_str(), O_WRONLY | O_CLOEXEC);
        kill(the_reader(), SIGABRT);
        if (fd >= 0) close(fd);
    });
    kt::Reading r = kt::read_project(p.d);
    killer.join();
    EXPECT_EQ(r.result.end, ReaderEnd::Signal);
    EXPECT_EQ(r.result.signal, SIGABRT);
    EXPECT_EQ(reader_failure(r.result, std::chrono::seconds(10)),
              "The reader of the elevation data was ended by signal 6 (Aborted); the World Editor "
              "stopped. The terrain is unchanged. A damaged or hostile file in the project can cause this.");
}

}  // namespace
