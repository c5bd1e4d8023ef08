// SPDX-License-Identifier: MIT
// exec.cpp: starting other programs (WinExec, and the desktop's opener for USER's WinHelp),
// and reaping them.
//
// Programs are started without a shell: the command line is split into the program and its
// arguments (split_command_line) and nothing in it is interpreted. Standard input is /dev/null, the signal mask is cleared, and no descriptor
// beyond the standard three is passed on (ours are close-on-exec, and those a library opened
// otherwise are closed in the child too). Only the children started here are reaped, each by
// its pid, so that a waitpid() elsewhere in the process is never robbed of its child and
// SIGCHLD is left alone. Each child's pidfd is in the wake set, so the message loop wakes to
// reap it when it ends rather than leaving it defunct until something else happens.
#include "core.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace w16 {
namespace {

struct Child {
    pid_t pid;
    int pidfd;  // -1 when the kernel gives none; such a child is reaped on the next idle step
    std::function<void()> failed;  // called once it has ended without success; may be empty
};

std::vector<Child>& children() {
    static std::vector<Child> list;
    return list;
}

void watch_child(pid_t pid, std::function<void()> failed) {
    int fd = int(::syscall(SYS_pidfd_open, pid, 0));  // close-on-exec as made
    wake_on(fd);
    children().push_back({pid, fd, std::move(failed)});
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> split_blanks(const char* s) {
    std::vector<std::string> words;
    std::string w;
    for (; *s; ++s) {
        if (is_blank(*s)) {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += *s;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Our environment for a started program, less W16_SCRIPT: a script drives the program it
// was given to, never the programs that one starts, which would otherwise run its steps too.
std::vector<char*> child_environment() {
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "W16_SCRIPT=", 11) != 0) env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

}  // namespace

// The file a program name stands for. A name with '/' is a path, matched without regard to
// case when it does not exist as given; a bare name is looked for in the working directory
// (when `search_cwd`, as the platform searched the current directory first) and then along
// PATH. Empty when nothing of that name exists.
std::string resolve_program(const std::string& name, bool search_cwd) {
    if (name.find('/') != std::string::npos) {
        std::string p = match_case(name);
        return ::access(p.c_str(), F_OK) == 0 ? p : std::string();
    }
    if (search_cwd && is_executable_file(name)) return "./" + name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// A command line as WinExec takes it: the program, then its arguments. A first token in
// double quotes is the program, blanks and all. Otherwise the program's path may hold blanks
// too (a tools directory under "my start"): the line is cut at each run of blanks from the
// left until the part before the cut names an executable file; failing that, a file, then
// anything that exists, so that the start can say why it is not a program. The rest, split on
// blanks, are the arguments. When no part names anything, the whole line is the program that
// is missing, and the deepest directory it names tells whether that directory is missing.
std::vector<std::string> split_command_line(const char* line) {
    while (is_blank(*line)) ++line;
    if (*line == '"') {
        const char* close = std::strchr(line + 1, '"');
        if (close) {
            std::vector<std::string> args = split_blanks(close + 1);
            args.insert(args.begin(), std::string(line + 1, close));
            return args;
        }
    }
    std::vector<size_t> cuts;  // the end of each word
    for (size_t i = 0; line[i]; ++i)
        if (!is_blank(line[i]) && (is_blank(line[i + 1]) || !line[i + 1])) cuts.push_back(i + 1);
    for (bool (*names)(const std::string&) : {is_executable_file, is_file, exists}) {
        for (size_t cut : cuts) {
            std::string program(line, cut);
            std::string file = resolve_program(program, true);
            if (file.empty() || !names(file)) continue;
            std::vector<std::string> args = split_blanks(line + cut);
            args.insert(args.begin(), program);
            return args;
        }
    }
    if (cuts.empty()) return {};
    return {std::string(line, cuts.back())};
}

// Starts `file` with `args` as a child of ours; 0 or the errno of the failure.
int spawn(const std::string& file, const std::vector<std::string>& args, std::function<void()> failed) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env = child_environment();

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int err = posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), env.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err == 0) watch_child(pid, std::move(failed));
    return err;
}

// Starts the program open on `fd` (its directory and itself judged by the trust rule) as
// spawn does, through the descriptor: the file judged is the file run. A script, which its
// interpreter opens again by name, is run as its entry `name` of its directory `dir` (judged
// with it; only the user or root can change what it holds), named through that directory's
// descriptor, /dev/fd/3/NAME, which it keeps.
int spawn_fd(int fd, int dir, const std::string& name, const std::vector<std::string>& args) {
    const std::string by_dir = "/dev/fd/3/" + name;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env = child_environment();
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2];
    if (null_fd < 0) return errno;
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int err = errno;
        ::close(null_fd);
        return err;
    }
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child: system calls only until the program runs (the parent may have threads).
        int hi_null = ::fcntl(null_fd, F_DUPFD_CLOEXEC, 10), hi_prog = ::fcntl(fd, F_DUPFD_CLOEXEC, 10),
            hi_report = ::fcntl(report[1], F_DUPFD_CLOEXEC, 10), hi_dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 10);
        int err = hi_null < 0 || hi_prog < 0 || hi_report < 0 || hi_dir < 0 ? errno : 0;
        if (!err && (::dup2(hi_null, 0) < 0 || ::dup3(hi_prog, 3, O_CLOEXEC) < 0 || ::dup3(hi_report, 4, O_CLOEXEC) < 0))
            err = errno;
        if (!err) {
            ::dup3(hi_dir, 5, O_CLOEXEC);
            ::close_range(6, ~0U, 0);
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &dfl, nullptr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execveat(3, "", argv.data(), env.data(), AT_EMPTY_PATH);
            // A script (ENOENT: its interpreter could not open it by the descriptor's name).
            if (errno == ENOENT && ::dup2(5, 3) == 3) ::execve(by_dir.c_str(), argv.data(), env.data());
            err = errno;
        }
        [[maybe_unused]] ssize_t w = ::write(hi_report >= 0 ? 4 : report[1], &err, sizeof err);
        ::_exit(127);
    }
    int err = pid < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(null_fd);
    ::close(report[1]);
    if (pid > 0) {
        int child_err = 0;
        ssize_t n;
        while ((n = ::read(report[0], &child_err, sizeof child_err)) < 0 && errno == EINTR) {}
        if (n == ssize_t(sizeof child_err)) {
            err = child_err ? child_err : EIO;
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        } else {
            watch_child(pid, {});
        }
    }
    ::close(report[0]);
    return err;
}

