#!/bin/bash
# SPDX-License-Identifier: MIT
# sdl_present.sh: runs sdl_present (one present through the SDL backend) on a private Xvfb
# with a 24-bit screen large enough for its 1920 x 1080 window, no window manager (the
# present is the program's and the server's work, not a manager's).
#   bench/sdl_present.sh BUILD-DIR [BENCHMARK-OPTIONS...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
pid=
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; true' EXIT
# Xvfb picks a free display and writes its number to the descriptor it is given.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 2048x1200x24 -nolisten tcp -noreset 2>/dev/null &
pid=$!
read -r -u "$fd" number
exec {fd}<&-
DISPLAY=":$number" "$build/bench/sdl_present" "$@"
