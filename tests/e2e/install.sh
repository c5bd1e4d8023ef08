#!/usr/bin/env bash
# cmake --install into a fresh prefix: the programs, the kit's tools directory, the help page,
# a desktop entry and an icon for each program; the installed Project Manager finds its help
# and, without romtools.dat, the installed tools.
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
         share/icons/hicolor/32x32/apps/qor-project.png share/icons/hicolor/32x32/apps/qor-landeye.png; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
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
echo "install: ok"
