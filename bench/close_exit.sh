#!/bin/bash
# SPDX-License-Identifier: MIT
# close_exit.sh: how long a program takes to end once its last window is closed, on a real
# screen: Xvfb with openbox, the SDL backend. Each round starts the Project Manager (a
# project of 4 x 4 tiles) and the Terrain Viewer, waits until the window is mapped, closes it
# through the window manager (Alt+F4, which openbox turns into the close request) and takes
# the time to the end of the process, counted from two points: before xdotool starts sending
# the key (an upper bound: xdotool's own run, 20 to 35 ms, is in it) and after it has ended
# (a lower bound). Prints median, smallest and largest of ROUNDS runs (default 10) for each
# program and each bound.
#   bench/close_exit.sh BUILD-DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-10}
dir=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/runtime" "$dir/tmp" "$dir/proj" "$dir/config" "$dir/cache"
chmod 700 "$dir/runtime"
printf '%s/proj/\r\n' "$dir" > "$dir/project.dat"
printf '%s/kit/tools\r\n' "$build" > "$dir/romtools.dat"
printf 'Test\r\n4 4\r\ncols.qcd\r\n3090 -7\r\n' > "$dir/proj/qor.qpj"
cp "$build/kit/tools/TEMPLATE/cols.qcd" "$dir/proj/"

# Xvfb picks a free display and writes its number to the descriptor it is given.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 800x600x24 -nolisten tcp -noreset 2>/dev/null &
pids+=($!)
read -r -u "$fd" number
exec {fd}<&-
export DISPLAY=":$number"
XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" openbox --sm-disable >/dev/null 2>&1 &
pids=($! "${pids[@]}")  # openbox ends before the server
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.05; done

# One round: the program's start-up to its mapped window, then close to exit in
# microseconds on standard output, from before and from after xdotool.
round() {
    local title=$1 program=$2 pid wid t0 t1 t2
    cd "$dir"
    env -i PATH="$PATH" HOME="$dir" DISPLAY="$DISPLAY" W16_VIDEO=sdl W16_RUNTIME_DIR="$dir/runtime" \
        TMP="$dir/tmp" "$build/bin/$program" >/dev/null 2>&1 &
    pid=$!
    wid=$(xdotool search --sync --onlyvisible --name "$title" | head -1)
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
    sleep 0.3  # let it paint and settle: the close is what is measured
    t0=$(date +%s%N)
    xdotool key --clearmodifiers alt+F4
    t1=$(date +%s%N)
    wait "$pid"
    t2=$(date +%s%N)
    echo "$(( (t2 - t0) / 1000 )) $(( (t2 - t1) / 1000 ))"
}

report() {
    local label=$1; shift
    local sorted=($(printf '%s\n' "$@" | sort -n))
    local n=${#sorted[@]}
    local mid=${sorted[n / 2]}
    echo "$label, close to exit under Xvfb + openbox, $n runs: median $(( mid / 1000 )).$(( mid % 1000 / 100 )) ms," \
         "min $(( sorted[0] / 1000 )) ms, max $(( sorted[n - 1] / 1000 )) ms"
}

for target in "^QOR - |project|Project Manager" "^QOR Terrain Viewer|landeye|Terrain Viewer"; do
    IFS='|' read -r title program label <<< "$target"
    before=() after=()
    for ((i = 0; i < rounds; i++)); do
        read -r b a <<< "$(round "$title" "$program")"
        before+=("$b")
        after+=("$a")
    done
    report "$label, from before the key" "${before[@]}"
    report "$label, from after the key" "${after[@]}"
done
