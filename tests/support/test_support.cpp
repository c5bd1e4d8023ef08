// SPDX-License-Identifier: MIT
// test_support.cpp: temporary directories, files, the in-process layer and child programs.
#include "test_support.h"

#include <chrono>
#include <dirent.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <png.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qt {

// Directories still to be removed. A test that ends its process with exit() (as a death
// test's child does) skips the destructors of its locals; these are removed then. Each is
// removed only by the process that made it: a forked child leaves its parent's alone.
static std::vector<const TempDir*>& live_dirs() {
    static std::vector<const TempDir*> dirs;
    return dirs;
}

static void remove_live_dirs() {
    for (const TempDir* d : live_dirs()) d->remove();
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qor-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    path_ = buf.data();
    owner_ = getpid();
    auto& dirs = live_dirs();  // made before the handler is registered, so it outlives it
    static const bool registered = std::atexit(remove_live_dirs) == 0;
    (void)registered;
    dirs.push_back(this);
}

void TempDir::remove() const {
    std::error_code ec;
    if (getpid() == owner_) std::filesystem::remove_all(path_, ec);
}

TempDir::~TempDir() {
    remove();
    std::erase(live_dirs(), this);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

ChangeDir::ChangeDir(const std::string& dir) : old_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(dir);
}

ChangeDir::~ChangeDir() { std::filesystem::current_path(old_); }

// In a forked child: the working directory, the environment, then the program.
[[noreturn]] static void exec_child(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env, const std::string& cwd) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (const std::string& e : env) {
        if (e.find('=') == std::string::npos) unsetenv(e.c_str());
        else putenv(strdup(e.c_str()));
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

int run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& cwd, std::string* output) {
    int pipefd[2] = {-1, -1};
    if (output && pipe(pipefd) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (output) {
            dup2(pipefd[1], 1);
            dup2(pipefd[1], 2);
            close(pipefd[0]);
            close(pipefd[1]);
        }
        exec_child(argv, env, cwd);
    }
    if (output) {
        close(pipefd[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0) output->append(buf, size_t(n));
        close(pipefd[0]);
    }
    return wait_program(pid);
}

bool wait_until(const std::function<bool()>& test) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        if (test()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A child that has ended: a zombie until its status is taken, which is left for its waiter.
static bool has_ended(int pid) {
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool wait_for_text(const std::string& path, const std::string& text, int pid) {
    auto holds = [&] { return read_file(path).find(text) != std::string::npos; };
    return wait_until([&] { return holds() || (pid > 0 && has_ended(pid)); }) && holds();
}

bool broadcast(const std::string& runtime_dir, const std::string& name) {
    // The bus's datagram: "W16M", version 1, wParam, lParam (low and high half), the text's
    // length, the text; to each "bus-PID.sock" of the directory.
    std::string d = "W16M";
    for (uint32_t v : {1u, 0u, 0u, 0u, uint32_t(name.size())}) {
        d += char(v & 0xFF);
        d += char(v >> 8 & 0xFF);
    }
    d += name;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    DIR* dir = opendir(runtime_dir.c_str());
    bool taken = false;
    while (fd >= 0 && dir)
        if (const dirent* e = readdir(dir)) {
            std::string file = e->d_name;
            if (file.rfind("bus-", 0) != 0 || file.size() < 10 || file.compare(file.size() - 5, 5, ".sock") != 0)
                continue;
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::string path = runtime_dir + "/" + file;
            if (path.size() >= sizeof addr.sun_path) continue;
            std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            if (sendto(fd, d.data(), d.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) ==
                ssize_t(d.size()))
                taken = true;
        } else {
            break;
        }
    if (dir) closedir(dir);
    if (fd >= 0) close(fd);
    return taken;
}

int start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& cwd) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    exec_child(argv, env, cwd);
}

int wait_program(int pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

bool read_png(const std::string& path, Image* out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    out->w = int(img.width);
    out->h = int(img.height);
    out->rgb.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

std::string program_path(const std::string& name) { return std::string(QOR_BUILD_DIR) + "/bin/" + name; }

}  // namespace qt
