// SPDX-License-Identifier: MIT
// sandbox.cpp: the confinement of the world editor's reader, the process that reads a
// project's elevation data with GDAL. A library that reads hundreds of formats cannot be
// trusted with hostile files, so before the reader opens any file of the project it gives up
// what it does not need, for good:
//   - Landlock (where the kernel has it): reading only beneath the project directory and the
//     system directories of GDAL and PROJ (their libraries, plugins and data), no writing or
//     making anything anywhere, no TCP bind or connect, no signals or abstract sockets beyond
//     itself. The rights are those of the highest ABI the kernel reports, of the ones known here.
//   - a system-call filter: no sockets, no programs run, no other process made or looked into,
//     nothing mounted, no kernel keys, no io_uring (whose work the filter would not see).
//   - an address space of at most kReaderBytes.
#include "world.h"

#include <seccomp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define WORLD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORLD_ASAN 1
#endif
#endif

namespace {

// Landlock's rights by the ABI that brought them; the system's headers may be older than
// the kernel, so they are stated here.
constexpr uint64_t kFsAbi1 = (1ULL << 13) - 1;  // execute, write, read, read dir, remove, make
constexpr uint64_t kFsRefer = 1ULL << 13;       // ABI 2: link or rename across folders
constexpr uint64_t kFsTruncate = 1ULL << 14;    // ABI 3
constexpr uint64_t kFsIoctlDev = 1ULL << 15;    // ABI 5
constexpr uint64_t kFsReadFile = 1ULL << 2, kFsReadDir = 1ULL << 3;
constexpr uint64_t kNetBindTcp = 1ULL << 0, kNetConnectTcp = 1ULL << 1;       // ABI 4
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0, kScopeSignal = 1ULL << 1;  // ABI 6
constexpr uint32_t kAskVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

struct RulesetAttr {
    uint64_t handled_fs, handled_net, scoped;
};
struct PathBeneath {
    uint64_t allowed;
    int32_t parent_fd;
} __attribute__((packed));

// The system directories the reader may read: libraries and GDAL's plugins, GDAL's and
// PROJ's data, and where the user's environment puts them instead.
std::vector<std::string> system_directories() {
    std::vector<std::string> dirs{"/usr/lib", "/usr/lib64", "/lib", "/lib64", "/usr/share/gdal", "/usr/share/proj"};
    for (const char* var : {"GDAL_DATA", "PROJ_DATA", "PROJ_LIB", "GDAL_DRIVER_PATH"})
        if (const char* v = std::getenv(var); v && v[0] == '/') dirs.push_back(v);
    return dirs;
}

std::string failed(const char* step) { return std::string(step) + " failed (" + std::strerror(errno) + ")"; }

// Restricts this process by Landlock; false with *error when the kernel has it and it could
// not be done. *abi is the kernel's ABI, 0 where it has none.
bool landlock(const std::string& root, int* abi, std::string* error) {
    long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, kAskVersion);
    *abi = version > 0 ? int(version) : 0;
    if (version <= 0) return true;
    RulesetAttr attr{kFsAbi1, 0, 0};
    size_t size = sizeof attr.handled_fs;
    if (version >= 2) attr.handled_fs |= kFsRefer;
    if (version >= 3) attr.handled_fs |= kFsTruncate;
    if (version >= 4) {
        attr.handled_net = kNetBindTcp | kNetConnectTcp;  // handled, and no port allowed
        size = offsetof(RulesetAttr, scoped);
    }
    if (version >= 5) attr.handled_fs |= kFsIoctlDev;
    if (version >= 6) {
        attr.scoped = kScopeAbstractUnix | kScopeSignal;
        size = sizeof attr;
    }
    int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) {
        *error = failed("Landlock's ruleset");
        return false;
    }
    std::vector<std::string> dirs = system_directories();
    dirs.insert(dirs.begin(), root);
    bool ok = true;
    for (const std::string& dir : dirs) {
        int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (dir != root) continue;  // a system directory this system does not have
            *error = failed(("the project directory " + dir).c_str());
            ok = false;
            break;
        }
        PathBeneath rule{kFsReadFile | kFsReadDir, fd};
        ok = syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0) == 0;
        if (!ok) *error = failed(("Landlock's rule for " + dir).c_str());
        close(fd);
        if (!ok) break;
    }
    if (ok && syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        *error = failed("Landlock's restriction");
        ok = false;
    }
    close(ruleset);
    return ok;
}

// Installs the system-call filter; false with *error when it could not be.
bool syscall_filter(std::string* error) {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) {
        *error = "the system-call filter cannot be made";
        return false;
    }
    const int denied[] = {
        SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
        SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace),
        SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(fork), SCMP_SYS(vfork),
        SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(pivot_root),
        SCMP_SYS(chroot), SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(bpf),
        SCMP_SYS(perf_event_open), SCMP_SYS(userfaultfd), SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter),
        SCMP_SYS(io_uring_register), SCMP_SYS(open_by_handle_at), SCMP_SYS(name_to_handle_at),
        SCMP_SYS(init_module), SCMP_SYS(finit_module), SCMP_SYS(delete_module), SCMP_SYS(kexec_load),
        SCMP_SYS(kexec_file_load), SCMP_SYS(reboot), SCMP_SYS(swapon), SCMP_SYS(swapoff), SCMP_SYS(acct),
        SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_getfd),
    };
    int rc = 0;
    for (int call : denied)
        if (rc == 0) rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), call, 0);
    // Threads may be made, processes not; clone3 hides its flags from the filter, so the C
    // library is told it is missing and falls back to clone.
    const scmp_arg_cmp no_thread{0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0};  // flags & CLONE_THREAD == 0
    if (rc == 0) rc = seccomp_rule_add_array(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1, &no_thread);
    if (rc == 0) rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // No characters pushed into a terminal's input.
    const scmp_arg_cmp tiocsti{1, SCMP_CMP_EQ, TIOCSTI, 0};
    if (rc == 0) rc = seccomp_rule_add_array(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1, &tiocsti);
    if (rc == 0) rc = seccomp_load(ctx);
    seccomp_release(ctx);
    if (rc != 0) *error = std::string("the system-call filter cannot be installed (") + std::strerror(-rc) + ")";
    return rc == 0;
}

}  // namespace

bool confine_reader(const std::string& root, int* landlock_abi, std::string* error) {
    *landlock_abi = 0;
#ifndef WORLD_ASAN  // the address sanitizer reserves terabytes of shadow memory up front
    const rlimit cap{kReaderBytes, kReaderBytes};
    if (setrlimit(RLIMIT_AS, &cap) != 0) {
        *error = failed("the limit on the reader's memory");
        return false;
    }
#endif
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        *error = failed("giving up new privileges");
        return false;
    }
    return landlock(root, landlock_abi, error) && syscall_filter(error);
}
