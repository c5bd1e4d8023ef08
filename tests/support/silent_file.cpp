// SPDX-License-Identifier: MIT
// silent_file.cpp: the FUSE requests of one regular file, answered but for reads, which end
// only when the reader is interrupted by a signal.
#include "silent_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qt {

SilentFile::SilentFile(const std::string& path, long size) : path_(path), size_(size) {
    if (geteuid() != 0) {
        why_ = "needs root, to mount a file system";
        return;
    }
    int made = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (made >= 0) close(made);
    fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        why_ = std::string("cannot open /dev/fuse: ") + std::strerror(errno);
        return;
    }
    const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=100644,user_id=" + std::to_string(getuid()) +
                                ",group_id=" + std::to_string(getgid());
    if (mount("qor-silent", path.c_str(), "fuse", MS_NOSUID | MS_NODEV | MS_RDONLY, options.c_str()) != 0) {
        why_ = std::string("cannot mount a FUSE file system: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
    if (pipe2(stop_, O_CLOEXEC) != 0) {
        why_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    server_ = std::thread([this] { serve(); });
}

SilentFile::~SilentFile() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    if (stop_[1] >= 0) {
        char c = 0;
        (void)!write(stop_[1], &c, 1);
    }
    if (server_.joinable()) server_.join();
    for (int fd : {fd_, stop_[0], stop_[1]})
        if (fd >= 0) close(fd);
}

void SilentFile::serve() {
    std::vector<char> buf(FUSE_MIN_READ_BUFFER + (1 << 20));
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        ssize_t n = read(fd_, buf.data(), buf.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) continue;
        if (n < ssize_t(sizeof(fuse_in_header))) return;  // unmounted
        fuse_in_header in;
        std::memcpy(&in, buf.data(), sizeof in);
        const char* arg = buf.data() + sizeof in;

        std::vector<char> body;
        int error = 0;
        switch (in.opcode) {
        case FUSE_INIT: {
            fuse_init_in init;
            std::memcpy(&init, arg, sizeof init.major + sizeof init.minor);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = init.minor < FUSE_KERNEL_MINOR_VERSION ? init.minor : FUSE_KERNEL_MINOR_VERSION;
            out.max_write = 4096;
            out.time_gran = 1;
            body.assign(reinterpret_cast<char*>(&out), reinterpret_cast<char*>(&out) + sizeof out);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr.ino = FUSE_ROOT_ID;
            out.attr.size = uint64_t(size_);
            out.attr.blocks = uint64_t(size_ + 511) / 512;
            out.attr.mode = S_IFREG | 0644;
            out.attr.nlink = 1;
            out.attr.uid = getuid();
            out.attr.gid = getgid();
            out.attr.blksize = 4096;
            body.assign(reinterpret_cast<char*>(&out), reinterpret_cast<char*>(&out) + sizeof out);
            break;
        }
        case FUSE_OPEN: {
            fuse_open_out out{};
            body.assign(reinterpret_cast<char*>(&out), reinterpret_cast<char*>(&out) + sizeof out);
            break;
        }
        case FUSE_INTERRUPT: {
            // The reader got a signal (it is ending, say): its read ends with EINTR, as on a
            // share mounted to let signals through; without this a dying reader could never go.
            fuse_interrupt_in interrupt;
            std::memcpy(&interrupt, arg, sizeof interrupt);
            in.unique = interrupt.unique;
            error = -EINTR;
            break;
        }
        case FUSE_READ:  // the one request never answered
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
            continue;
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_DESTROY:
            break;
        default:
            error = -ENOSYS;
            break;
        }
        fuse_out_header out{};
        out.len = uint32_t(sizeof out + (error ? 0 : body.size()));
        out.error = error;
        out.unique = in.unique;
        std::vector<char> reply(reinterpret_cast<char*>(&out), reinterpret_cast<char*>(&out) + sizeof out);
        if (!error) reply.insert(reply.end(), body.begin(), body.end());
        (void)!write(fd_, reply.data(), reply.size());
    }
}

}  // namespace qt
