#!/bin/bash
# world_tile.sh: the world editor as a whole process, from exec to exit, cutting one tile out
# of a full SRTM 1-arc-second file (3601 x 3601 samples, 25 MB) in the project's dem/ folder,
# ROUNDS times (default 20). Prints the median, smallest and largest wall time and the largest
# peak resident size, beside the same for a program that only starts GDAL (gdal_start) and
# for the editor writing generated terrain without any data.
#   bench/world_tile.sh BUILD-DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-20}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/tmp" "$dir/proj/dem" "$dir/empty"
chmod 700 "$dir/runtime"
# A generated tile: ridges and valleys from a few waves, 0 to about 4000 m, big-endian.
cat > "$dir/gen.cpp" <<'CPP'
#include <cmath>
#include <cstdio>
#include <vector>
int main(int, char** v) {
    const int n = 3601;
    std::vector<unsigned char> row(2 * n);
    FILE* f = std::fopen(v[1], "wb");
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            double h = 2000 + 1200 * std::sin(c * 0.004) * std::cos(r * 0.003) + 600 * std::sin((c + 2 * r) * 0.011);
            int s = int(h);
            row[2 * c] = (unsigned char)(s >> 8);
            row[2 * c + 1] = (unsigned char)(s & 0xFF);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
CPP
c++ -std=c++20 -O2 "$dir/gen.cpp" -o "$dir/gen"
"$dir/gen" "$dir/proj/dem/N46E007.hgt"

# One program ROUNDS times in directory $1 (with its project.dat); prints its figures as $2.
measure() {
    local cwd=$1 what=$2; shift 2
    local times=() peak=0
    for ((i = 0; i < rounds; i++)); do
        t0=$(date +%s%N)
        (cd "$cwd" && env -i PATH="$PATH" HOME="$dir" W16_VIDEO=headless W16_RUNTIME_DIR="$dir/runtime" \
            TMP="$dir/tmp" /usr/bin/time -f %M -o "$dir/mem" "$@" 2>/dev/null)
        t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000 )))
        kib=$(cat "$dir/mem")
        (( kib > peak )) && peak=$kib
    done
    sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    printf '%-48s median %d.%d ms, min %d ms, max %d ms; peak resident %d.%d MiB\n' "$what:" \
        $(( sorted[rounds / 2] / 1000 )) $(( sorted[rounds / 2] % 1000 / 100 )) \
        $(( sorted[0] / 1000 )) $(( sorted[rounds - 1] / 1000 )) $(( peak / 1024 )) $(( peak % 1024 * 10 / 1024 ))
}

printf '%s/proj/\r\n' "$dir" > "$dir/proj.dat"
mkdir -p "$dir/with" && cp "$dir/proj.dat" "$dir/with/project.dat"
echo "$rounds runs each:"
measure "$dir/empty" "gdal_start (GDAL started, nothing read)" "$build/bench/gdal_start"
measure "$dir/empty" "world, no data (generated terrain)" "$build/kit/tools/world" 0 0 430 2770
# 46 10 N, 7 10 E: the tile lies inside N46E007.hgt, 1670 x 2420 of its samples. One run
# first says whether the file is really read: a passed-over file would time generated terrain.
if (cd "$dir/with" && env -i PATH="$PATH" HOME="$dir" W16_VIDEO=headless W16_RUNTIME_DIR="$dir/runtime" \
        TMP="$dir/tmp" "$build/kit/tools/world" 0 0 430 2770 2>&1 >/dev/null) | grep -E "passed over|generated terrain"; then
    echo "world_tile: the .hgt was not read; no figure for it" >&2
    exit 1
fi
measure "$dir/with" "world, one tile of a 3601 x 3601 .hgt" "$build/kit/tools/world" 0 0 430 2770
