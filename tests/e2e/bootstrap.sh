#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/bootstrap configures a build directory once; the settings it is given later (as
# scripts/test gives -DQOR_WERROR=ON) hold also for a directory configured earlier without
# them (a plain one, as scripts/demo once left it).
set -euo pipefail
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cache=$work/build/CMakeCache.txt
QOR_BUILD_DIR=$work/build "$source/scripts/bootstrap"  # a plain configure
grep -qx 'QOR_WERROR:BOOL=OFF' "$cache" || { echo "a plain configure turned warnings into errors"; exit 1; }
QOR_BUILD_DIR=$work/build "$source/scripts/bootstrap" -DQOR_WERROR=ON  # as scripts/test does
grep -qx 'QOR_WERROR:BOOL=ON' "$cache" || { echo "the earlier build directory kept QOR_WERROR off"; exit 1; }
echo "bootstrap: ok"
