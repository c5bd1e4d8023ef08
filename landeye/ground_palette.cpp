// SPDX-License-Identifier: MIT
// ground_palette.cpp: the 16-entry ground palette. Entry 0 is water, entries 1 to 15 the
// height bands, lowest first. With a colour file, water is record 32 and band k record
// 44 + 4k; without one, entry k is pure green of intensity 128 + 8k.
#include "ground.h"
#include "landeye.h"

#include "win16_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

HPALETTE ground_palette = 0;

namespace {

constexpr int kEntries = 16;
constexpr int kWaterRecord = 32;
constexpr int kFirstBandRecord = 48;
constexpr int kBandStep = 4;
constexpr size_t kNameSize = 32;   // a name as the Project Manager stores it, 31 characters
constexpr size_t kTextLimit = 4096;  // the description is four short lines

// The colour file named by the project description: its fourth token, after the world
// name, the width and the height. Any other shape of file means the default "cols.qcd". The
// file is one of the project directory: a name that leads elsewhere ('/') is none.
void colour_file_name(const char* project_dir, char* name, size_t size) {
    std::snprintf(name, size, "%s", "cols.qcd");
    char path[kPathSize];
    std::string text;
    if (std::snprintf(path, sizeof path, "%s%s", project_dir, "qor.qpj") >= int(sizeof path) ||
        !w16::read_host_file(path, kTextLimit, text))
        return;
    w16::Scanner s(text);
    char world[kNameSize], colours[kNameSize];
    int32_t w, h;
    if (w16::scan_whole_token(s, world, sizeof world) && w16::scan_int(s, w) && w16::scan_int(s, h) &&
        w16::scan_whole_token(s, colours, sizeof colours))
        std::snprintf(name, size, "%s", std::strchr(colours, '/') ? "" : colours);
}

}  // namespace

void load_colours(const char* project_dir) {
    char name[kNameSize];
    colour_file_name(project_dir, name, sizeof name);
    char path[kPathSize];
    // No name, or a path too long for the buffer, names no file we could open: the green
    // ramp stands.
    if (!name[0] || std::snprintf(path, sizeof path, "%s%s", project_dir, name) >= int(sizeof path))
        path[0] = '\0';
    make_palette(path);
}

void make_palette(const char* path) {
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(
        std::calloc(1, sizeof(LOGPALETTE) + (kEntries - 1) * sizeof(PALETTEENTRY)));
    if (!lp) return;
    lp->palVersion = 0x300;
    lp->palNumEntries = kEntries;
    PALETTEENTRY* e = lp->palPalEntry;
    if (path[0] && read_colour_file(path) == 1) {
        for (int k = 0; k < kEntries; ++k) {
            const colour_entry& c =
                colour_table[k == 0 ? kWaterRecord : kFirstBandRecord + kBandStep * (k - 1)];
            e[k] = PALETTEENTRY{c.red, c.green, c.blue, 0};
        }
    } else {
        for (int k = 0; k < kEntries; ++k) e[k] = PALETTEENTRY{0, BYTE(128 + 8 * k), 0, 0};
    }
    ground_palette = CreatePalette(lp);
    std::free(lp);
}