std::string& exec_refusal_text() {
    static std::string text;
    return text;
}

bool headless() {
    const char* video = std::getenv("W16_VIDEO");
    if (video && *video) return std::strcmp(video, "headless") == 0;
    // Without a choice the backend is headless when there is no display.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

std::string program_dir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return {};
    std::string exe(buf, size_t(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

// The calls for children that ended without success are made once the list is whole again:
// a call may reap too (WinHelp's message box runs a message loop).
void reap_children() {
    std::vector<Child>& list = children();
    std::vector<std::function<void()>> failures;
    for (size_t i = 0; i < list.size();) {
        int status = 0;
        pid_t r = ::waitpid(list[i].pid, &status, WNOHANG);
        if (r == list[i].pid || (r < 0 && errno == ECHILD)) {
            bool failed = r == list[i].pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            if (failed && list[i].failed) failures.push_back(std::move(list[i].failed));
            if (list[i].pidfd >= 0) ::close(list[i].pidfd);  // leaves the wake set with it
            list[i] = std::move(list.back());
            list.pop_back();
        } else {
            ++i;
        }
    }
    for (const auto& f : failures) f();
}

}  // namespace w16

// Results: 33 started; 2 no such file; 3 a directory of the path is missing or not one;
// 5 the program or a directory above it is not the user's by the trust rule (exec_refusal says
// why); 11 the file is not a program we may run (no execute permission, not an executable format,
// a directory); 0 any other failure (out of processes or memory, an empty command line).
UINT WinExec(const char* cmdline, UINT show) {
    w16::reap_children();
    w16::trace({"WinExec", cmdline ? cmdline : "", std::to_string(show)});
    std::vector<std::string> args = w16::split_command_line(cmdline ? cmdline : "");
    if (args.empty()) return 0;
    std::string file = w16::resolve_program(args[0], true);
    if (file.empty()) {
        struct stat st;
        std::string dir = args[0].substr(0, args[0].rfind('/') + 1);
        bool dir_missing = !dir.empty() && (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode));
        return dir_missing ? 3 : 2;
    }
    // The program and the directories above it are the user's by the trust rule, or it is
    // not started (5); what is started is the file judged, through its descriptor.
    std::string& why = w16::exec_refusal_text();
    int dir = -1;
    std::string name;
    int fd = w16::open_users(file, O_PATH, &why, &dir, &name);
    if (fd < 0) return errno == EPERM ? 5 : errno == ENOENT ? 2 : errno == ENOTDIR ? 3 : errno == EACCES ? 11 : 0;
    const int err = dir < 0 ? ENOEXEC : w16::spawn_fd(fd, dir, name, args);
    ::close(fd);
    if (dir >= 0) ::close(dir);
    switch (err) {
    case 0: why.clear(); return 33;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES: case ENOEXEC: case EISDIR: case EPERM: return 11;
    default: return 0;
    }
}

const char* w16::exec_refusal() { return w16::exec_refusal_text().c_str(); }
