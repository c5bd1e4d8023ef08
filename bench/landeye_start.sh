#!/bin/bash
# SPDX-License-Identifier: MIT
# landeye_start.sh: the viewer as a whole process, from exec to exit: started headless on a
# 181 x 181 terrain with a script that takes one shot and ends, ROUNDS times (default 20).
# Prints the median, smallest and largest wall time and the largest peak resident size.
#   bench/landeye_start.sh BUILD-DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-20}
bench_dir=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/tmp" "$dir/proj"
chmod 700 "$dir/runtime"
printf '%s/proj/\r\n' "$dir" > "$dir/project.dat"
printf 'shot %s/shot.png\n' "$dir" > "$dir/script"
# The benchmarks' landscape, written by a throw-away program built from tests/support/landscape.h.
printf '#include "landscape.h"\nint main(int, char** v) { return qt::write_landscape(v[1], 181) ? 0 : 1; }\n' > "$dir/gen.cpp"
c++ -std=c++20 -O2 -I"$bench_dir/../tests/support" "$dir/gen.cpp" -o "$dir/gen"
"$dir/gen" "$dir/tmp/~LANDEYE.TMP"
times=()
peak=0
cd "$dir"
for ((i = 0; i < rounds; i++)); do
    t0=$(date +%s%N)
    env -i PATH="$PATH" HOME="$dir" W16_VIDEO=headless W16_RUNTIME_DIR="$dir/runtime" \
        W16_SCRIPT="$dir/script" TMP="$dir/tmp" /usr/bin/time -f %M -o "$dir/mem" "$build/bin/landeye"
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
    kib=$(cat "$dir/mem")
    (( kib > peak )) && peak=$kib
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "landeye headless, one shot of 181 x 181, $rounds runs: median $(( sorted[rounds / 2] / 1000 )).$(( sorted[rounds / 2] % 1000 / 100 )) ms," \
     "min $(( sorted[0] / 1000 )) ms, max $(( sorted[rounds - 1] / 1000 )) ms; peak resident $(( peak / 1024 )) MiB"
