// host_file.h: reading the viewer's input files on this host.
//
// The kit's files come from a platform whose file names ignore case, so a name that does not
// exist as given is looked up case-insensitively in its directory (COLS.QCD finds cols.qcd).
#pragma once

#include <cstddef>
#include <string>

// Reads at most `limit` bytes from the start of the file into `bytes` (the rest is left
// unread); false, with `bytes` untouched, when the file cannot be opened.
bool read_host_file(const char* path, size_t limit, std::string& bytes);
