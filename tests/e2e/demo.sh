#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/demo without a display, twice in one workspace: the first run makes the demo project
# and takes the shots; the second keeps the project and everything a user made there (another
# project, files in the start directory, a changed colour file) and takes the shots again.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
demo() {
  env -u DISPLAY -u WAYLAND_DISPLAY QOR_BUILD_DIR="$build" QOR_DEMO_BUILT=1 QOR_DEMO_DIR="$work/demo" \
    "$source/scripts/demo" >"$work/out" 2>&1 || { echo "demo failed:"; cat "$work/out"; exit 1; }
}
shots=(project.png landeye.png landeye-turned.png)

demo
for f in "${shots[@]}" worlds/Alps/qor.qpj worlds/Alps/dem/alps.asc start/romtools.dat; do
  [ -s "$work/demo/$f" ] || { echo "missing after the first run: $f"; cat "$work/out"; exit 1; }
done
grep -q "Project Manager shot: $work/demo/project.png" "$work/out" || { echo "no shot named"; cat "$work/out"; exit 1; }

# What a user makes in the workspace.
mkdir "$work/demo/worlds/Mine"
printf 'Mine\r\n2 2\r\ncols.qcd\r\n0 0\r\n' >"$work/demo/worlds/Mine/qor.qpj"
printf 'my notes\n' >"$work/demo/start/notes.txt"
printf '# mine\r\n' >>"$work/demo/worlds/Alps/cols.qcd"
cp "$work/demo/worlds/Alps/cols.qcd" "$work/cols.qcd"
for f in "${shots[@]}"; do rm "$work/demo/$f"; done

demo
for f in "${shots[@]}"; do
  [ -s "$work/demo/$f" ] || { echo "missing after the second run: $f"; cat "$work/out"; exit 1; }
done
[ "$(cat "$work/demo/start/notes.txt")" = "my notes" ] || { echo "the user's notes are gone"; exit 1; }
[ -f "$work/demo/worlds/Mine/qor.qpj" ] || { echo "the user's project is gone"; exit 1; }
cmp -s "$work/cols.qcd" "$work/demo/worlds/Alps/cols.qcd" || { echo "the demo project was made again"; exit 1; }
echo "demo: ok"
