// world.cpp: the kit's world editor stand-in. Started by the Project Manager's World Editor
// button with the start tile and the world origin, it writes that tile of generated terrain
// to the hand-over file and announces it to the Terrain Viewer. It opens no window.
#include "win16.h"
#include "world.h"

#include <cstdio>
#include <cstring>

namespace {

const w16::Resources no_resources;

void report(const char* text) {
    std::fprintf(stderr, "world: %s\n", text);
    MessageBox(0, text, "QOR World Editor", MB_ICONEXCLAMATION | MB_OK);
}

}  // namespace

const w16::Program& w16::program() {
    static const Program world{"world", &no_resources, {}};
    return world;
}

int16_t WINMAIN(HINSTANCE, HINSTANCE, const char* cmdline, int16_t) {
    WorldArgs args;
    if (!parse_world_args(cmdline, &args)) {
        std::fputs(WORLD_USAGE, stderr);
        return 2;
    }

    static int16_t heights[TILE_SAMPLES * TILE_SAMPLES];
    generate_tile(args.x, args.z, terrain_seed(args.latitude, args.longitude), heights);

    char path[PATH_SIZE];
    if (!handover_path(path, sizeof path)) {
        report("The path of the terrain hand-over file is too long.");
        return 1;
    }
    if (int err = write_handover(path, heights, TILE_SAMPLES)) {
        char text[PATH_SIZE + 128];
        std::snprintf(text, sizeof text, "Cannot write the terrain to %s: %s", path, std::strerror(err));
        report(text);
        return 1;
    }

    UINT load = RegisterWindowMessage("QOR_LANDEYELOAD");
    if (load) PostMessage(HWND_BROADCAST, load, 0, 0);
    return 0;
}
