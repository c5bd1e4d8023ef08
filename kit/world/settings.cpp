// SPDX-License-Identifier: MIT
// settings.cpp: the project's world.ini, the world editor's own settings. One key so far:
// "spacing", the metres between neighbouring samples of a tile; finer spacing gives more
// detail and smaller cells in the viewer.
#include "world.h"

#include "win16.h"
#include "win16_host.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kSettingsBytes = 64 * 1024;

const char kAllowed[] =
    "allowed: \"spacing = S\", S whole metres dividing 50000 and at least 400, so that a tile has at "
    "most 126 x 126 samples (400, 500, 625, 1000, 1250, 2000, 2500, 5000 and more); '#' starts a comment";

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\f\v";
    size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

}  // namespace

bool read_spacing(const char* project_dir, int* spacing, std::string* error) {
    *spacing = kDefaultSpacing;
    std::string path = project_dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += "world.ini";
    std::string text;
    // Read as the programs read files: a FIFO or a device there counts as no file. A file
    // larger than any settings file is refused whole rather than cut.
    if (!w16::read_host_file(path.c_str(), kSettingsBytes + 1, text)) return true;
    if (text.size() > kSettingsBytes) {
        *error = path + ", is larger than 64 KiB (settings take a few lines); " + kAllowed + ".";
        return false;
    }
    size_t start = 0;
    for (int line = 1; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        start = end + 1;
        l = trimmed(l.substr(0, l.find('#')));
        if (l.empty()) continue;
        size_t eq = l.find('=');
        std::string key = eq == std::string::npos ? "" : trimmed(l.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : trimmed(l.substr(eq + 1));
        char* stop = nullptr;
        long v = value.empty() ? 0 : std::strtol(value.c_str(), &stop, 10);
        const char* what = nullptr;
        if (eq == std::string::npos || key.empty()) what = "is not \"key = value\"";
        else if (key != "spacing") what = "has an unknown key";
        else if (!stop || *stop || value[0] == '+' || value[0] == '-' || !is_tile_spacing(v))
            what = "has a spacing a tile cannot have";
        if (what) {
            *error = path + ", line " + std::to_string(line) + " (\"" + l + "\"), " + what + "; " + kAllowed + ".";
            return false;
        }
        *spacing = int(v);
    }
    return true;
}
