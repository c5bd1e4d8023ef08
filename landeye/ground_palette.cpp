// ground_palette.cpp: the 16-entry ground palette. Entry 0 is water, entries 1 to 15 the
// height bands, lowest first. With a colour file, water is record 32 and band k record
// 44 + 4k; without one, entry k is pure green of intensity 128 + 8k.
#include "ground.h"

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
constexpr size_t kPathSize = 1024;

// Reads one white-space-free token into out (at most size - 1 characters). False at the end
// of the file and for a token too long for out, which is then not a name of ours.
bool read_token(FILE* f, char* out, size_t size) {
    int c;
    do c = std::fgetc(f);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v');
    size_t n = 0;
    bool fits = true;
    while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') {
        if (n + 1 < size) out[n++] = char(c);
        else fits = false;
        c = std::fgetc(f);
    }
    out[n] = '\0';
    return n > 0 && fits;
}

bool is_number(const char* s) {
    if (*s == '+' || *s == '-') ++s;
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// The colour file named by the project description: its fourth token, after the world
// name, the width and the height. Any other shape of file means the default "cols.qcd".
void colour_file_name(const char* project_dir, char* name, size_t size) {
    std::snprintf(name, size, "%s", "cols.qcd");
    char path[kPathSize];
    if (std::snprintf(path, sizeof path, "%s%s", project_dir, "qor.qpj") >= int(sizeof path)) return;
    FILE* f = std::fopen(path, "r");
    if (!f) return;
    char world[kNameSize], w[kNameSize], h[kNameSize], colours[kNameSize];
    if (read_token(f, world, sizeof world) && read_token(f, w, sizeof w) && is_number(w) &&
        read_token(f, h, sizeof h) && is_number(h) && read_token(f, colours, sizeof colours))
        std::snprintf(name, size, "%s", colours);
    std::fclose(f);
}

}  // namespace

void load_colours(const char* project_dir) {
    char name[kNameSize];
    colour_file_name(project_dir, name, sizeof name);
    char path[kPathSize];
    // A path too long for the buffer names no file we could open: the green ramp stands.
    if (std::snprintf(path, sizeof path, "%s%s", project_dir, name) >= int(sizeof path)) path[0] = '\0';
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
