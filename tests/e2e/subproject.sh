#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tree as a subdirectory of another CMake project (tests/subproject): it configures with
# its own files found from its own directory, and the two programs and the kit build there,
# under the outer build's qor/ directory; the built Project Manager finds that kit.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$source/tests/subproject" -B "$work/outer" "${generator[@]}" -DQOR_SOURCE="$source" \
  -DCMAKE_BUILD_TYPE=Release >"$work/log" 2>&1 || { echo "configure failed:"; cat "$work/log"; exit 1; }
cmake --build "$work/outer" --parallel 4 --target project_exe landeye_exe kit_files kit_world >"$work/log" 2>&1 ||
  { echo "build failed:"; tail -40 "$work/log"; exit 1; }
for f in qor/bin/project qor/bin/landeye qor/kit/tools/world qor/kit/tools/TEMPLATE/qor.qpj qor/bin/qor.html; do
  [ -e "$work/outer/$f" ] || { echo "not built: $f"; exit 1; }
done
mkdir -m 700 "$work/runtime" "$work/start"
printf 'click "QOR" 79 55\n' >"$work/script"
(cd "$work/start" && W16_VIDEO=headless W16_RUNTIME_DIR="$work/runtime" W16_SCRIPT="$work/script" \
   W16_TRACE="$work/trace" TMP="$work/start" "$work/outer/qor/bin/project")
grep -qF "$(printf 'WinExec\t%s/outer/qor/kit/tools/world ' "$(realpath "$work")")" "$work/trace" ||
  { echo "the built kit was not used"; cat "$work/trace"; exit 1; }
# The editor runs on after the Project Manager; the directory goes once it has announced.
for _ in $(seq 600); do
  grep -q $'^Broadcast\tQOR_LANDEYELOAD' "$work/trace" && break
  sleep 0.1
done
echo "subproject: ok"
