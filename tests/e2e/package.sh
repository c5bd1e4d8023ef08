#!/usr/bin/env bash
# The Debian package as CPack's DEB generator makes it from the build: the programs, the kit's
# tools, the help page, the desktop entries (starting /usr/bin's programs) and the icons, and
# dependencies that dpkg-shlibdeps found in the binaries. (Installing it needs root: the
# README says how.)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps missing (dpkg-dev)"; exit 1; }
# CPack first builds what is out of date; the suite runs on a whole build, where that is
# nothing.
(cd "$work" && cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/log" 2>&1) ||
  { echo "cpack failed:"; cat "$work/log"; exit 1; }
deb=$(ls "$work"/qor_*_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for f in usr/bin/project usr/bin/landeye usr/share/qor/qor.html \
         usr/libexec/qor/win16_sdl.so usr/libexec/qor/tools/world usr/libexec/qor/tools/shape usr/libexec/qor/tools/colours \
         usr/libexec/qor/tools/cockpit usr/libexec/qor/tools/model usr/libexec/qor/tools/TEMPLATE/index.dat \
         usr/share/applications/qor-project.desktop usr/share/applications/qor-landeye.desktop \
         usr/share/icons/hicolor/32x32/apps/qor-project.png usr/share/icons/hicolor/32x32/apps/qor-landeye.png; do
  grep -qx "\./$f" "$work/files" || { echo "not in the package: $f"; cat "$work/files"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libgdal libfreetype6 libpng16 libmspack libx11 libc6; do
  [[ $depends == *"$lib"* ]] || { echo "no dependency on $lib: $depends"; exit 1; }
done
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for p in project landeye; do
  grep -q "^Exec=.* /usr/bin/$p\$" "$work/root/usr/share/applications/qor-$p.desktop" ||
    { echo "the $p entry does not start /usr/bin/$p"; cat "$work/root/usr/share/applications/qor-$p.desktop"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/"*.desktop
fi
echo "package: ok"
