// SPDX-License-Identifier: MIT
// gdal_start.cpp: a program that only starts GDAL as the world editor does (the formats it
// reads registered) and ends; world_tile.sh measures it beside the editor.
#include "world.h"

int main() {
    start_elevation_library();
    return 0;
}
