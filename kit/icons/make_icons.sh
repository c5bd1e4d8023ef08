#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the two programs' scalable icons (qor-*.svg beside this script) at the fixed sizes
# of the desktop's icon theme, SIZE/qor-*.png, with their transparency. Needs rsvg-convert
# (apt-get install librsvg2-bin); the build takes the files as they are kept here.
set -euo pipefail
cd "$(dirname "$0")"
for size in 32 48 64 128 256; do
  mkdir -p "$size"
  for svg in qor-*.svg; do
    rsvg-convert -w "$size" -h "$size" -f png -o "$size/${svg%.svg}.png" "$svg"
  done
done
