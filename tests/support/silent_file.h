// SPDX-License-Identifier: MIT
// silent_file.h: a regular file whose reads never return, as a file on a network share whose
// server has gone away: a one-file FUSE file system, served by a thread of the test, mounted
// over a file. It answers what stat() and open() ask and never a read: a read ends only when
// a signal interrupts the reader (its process ending, say). Needs root (mount).
#pragma once

#include <string>
#include <thread>

namespace qt {

class SilentFile {
public:
    // Mounts it over `path` (made when missing), `size` bytes long by stat(). ok() says whether
    // that worked; why() says why not.
    SilentFile(const std::string& path, long size);
    ~SilentFile();  // unmounts: a reader still waiting is told the file went away
    SilentFile(const SilentFile&) = delete;
    SilentFile& operator=(const SilentFile&) = delete;

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    void serve();
    std::string path_, why_;
    long size_;
    int fd_ = -1, stop_[2] = {-1, -1};
    bool mounted_ = false;
    std::thread server_;
};

}  // namespace qt
