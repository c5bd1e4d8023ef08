// host_file.h: reading and rewriting the Project Manager's files on this host.
//
// The kit's files come from a platform whose file names ignore case, so a name that does not
// exist as given is looked up case-insensitively in its directory (QOR.QPJ finds qor.qpj),
// both for reading and for the file a rewrite replaces.
#pragma once

#include <cstddef>
#include <string>

// Reads at most `limit` bytes from the start of the file into `bytes` (the rest is left
// unread); false, with `bytes` untouched, when the file cannot be opened.
bool read_host_file(const char* path, size_t limit, std::string& bytes);

// Replaces the file's contents with `bytes` atomically: they are written to a temporary file
// beside it, flushed to the disk and renamed over it, so that the old file stays whole when
// anything fails. False when the file was not replaced (an empty path is refused).
bool replace_host_file(const char* path, const std::string& bytes);
