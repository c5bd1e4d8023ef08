#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a fresh prefix: the programs, the kit's tools directory, the help page,
# the manual pages, the AppStream metadata, a desktop entry and icons for each program; the
# installed Project Manager finds its help and, without romtools.dat, the installed tools.
# Each prefix keeps the manifest of its own install, by which the README's command removes
# that install and nothing else.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/project bin/landeye share/qor/qor.html \
         libexec/qor/tools/world libexec/qor/tools/shape libexec/qor/tools/colours \
         libexec/qor/tools/cockpit libexec/qor/tools/model \
         libexec/qor/tools/TEMPLATE/index.dat libexec/qor/tools/TEMPLATE/qor.qpj \
         libexec/qor/tools/TEMPLATE/cols.qcd libexec/qor/tools/TEMPLATE/readme.txt \
         share/applications/qor-project.desktop share/applications/qor-landeye.desktop \
         share/man/man1/project.1.gz share/man/man1/landeye.1.gz share/metainfo/org.qorkit.qor.metainfo.xml \
         share/doc/qor/copyright share/qor/install_manifest.txt \
         share/icons/hicolor/scalable/apps/qor-project.svg share/icons/hicolor/scalable/apps/qor-landeye.svg; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
for size in 32 48 64 128 256; do
  for p in project landeye; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/qor-$p.png
    # The PNG header: width, height, 8 bits, colour type 6 (with an alpha channel).
    [ "$(od -An -tx1 -j16 -N10 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x0806' "$size" "$size")" ] ||
      { echo "not a $size x $size icon with transparency: $icon"; od -An -tx1 -j16 -N10 "$icon"; exit 1; }
  done
done
[ -x "$prefix/bin/project" ] && [ -x "$prefix/libexec/qor/tools/world" ] || { echo "not executable"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix"/share/applications/*.desktop
fi
# Help from the installed Project Manager, started in a directory without qor.html.
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
mkdir -m 700 "$work/runtime"
# Without romtools.dat there the World Editor button starts the installed kit's editor.
mkdir "$work/tmp"
printf 'menu "QOR" "Help"\nclick "QOR" 79 55\n' >"$work/script"
(cd "$work" && W16_VIDEO=headless W16_RUNTIME_DIR="$work/runtime" W16_SCRIPT="$work/script" \
   W16_TRACE="$work/trace" TMP="$work/tmp" "$prefix/bin/project")
# The editor runs on after the Project Manager has ended; the directory goes only once it
# has announced its terrain (its last step, traced into the same file).
for _ in $(seq 600); do
  grep -q $'^Broadcast\tQOR_LANDEYELOAD' "$work/trace" && break
  sleep 0.1
done
grep -q $'^Broadcast\tQOR_LANDEYELOAD' "$work/trace" || { echo "the editor announced nothing"; cat "$work/trace"; exit 1; }
grep -q $'WinHelp\tQOR.HLP\t3' "$work/trace" || { echo "no help request traced"; exit 1; }
if grep -q "Cannot find QOR.HLP" "$work/trace"; then echo "installed help not found"; exit 1; fi
grep -qF "$(printf 'WinExec\t%s/libexec/qor/tools/world 0 0 0 0\t5' "$(realpath "$prefix")")" "$work/trace" ||
  { echo "the installed tools were not used"; cat "$work/trace"; exit 1; }
if grep -q "^MessageBox" "$work/trace"; then echo "unexpected message"; cat "$work/trace"; exit 1; fi

# A second prefix: each keeps its own manifest, and removing one install (README.md's
# command) takes all of its files and leaves the other whole.
other=$(mktemp -d)
trap 'rm -rf "$prefix" "$work" "$other"' EXIT
cmake --install "$build" --prefix "$other" >/dev/null
for p in "$prefix" "$other"; do
  (cd "$p" && find . ! -type d | sed 's|^\.|'"$p"'|' | sort) >"$work/files"
  sort "$p/share/qor/install_manifest.txt" >"$work/listed"
  diff "$work/files" "$work/listed" || { echo "the manifest of $p is not its install"; exit 1; }
done
xargs -d '\n' rm -f -- <"$prefix/share/qor/install_manifest.txt"
[ -z "$(find "$prefix" ! -type d)" ] || { echo "left after removing:"; find "$prefix" ! -type d; exit 1; }
[ -x "$other/bin/project" ] && [ -f "$other/share/qor/install_manifest.txt" ] || { echo "the other install went too"; exit 1; }
echo "install: ok"
