// SPDX-License-Identifier: MIT
// reader.cpp: the elevation data read in a process of its own. The editor forks a reader,
// which confines itself (sandbox.cpp) before it lists or opens anything of the project, then
// lists the rasters, cuts the tile and hands it back through a pipe; its standard error goes
// through a second pipe to the editor's. The editor alone writes the hand-over file. The
// watch runs from before the fork: a reader that has not ended within the limit is killed.
// The reader is a fork, not a program started afresh, so that the kit's tests can run it; in
// the editor nothing has touched the library before the fork.
//
// The record on the pipe, in this machine's byte order: kMagic, covered, in_voids, outside,
// n, the length of the error text, the length of the missing tiles' names, the error text,
// the names (each ended by a newline), then n x n heights (int16) when covered is not
// negative.
#include "world.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMagic = 0x51524452;  // "RDRQ"
constexpr int kOutOfMemory = 3;          // the reader's status when memory ran out
constexpr int kNotConfined = 4;          // ... when it could not confine itself
constexpr size_t kErrorBytes = 64 * 1024;

struct Header {
    uint32_t magic;
    int32_t covered, in_voids, outside, n;
    uint32_t error_bytes, missing_bytes;
};

bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t k = write(fd, p, size);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        size -= size_t(k);
    }
    return true;
}

// The reader's side; never returns.
[[noreturn]] void run_reader(int data, const char* project_dir, const WorldArgs& args, int spacing) {
    std::set_new_handler([] { _exit(kOutOfMemory); });
    start_elevation_library();
    const std::string root = project_root(project_dir);
    int abi = 0;
    std::string error;
    if (!confine_reader(root, &abi, &error)) {  // then the reason is all the data pipe gets
        write_all(data, error.data(), std::min(error.size(), kErrorBytes));
        _exit(kNotConfined);
    }
    if (abi == 0)
        std::fputs("world: this kernel offers no Landlock: the elevation data is read with the editor's checks and "
                   "its system-call filter alone\n", stderr);
    Header h{kMagic, 0, 0, 0, tile_samples(spacing), 0, 0};
    std::vector<int16_t> heights(size_t(h.n) * size_t(h.n), 0);
    std::vector<std::string> files = elevation_files(project_dir);
    TileCounts counts;
    if (!files.empty()) h.covered = elevation_tile(files, root, args, spacing, heights.data(), &counts, &error);
    h.in_voids = counts.in_voids;
    h.outside = counts.outside;
    if (h.covered >= 0) error.clear();
    error.resize(std::min(error.size(), kErrorBytes));
    h.error_bytes = uint32_t(error.size());
    std::string missing;
    for (const std::string& name : counts.missing)
        if (missing.size() + name.size() + 1 <= kErrorBytes) missing += name + "\n";
    h.missing_bytes = uint32_t(missing.size());
    bool ok = write_all(data, &h, sizeof h) && write_all(data, error.data(), error.size()) &&
              write_all(data, missing.data(), missing.size()) &&
              (h.covered < 0 || write_all(data, heights.data(), heights.size() * sizeof(int16_t)));
    _exit(ok ? 0 : 1);
}

// Gives the reader /dev/null for its input and output and the lines pipe for its standard
// error, and closes every descriptor it inherited through which it could write or talk:
// sockets (the bus), and files or pipes open for writing, but the data pipe. What is open for
// reading alone stays: the library's own files where it ran in the editor before the fork.
// False when that cannot be done.
bool settle_descriptors(int lines, int data, int others[2]) {
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || dup2(null, 0) != 0 || dup2(null, 1) != 1 || dup2(lines, 2) != 2) return false;
    close(null);
    close(lines);
    close(others[0]);
    close(others[1]);
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return false;
    std::vector<int> doomed;
    while (dirent* e = readdir(fds)) {
        int fd = std::atoi(e->d_name);
        struct stat st;
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd <= 2 || fd == data || fd == dirfd(fds)) continue;
        int flags = fcntl(fd, F_GETFL);
        if (fstat(fd, &st) != 0 || flags < 0 || S_ISSOCK(st.st_mode) || (flags & O_ACCMODE) != O_RDONLY)
            doomed.push_back(fd);
    }
    closedir(fds);
    for (int fd : doomed) close(fd);
    return true;
}

