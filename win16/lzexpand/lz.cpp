// SPDX-License-Identifier: MIT
// lz.cpp: the LZ calls. Handles are slots of a small table of open files. CopyLZFile writes a
// source in SZDD form ("SZDD\x88\xf0\x27\x33", method 'A') expanded, through libmspack over
// our open descriptors, and copies any other source byte for byte, always from its start.
//
// SZDD carries the expanded length but no checksum: an expansion that ends before that length
// is a truncated or damaged file (LZERROR_READ), one that would run past it is damaged data
// (LZERROR_BADVALUE); damage that keeps the length cannot be seen.
#include "core.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSlots = 32;
int slot_fd[kSlots] = {};  // descriptor + 1, 0 for a free slot

int fd_of(int16_t h) { return h >= 1 && h <= kSlots && slot_fd[h - 1] ? slot_fd[h - 1] - 1 : -1; }

bool full_write(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

ssize_t full_read(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

// ---- libmspack over our descriptors ------------------------------------------------------
// The "file names" handed to libmspack are Stream records; open() returns the record itself
// and close() leaves the descriptor to LZClose.

struct Stream {
    int fd;
    off_t limit;         // most bytes that may be written (the expanded length)
    off_t written = 0;
    bool over = false;   // a write would have passed `limit`
};

mspack_file* ms_open(mspack_system*, const char* name, int mode) {
    if (mode != MSPACK_SYS_OPEN_READ && mode != MSPACK_SYS_OPEN_WRITE) return nullptr;
    return reinterpret_cast<mspack_file*>(const_cast<char*>(name));
}

void ms_close(mspack_file*) {}

int ms_read(mspack_file* f, void* buf, int bytes) {
    if (bytes < 0) return -1;
    return int(full_read(reinterpret_cast<Stream*>(f)->fd, buf, size_t(bytes)));
}

int ms_write(mspack_file* f, void* buf, int bytes) {
    Stream* s = reinterpret_cast<Stream*>(f);
    if (bytes < 0) return -1;
    if (bytes > s->limit - s->written) {
        s->over = true;
        return -1;
    }
    if (!full_write(s->fd, buf, size_t(bytes))) return -1;
    s->written += bytes;
    return bytes;
}

int ms_seek(mspack_file* f, off_t offset, int mode) {
    int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return ::lseek(reinterpret_cast<Stream*>(f)->fd, offset, whence) < 0 ? -1 : 0;
}

off_t ms_tell(mspack_file* f) { return ::lseek(reinterpret_cast<Stream*>(f)->fd, 0, SEEK_CUR); }

void ms_message(mspack_file*, const char*, ...) {}
void* ms_alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void ms_free(void* p) { std::free(p); }
void ms_copy(void* src, void* dst, size_t bytes) { std::memmove(dst, src, bytes); }

mspack_system ms_system = {ms_open, ms_close, ms_read, ms_write, ms_seek, ms_tell,
                           ms_message, ms_alloc, ms_free, ms_copy, nullptr};

// The decompressor of a series begun with LZStart; CopyLZFile outside a series makes its own.
msszdd_decompressor* series = nullptr;

constexpr unsigned char kSzdd[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kSzddHeader = 14;  // magic, method, missing character, u32 length

LONG expand(int src, int dst, uint32_t length) {
    msszdd_decompressor* d = series ? series : mspack_create_szdd_decompressor(&ms_system);
    if (!d) return LZERROR_GLOBALLOC;
    Stream in{src, 0};
    Stream out{dst, off_t(length)};
    LONG result;
    msszddd_header* hdr = d->open(d, reinterpret_cast<const char*>(&in));
    if (!hdr) {
        result = LZERROR_READ;
    } else {
        int err = d->extract(d, hdr, reinterpret_cast<const char*>(&out));
        d->close(d, hdr);
        if (out.over || err == MSPACK_ERR_DATAFORMAT || err == MSPACK_ERR_DECRUNCH)
            result = LZERROR_BADVALUE;
        else if (err == MSPACK_ERR_WRITE)
            result = LZERROR_WRITE;
        else if (err == MSPACK_ERR_NOMEMORY)
            result = LZERROR_GLOBALLOC;
        else if (err != MSPACK_ERR_OK || out.written != off_t(length))
            result = LZERROR_READ;
        else
            result = LONG(length);
    }
    if (d != series) mspack_destroy_szdd_decompressor(d);
    return result;
}

LONG copy_plain(int src, int dst) {
    char buf[65536];
    int64_t total = 0;
    for (;;) {
        ssize_t n = full_read(src, buf, sizeof buf);
        if (n < 0) return LZERROR_READ;
        if (n == 0) return LONG(total);
        if (!full_write(dst, buf, size_t(n))) return LZERROR_WRITE;
        total += n;
        if (total > INT32_MAX) return LZERROR_BADVALUE;  // not expressible in the result
    }
}

// The DOS error for a failed open: 2 no such file, 3 no such directory, 5 access denied.
WORD open_error(int err, const std::string& path) {
    if (err == ENOTDIR) return 3;
    if (err != ENOENT) return 5;
    std::string dir = path.substr(0, path.rfind('/') + 1);
    return dir.empty() || ::access(dir.c_str(), F_OK) == 0 ? 2 : 3;
}

}  // namespace

int16_t LZStart() {
    if (!series) series = mspack_create_szdd_decompressor(&ms_system);
    return series ? 1 : int16_t(LZERROR_GLOBALLOC);
}

void LZDone() {
    if (series) mspack_destroy_szdd_decompressor(series);
    series = nullptr;
}

// OF_READ opens for reading, OF_WRITE and OF_READWRITE an existing file, OF_CREATE makes an
// empty file or truncates one. Only regular files are opened. A name that does not exist as given is matched without regard
// to case in its directory. The record receives the full path of the file opened and, on
// failure, the DOS error (open_error, or 4 when every handle is in use).
int16_t LZOpenFile(const char* name, OFSTRUCT* of, UINT style) {
    if (of) {
        std::memset(of, 0, sizeof *of);
        of->cBytes = 136;  // the record's size on the original platform
    }
    if (!name || !*name) {
        if (of) of->nErrCode = 2;
        return -1;
    }
    int slot = 0;
    while (slot < kSlots && slot_fd[slot]) ++slot;
    std::string path = w16::match_case(name);
    std::string full = path;
    if (path[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return -1;
        full = std::string(cwd) + "/" + path;
    }
    if (of && full.size() >= sizeof of->szPathName) {
        of->nErrCode = 3;
        return -1;
    }
    // Never waiting in the open: a FIFO or a device would block the program until someone
    // else wrote to it, and is refused below with anything else that is no regular file.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    UINT access = style & 3;
    flags |= access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
    if (style & OF_CREATE) flags |= O_CREAT | O_TRUNC | (access == OF_READ ? O_WRONLY : 0);
    int fd = slot < kSlots ? ::open(path.c_str(), flags, 0666) : -1;
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (of) {
        of->fFixedDisk = 1;
        // A path longer than the field keeps whole characters.
        size_t n = w16::utf8_fit(full.data(), full.size(), sizeof of->szPathName - 1);
        std::snprintf(of->szPathName, sizeof of->szPathName, "%.*s", int(n), full.c_str());
    }
    if (fd < 0) {
        if (of) of->nErrCode = slot == kSlots ? 4 : open_error(errno, path);
        return -1;
    }
    slot_fd[slot] = fd + 1;
    return int16_t(slot + 1);
}

int16_t w16::lz_handle(int fd) {
    int slot = 0;
    while (slot < kSlots && slot_fd[slot]) ++slot;
    if (slot == kSlots) return -1;
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return -1;
    slot_fd[slot] = copy + 1;
    return int16_t(slot + 1);
}

LONG CopyLZFile(int16_t src, int16_t dst) {
    int in = fd_of(src), out = fd_of(dst);
    if (in < 0) return LZERROR_BADINHANDLE;
    if (out < 0) return LZERROR_BADOUTHANDLE;
    unsigned char header[kSzddHeader];
    if (::lseek(in, 0, SEEK_SET) < 0) return LZERROR_READ;
    ssize_t n = full_read(in, header, sizeof header);
    if (n < 0) return LZERROR_READ;
    bool szdd = size_t(n) >= sizeof kSzdd && std::memcmp(header, kSzdd, sizeof kSzdd) == 0;
    if (::lseek(in, 0, SEEK_SET) < 0) return LZERROR_READ;
    if (!szdd) return copy_plain(in, out);
    if (size_t(n) < kSzddHeader) return LZERROR_READ;
    if (header[8] != 'A') return LZERROR_UNKNOWNALG;
    w16::LeReader fields(header, sizeof header);
    fields.seek(10);
    uint32_t length = fields.u32();
    if (length > uint32_t(INT32_MAX)) return LZERROR_BADVALUE;
    return expand(in, out, length);
}

void LZClose(int16_t h) {
    int fd = fd_of(h);
    if (fd < 0) return;
    ::close(fd);
    slot_fd[h - 1] = 0;
}
