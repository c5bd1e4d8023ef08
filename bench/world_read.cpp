// SPDX-License-Identifier: MIT
// world_read.cpp: the world editor's reading of one tile, as the editor does it (a confined
// reader process, "sandbox") or within one unconfined process as the editor did before it had
// a reader ("direct"), each ending with the hand-over file written; world_tile.sh times both.
//   world_read sandbox|direct PROJECT-DIR X Z LONGITUDE LATITUDE HANDOVER-PATH
// On standard output: the peak resident size of this process and of its reader, in KiB.
#include "world.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 8 || (std::strcmp(argv[1], "sandbox") != 0 && std::strcmp(argv[1], "direct") != 0)) {
        std::fputs("usage: world_read sandbox|direct PROJECT-DIR X Z LONGITUDE LATITUDE HANDOVER-PATH\n", stderr);
        return 2;
    }
    const WorldArgs args{std::atoi(argv[3]), std::atoi(argv[4]), int16_t(std::atoi(argv[5])),
                         int16_t(std::atoi(argv[6]))};
    const int spacing = kDefaultSpacing, n = tile_samples(spacing);
    static int16_t heights[kMaxTileSamples * kMaxTileSamples];
    int covered = 0;
    if (std::strcmp(argv[1], "sandbox") == 0) {
        ReaderResult r = read_elevation(argv[2], args, spacing, std::chrono::seconds(10), heights);
        if (r.end != ReaderEnd::Read) std::fprintf(stderr, "%s\n", reader_failure(r, std::chrono::seconds(10)).c_str());
        covered = r.end == ReaderEnd::Read ? r.covered : -1;
    } else {
        start_elevation_library();
        TileCounts counts;
        std::string error;
        covered = elevation_tile(elevation_files(argv[2]), project_root(argv[2]), args, spacing, heights, &counts, &error);
    }
    if (covered != n * n) {
        std::fprintf(stderr, "world_read: %d of %d samples covered\n", covered, n * n);
        return 1;
    }
    if (write_handover(argv[7], heights, n) != 0) return 1;
    rusage self{}, reader{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &reader);
    std::printf("%ld %ld\n", self.ru_maxrss, reader.ru_maxrss);
    return 0;
}
