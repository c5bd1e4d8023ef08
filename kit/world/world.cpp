// world.cpp: the kit's world editor. Started by the Project Manager's World Editor button with
// the start tile and the world origin, it cuts that tile out of the project's elevation data
// (or, where the project has none for it, generates one), writes it to the hand-over file and
// announces it to the Terrain Viewer. It opens no window.
#include "win16.h"
#include "world.h"

#include <cerrno>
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

// The tile's heights from the project's elevation data, else generated. False (after telling
// the user) when the data could not be read.
bool make_tile(const WorldArgs& args, int16_t* heights) {
    char dir[PATH_SIZE];
    std::vector<std::string> files;
    if (project_directory(dir, sizeof dir)) files = elevation_files(dir);
    int covered = 0;
    if (!files.empty()) {
        start_elevation_library();
        std::string error;
        covered = elevation_tile(files, args, heights, &error);
        if (covered < 0) {
            char text[PATH_SIZE + 256];
            std::snprintf(text, sizeof text, "Cannot read the elevation data: %s", error.c_str());
            report(text);
            return false;
        }
    }
    if (covered == 0) {
        std::fputs("world: no elevation data covers this tile; writing generated terrain\n", stderr);
        generate_tile(args.x, args.z, terrain_seed(args.latitude, args.longitude), heights);
    } else if (covered < kTileSampleCount) {
        std::fprintf(stderr, "world: %d of %d samples lie outside the elevation data and are sea (0)\n",
                     kTileSampleCount - covered, kTileSampleCount);
    }
    return true;
}

}  // namespace

const w16::Program& w16::program() {
    static const Program world{"world", &no_resources, {}};
    return world;
}

int16_t WINMAIN(HINSTANCE, HINSTANCE, const char* cmdline, int16_t) {
    WorldArgs args;
    if (!parse_world_args(cmdline, &args)) {
        std::fputs(kWorldUsage, stderr);
        return 2;
    }

    static int16_t heights[kTileSampleCount];
    if (!make_tile(args, heights)) return 1;

    char path[PATH_SIZE];
    if (!handover_path(path, sizeof path)) {
        report("The path of the terrain hand-over file is too long.");
        return 1;
    }
    if (int err = write_handover(path, heights, kTileSamples)) {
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
    return 0;
}
