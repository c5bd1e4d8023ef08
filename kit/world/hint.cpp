// SPDX-License-Identifier: MIT
// hint.cpp: the hint a user sees when part of the tile is sea for want of elevation data: how
// much, and which SRTM tiles would cover it. It is shown once per project and set of names;
// what was shown is remembered, by the editor and never by its reader, in "world-hints" of
// $XDG_STATE_HOME/qor (~/.local/state/qor without it): a line a hint, the project's resolved
// directory and the names, a tab between them.
#include "world.h"

#include "win16.h"
#include "win16_host.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNamesShown = 8;             // SRTM tiles named in the box at most
constexpr size_t kHintsBytes = 64 * 1024;  // the memory of hints kept at most; the oldest go

// The folder that holds what the editor remembers, made when missing; empty when there is
// none that is the user's.
std::string state_folder() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (home && home[0] == '/') {
        base = std::string(home) + "/.local";
        mkdir(base.c_str(), 0700);
        base += "/state";
    } else {
        return "";
    }
    mkdir(base.c_str(), 0700);
    std::string folder = base + "/qor";
    mkdir(folder.c_str(), 0700);
    // Written only where no one else may put or change a file.
    int fd = w16::open_users(folder, O_RDONLY | O_DIRECTORY, nullptr);
    if (fd < 0) return "";
    close(fd);
    return folder;
}

// The line that stands for a hint: tabs and line ends in a name would end it early.
std::string hint_line(const std::string& root, const std::vector<std::string>& names) {
    std::string line;
    for (char c : root) line += c == '\t' || c == '\n' || c == '%' ? (c == '%' ? "%25" : c == '\t' ? "%09" : "%0A") : std::string(1, c);
    line += '\t';
    for (size_t k = 0; k < names.size(); ++k) line += (k ? " " : "") + names[k];
    return line + "\n";
}

}  // namespace

std::string missing_data_hint(const TileCounts& counts, int samples) {
    std::string names;
    const int n = int(counts.missing.size()), shown = std::min(n, kNamesShown);
    for (int k = 0; k < shown; ++k) {
        if (k > 0) names += k == n - 1 ? " and " : ", ";
        names += counts.missing[size_t(k)] + ".hgt";
    }
    if (n > shown) names += " and " + std::to_string(n - shown) + " more";
    const int percent = samples > 0 ? int((100LL * counts.outside + samples / 2) / samples) : 0;
    return "Of the " + std::to_string(samples) + " samples of this tile, " + std::to_string(counts.outside) + " (" +
           std::to_string(percent) + " %) are sea for want of elevation data. " +
           (n == 1 ? "This file would cover them: " : "These files would cover them: ") + names +
           ". Put them into the project's dem folder (zipped or not) and press World Editor again.";
}

bool hint_shown_before(const std::string& root, const std::vector<std::string>& names) {
    const std::string folder = state_folder();
    if (folder.empty()) return false;
    const std::string path = folder + "/world-hints", line = hint_line(root, names);
    std::string kept, why;
    w16::read_placed_file(path.c_str(), kHintsBytes + 1, kept, &why);
    if (("\n" + kept).find("\n" + line) != std::string::npos) return true;
    kept += line;
    if (kept.size() > kHintsBytes) {
        size_t from = kept.find('\n', kept.size() - kHintsBytes);
        kept = from == std::string::npos ? line : kept.substr(from + 1);
    }
    w16::replace_file(path.c_str(), kept.data(), kept.size(), 0600, false);
    return false;
}