// The record read from the reader into r and out; false when it is not whole.
bool take_record(const std::string& bytes, int spacing, ReaderResult* r, int16_t* out) {
    Header h;
    if (bytes.size() < sizeof h) return false;
    std::memcpy(&h, bytes.data(), sizeof h);
    const size_t count = size_t(tile_samples(spacing)) * size_t(tile_samples(spacing));
    if (h.magic != kMagic || h.n != tile_samples(spacing) || h.error_bytes > kErrorBytes ||
        h.missing_bytes > kErrorBytes)
        return false;
    const size_t want = sizeof h + h.error_bytes + h.missing_bytes + (h.covered < 0 ? 0 : count * sizeof(int16_t));
    if (bytes.size() != want || h.covered > int32_t(count) || h.in_voids < 0 || h.outside < 0) return false;
    r->covered = h.covered;
    r->counts.covered = std::max(h.covered, 0);
    r->counts.in_voids = h.in_voids;
    r->counts.outside = h.outside;
    r->error = bytes.substr(sizeof h, h.error_bytes);
    // The names are the reader's: only SRTM tile names are taken from them.
    std::string names = bytes.substr(sizeof h + h.error_bytes, h.missing_bytes);
    for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string name = names.substr(at, end - at);
        if (name.size() == 7 && std::strchr("NS", name[0]) && std::strchr("EW", name[3]) &&
            std::all_of(name.begin() + 1, name.begin() + 3, ::isdigit) && std::all_of(name.begin() + 4, name.end(), ::isdigit))
            r->counts.missing.push_back(name);
    }
    if (h.covered >= 0)
        std::memcpy(out, bytes.data() + sizeof h + h.error_bytes + h.missing_bytes, count * sizeof(int16_t));
    return true;
}

std::string seconds(std::chrono::milliseconds limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(limit.count()) / 1000);
    return text;
}

}  // namespace

ReaderResult read_elevation(const char* project_dir, const WorldArgs& args, int spacing,
                            std::chrono::milliseconds limit, int16_t* out) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    ReaderResult r;
    if (project_root(project_dir).empty()) {  // no such directory: no data
        r.end = ReaderEnd::Read;
        return r;
    }
    int lines[2], data[2];
    if (pipe2(lines, O_CLOEXEC) != 0) {
        r.error = std::string("no pipe to the reader (") + std::strerror(errno) + ")";
        return r;
    }
    if (pipe2(data, O_CLOEXEC) != 0) {
        r.error = std::string("no pipe to the reader (") + std::strerror(errno) + ")";
        close(lines[0]);
        close(lines[1]);
        return r;
    }
    std::fflush(stderr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Ends with the editor, whatever ends it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
        int others[2] = {lines[0], data[0]};
        if (!settle_descriptors(lines[1], data[1], others)) _exit(1);
        run_reader(data[1], project_dir, args, spacing);
    }
    close(lines[1]);
    close(data[1]);
    if (pid < 0) {
        r.error = std::string("the reader cannot be started (") + std::strerror(errno) + ")";
        close(lines[0]);
        close(data[0]);
        return r;
    }
    // Forward the reader's lines, gather its record, until both pipes are closed or the
    // limit strikes. The record can be no larger than a tile and an error text.
    const size_t most = sizeof(Header) + 2 * kErrorBytes + sizeof(int16_t) * kMaxTileSamples * kMaxTileSamples;
    std::string record;
    pollfd fds[2] = {{lines[0], POLLIN, 0}, {data[0], POLLIN, 0}};
    bool timed_out = false, too_long = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        int k = poll(fds, 2, int(std::min<long long>(left.count() + 1, 1 << 30)));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || !p.revents) continue;
            char buf[65536];
            ssize_t n = read(p.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(p.fd);
                p.fd = -1;
            } else if (&p == &fds[0]) {
                write_all(2, buf, size_t(n));
            } else if (record.size() + size_t(n) <= most) {
                record.append(buf, size_t(n));
            } else {
                too_long = true;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    if (timed_out) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) {
        r.end = ReaderEnd::Watch;
    } else if (WIFSIGNALED(status)) {
        r.end = ReaderEnd::Signal;
        r.signal = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemory) {
        r.end = ReaderEnd::Memory;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNotConfined) {
        r.end = ReaderEnd::Failed;
        r.error = "it could not be confined: " + record.substr(0, kErrorBytes);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || too_long || !take_record(record, spacing, &r, out)) {
        r.end = ReaderEnd::Failed;
        r.error = "it ended (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                  ") without handing over a whole tile (" + std::to_string(record.size()) + " bytes)";
    } else {
        r.end = ReaderEnd::Read;
    }
    return r;
}

std::string reader_failure(const ReaderResult& r, std::chrono::milliseconds limit) {
    const std::string unchanged = "; the World Editor stopped. The terrain is unchanged.";
    switch (r.end) {
        case ReaderEnd::Read:
            return "";
        case ReaderEnd::Watch:
            return "Reading the elevation data took longer than " + seconds(limit) + " seconds" + unchanged +
                   " A .vrt with costly filters, or a file that does not answer, can cause this.";
        case ReaderEnd::Memory:
            return "Reading the elevation data needed more than the " + std::to_string(kReaderBytes >> 20) +
                   " MiB of memory it may use" + unchanged;
        case ReaderEnd::Signal:
            return "The reader of the elevation data was ended by signal " + std::to_string(r.signal) + " (" +
                   strsignal(r.signal) + ")" + unchanged + " A damaged or hostile file in the project can cause this.";
        case ReaderEnd::Failed:
            break;
    }
    return "The reader of the elevation data failed: " + r.error + unchanged;
}
