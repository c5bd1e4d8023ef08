// SPDX-License-Identifier: MIT
// world.cpp: the kit's world editor. Started by the Project Manager's World Editor button with
// the start tile and the world origin, it cuts that tile out of the project's elevation data
// (or, where the project has none for it, generates one), writes it to the hand-over file and
// announces it to the Terrain Viewer. It opens no window.
#include "win16.h"
#include "win16_host.h"
#include "world.h"
#include "layout.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const w16::Resources no_resources;

void report(const char* text) {
    std::fprintf(stderr, "world: %s\n", text);
    MessageBox(0, text, "QOR World Editor", MB_ICONEXCLAMATION | MB_OK);
}


// The errors of a rename refused because of what holds the target name.
bool refused_by_holder(int err) {
    return err == EPERM || err == EACCES || err == EISDIR || err == ENOTEMPTY || err == EEXIST;
}

constexpr auto kReadingLimit = std::chrono::seconds(10);  // the longest reading of the data

// The tile's heights from the elevation data of project directory dir (none when null), else
// generated, samples `spacing` metres apart. The data is read by a confined reader process,
// watched from before the project is listed. False (after telling the user) when the data
// could not be read or the reader did not hand over a tile.
bool make_tile(const WorldArgs& args, const char* dir, int spacing, int16_t* heights, TileCounts* told) {
    ReaderResult read;
    read.end = ReaderEnd::Read;
    if (dir) read = read_elevation(dir, args, spacing, kReadingLimit, heights);
    if (std::string failure = reader_failure(read, kReadingLimit); !failure.empty()) {
        report(failure.c_str());
        return false;
    }
    if (read.covered < 0) {
        char text[PATH_SIZE + 256];
        std::snprintf(text, sizeof text, "Cannot read the elevation data: %s", read.error.c_str());
        report(text);
        return false;
    }
    const TileCounts& counts = read.counts;
    const int n = tile_samples(spacing);
    if (counts.covered == 0) {
        std::fputs("world: no elevation data covers this tile; writing generated terrain\n", stderr);
        generate_tile(args.x, args.z, terrain_seed(args.latitude, args.longitude), spacing, heights);
    } else if (counts.in_voids > 0 || counts.outside > 0) {
        std::fprintf(stderr, "world: of %d samples, %d lay in voids of the data (filled from around them), "
                     "%d outside the data (sea, 0)\n", n * n, counts.in_voids, counts.outside);
    }
    *told = counts;
    return true;
}

}  // namespace

const w16::Program& w16::program() {
    static const Program world{.name = "world", .resources = &no_resources, .layout = &kit_layout};
    return world;
}

int16_t WINMAIN(HINSTANCE, HINSTANCE, const char* cmdline, int16_t) {
    WorldArgs args;
    if (!parse_world_args(cmdline, &args)) {
        std::fputs(kWorldUsage, stderr);
        return 2;
    }

    // A project directory too long to name has neither settings nor data here.
    char dir[PATH_SIZE];
    const bool have_project = project_directory(dir, sizeof dir);
    int spacing = kDefaultSpacing;
    std::string error;
    if (have_project && !read_spacing(dir, &spacing, &error)) {
        report(("The world settings cannot be used: " + error).c_str());
        return 1;
    }
    static int16_t heights[kMaxTileSamples * kMaxTileSamples];
    TileCounts counts;
    if (!make_tile(args, have_project ? dir : nullptr, spacing, heights, &counts)) return 1;

    char path[PATH_SIZE];
    if (!handover_path(path, sizeof path)) {
        report("The path of the terrain hand-over file is too long.");
        return 1;
    }
    if (int err = write_handover(path, heights, tile_samples(spacing))) {
        char text[2 * PATH_SIZE + 256];
        char owner[256];
        // In a shared directory such as /tmp another user can take the name first; say whose
        // it is, so that the user can have it removed or choose a directory of their own.
        if (refused_by_holder(err) && held_by_other_user(path, owner, sizeof owner))
            std::snprintf(text, sizeof text,
                          "The terrain hand-over file %s belongs to %s and cannot be replaced. "
                          "Have it removed, or set TMP to a directory of your own.",
                          path, owner);
        else
            std::snprintf(text, sizeof text, "Cannot write the terrain to %s: %s", path, std::strerror(err));
        report(text);
        return 1;
    }

    UINT load = RegisterWindowMessage("QOR_LANDEYELOAD");
    if (load) PostMessage(HWND_BROADCAST, load, 0, 0);

    // The new terrain is on its way; then the user learns why part of it is sea, once for the
    // project and these files.
    if (counts.covered > 0 && counts.outside > 0 && !counts.missing.empty() &&
        !hint_shown_before(project_root(dir), counts.missing)) {
        const int n = tile_samples(spacing);
        MessageBox(0, missing_data_hint(counts, n * n).c_str(), "QOR World Editor", MB_ICONINFORMATION | MB_OK);
    }
    return 0;
}
