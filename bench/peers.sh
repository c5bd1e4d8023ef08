#!/bin/bash
# SPDX-License-Identifier: MIT
# peers.sh: the viewer beside the peer programs, by the clock, both pinned to one core and
# run in alternation (A B A B ...) in this one call, so that a machine's changing load falls on
# both alike. Prints each side's median and spread and the ratio of the medians.
#   redraw:  BM_Redraw/181/332/274 (landeye_bench, a full redraw of 32 400 cells) against
#            cairo_quads drawing the same number of projected cells of the peers' 181 terrain
#            (make_polys.py at 332x274), in-process, ms per drawing; ROUNDS alternations.
#   process: the viewer started headless on the peers' 181 terrain, one shot to a PNG, exit,
#            against gnuplot -c terrain.gp on the same terrain; wall time from exec to reap;
#            PROCESS_ROUNDS alternations.
#   bench/peers.sh BUILD-DIR PEERS-DIR [ROUNDS [PROCESS_ROUNDS [CORE]]]
# Defaults: 7 and 11 rounds, core 2. Needs the peers' Debian packages (gnuplot-nox,
# libcairo2-dev, pkg-config, gcc; see the peers' README) and Debian's /usr/bin/python3.
set -euo pipefail
build=$(cd "$1" && pwd)
peers=$(cd "$2" && pwd)
rounds=${3:-7}
process_rounds=${4:-11}
core=${5:-2}
py=/usr/bin/python3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/tmp" "$dir/proj" "$dir/bench"
chmod 700 "$dir/runtime"
pin=(taskset -c "$core")

cc -O2 -o "$dir/cairo_quads" "$peers/cairo_quads.c" $(pkg-config --cflags --libs cairo)
$py "$peers/gen_terrain.py" 181 --out "$dir" > /dev/null
$py "$peers/make_polys.py" "$dir/terrain_181.tmp" --size 332x274 -o "$dir/polys.bin" > /dev/null

# median SPREAD: "median (smallest-largest)" of the numbers on standard input, 3 decimals.
stats() { sort -g | awk '{v[NR] = $1} END {printf "%.3f (%.3f-%.3f)", v[int((NR + 1) / 2)], v[1], v[NR]}'; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); core $core"
viewer_ms=() cairo_ms=()
for ((i = 0; i < rounds; i++)); do
    # Google Benchmark's real time per iteration, in ms (the benchmark's unit is microseconds).
    us=$(TMPDIR="$dir/bench" "${pin[@]}" "$build/bench/landeye_bench" --benchmark_filter='^BM_Redraw/181/332/274$' \
        --benchmark_min_time=1 --benchmark_format=csv 2> /dev/null | awk -F, '/BM_Redraw/ {print $4}')
    viewer_ms+=($(awk -v u="$us" 'BEGIN {printf "%.4f", u / 1000}'))
    cairo_ms+=($("${pin[@]}" "$dir/cairo_quads" "$dir/polys.bin" 332 274 -r 20 | sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p'))
done
v=$(printf '%s\n' "${viewer_ms[@]}" | median)
c=$(printf '%s\n' "${cairo_ms[@]}" | median)
echo "redraw 181 at 332x274, $rounds alternations, ms per drawing: viewer $(printf '%s\n' "${viewer_ms[@]}" | stats)," \
     "cairo $(printf '%s\n' "${cairo_ms[@]}" | stats); cairo / viewer = $(awk -v c="$c" -v v="$v" 'BEGIN {printf "%.1f", c / v}') (target 20)"

# The viewer reads the hand-over file in $TMP; the peers' .tmp is one, with the header SIZE=181.
cp "$dir/terrain_181.tmp" "$dir/tmp/~LANDEYE.TMP"
printf '%s/proj/\r\n' "$dir" > "$dir/project.dat"
printf 'shot %s/shot.png\n' "$dir" > "$dir/script"
wall_ms() {  # wall_ms COMMAND...: runs it in $dir, prints its wall time in ms
    local t0 t1
    t0=$(date +%s%N)
    (cd "$dir" && "$@" > /dev/null 2>&1)
    t1=$(date +%s%N)
    awk -v d=$((t1 - t0)) 'BEGIN {printf "%.2f", d / 1e6}'
}
viewer_s=() gnuplot_s=()
for ((i = 0; i < process_rounds + 1; i++)); do  # the first round warms the page cache, not counted
    a=$(wall_ms env -i PATH="$PATH" HOME="$dir" W16_VIDEO=headless W16_RUNTIME_DIR="$dir/runtime" \
        W16_SCRIPT="$dir/script" TMP="$dir/tmp" "${pin[@]}" "$build/bin/landeye")
    b=$(wall_ms "${pin[@]}" gnuplot -c "$peers/terrain.gp" "$dir/terrain_181.dat" 332 274 "$dir/gnuplot.png")
    ((i == 0)) && continue
    viewer_s+=("$a")
    gnuplot_s+=("$b")
done
[[ -s "$dir/shot.png" ]] || { echo "peers.sh: the viewer made no shot" >&2; exit 1; }
v=$(printf '%s\n' "${viewer_s[@]}" | median)
g=$(printf '%s\n' "${gnuplot_s[@]}" | median)
echo "whole process, one picture of 181, $process_rounds alternations, ms: viewer $(printf '%s\n' "${viewer_s[@]}" | stats)," \
     "gnuplot $(printf '%s\n' "${gnuplot_s[@]}" | stats); gnuplot / viewer = $(awk -v g="$g" -v v="$v" 'BEGIN {printf "%.1f", g / v}') (target 10)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
