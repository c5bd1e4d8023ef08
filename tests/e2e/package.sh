#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as scripts/package makes it, built twice from copies of the source in
# different directories, under different umasks, with a test identity as its maintainer:
# the two packages are the same byte for byte. The package holds the programs, the kit's
# tools, the help page, the manual pages, the desktop entries (starting /usr/bin's programs),
# the icons and the AppStream metadata, depends on what dpkg-shlibdeps found and on the font,
# and no file of it holds a path of the build. Where the tools are present: lintian finds
# no error and no warning, hardening-check passes on every ELF file, appstreamcli and
# desktop-file-validate find nothing to say. Without a maintainer scripts/package refuses.
# (Installing the package needs root: the README says how.)
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps missing (dpkg-dev)"; exit 1; }

# The source as it stands (committed or not), without its build directories.
copy() {
  mkdir -p "$1"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard | (cd "$source" && tar --null -T - -cf -) |
      tar -xf - -C "$1"
  else
    (cd "$source" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$1"
  fi
}

# No maintainer: refused before anything is built, saying how to give one.
copy "$work/bare"
status=0
(cd "$work/bare" && env -u DEBFULLNAME -u DEBEMAIL HOME="$work/nohome" GIT_CONFIG_NOSYSTEM=1 \
   GIT_CONFIG_GLOBAL=/dev/null SOURCE_DATE_EPOCH=0 scripts/package "$work/bare-build") >"$work/out" 2>&1 ||
  status=$?
[ "$status" != 0 ] || { echo "a package was made without a maintainer"; cat "$work/out"; exit 1; }
grep -q "set DEBFULLNAME and DEBEMAIL" "$work/out" || { echo "the refusal does not say how:"; cat "$work/out"; exit 1; }
[ ! -e "$work/bare-build/build.ninja" ] || { echo "built without a maintainer"; exit 1; }
rm -rf "$work/bare" "$work/bare-build"

export DEBFULLNAME="QOR Package Test" DEBEMAIL=package-test@qor.example.org
export QOR_HOMEPAGE=https://qor.example.org
# The first copy is a repository of its own whose last commit is the time stamp; the second
# is given it as SOURCE_DATE_EPOCH.
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 1767225600)
copy "$work/one/src"
(cd "$work/one/src" && git init -q && git add -A &&
   GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@qor.example.org GIT_COMMITTER_NAME=test \
   GIT_COMMITTER_EMAIL=test@qor.example.org GIT_AUTHOR_DATE="@$epoch" GIT_COMMITTER_DATE="@$epoch" \
   git commit -qm "the source as tested")
copy "$work/two/a/longer/path/qor"
# The two builds run side by side.
(cd "$work/one/src" && umask 002 && env -u SOURCE_DATE_EPOCH scripts/package) >"$work/log1" 2>&1 &
one=$!
(cd "$work/two" && umask 077 && SOURCE_DATE_EPOCH=$epoch a/longer/path/qor/scripts/package "$work/two/out") \
  >"$work/log2" 2>&1 &
two=$!
wait "$one" || { echo "the first build failed:"; tail -40 "$work/log1"; exit 1; }
wait "$two" || { echo "the second build failed:"; tail -40 "$work/log2"; exit 1; }
if grep -i "warning:" "$work/log1"; then echo "the build has warnings"; exit 1; fi
deb=$(ls "$work"/one/src/build-deb/qor_*_*.deb)
deb2=$(ls "$work"/two/out/qor_*_*.deb)
sha256sum "$deb" "$deb2"
cmp "$deb" "$deb2" || { echo "two builds of the same source differ"; exit 1; }

# ---- what the package holds ---------------------------------------------------------------
dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" >"$work/files"
for f in usr/bin/project usr/bin/landeye usr/share/qor/qor.html \
         usr/libexec/qor/win16_sdl.so usr/libexec/qor/tools/world usr/libexec/qor/tools/shape usr/libexec/qor/tools/colours \
         usr/libexec/qor/tools/cockpit usr/libexec/qor/tools/model usr/libexec/qor/tools/TEMPLATE/index.dat \
         usr/share/applications/qor-project.desktop usr/share/applications/qor-landeye.desktop \
         usr/share/man/man1/project.1.gz usr/share/man/man1/landeye.1.gz \
         usr/share/doc/qor/copyright usr/share/doc/qor/changelog.gz usr/share/metainfo/org.qorkit.qor.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/qor-project.svg usr/share/icons/hicolor/256x256/apps/qor-landeye.png; do
  grep -qx "\./$f" "$work/files" || { echo "not in the package: $f"; cat "$work/files"; exit 1; }
done
if grep -q "install_manifest" "$work/files"; then echo "the package holds an install manifest"; exit 1; fi
# Modes as Debian has them, whatever the umasks above.
if awk '$1 !~ /^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--)$/ || $2 != "root/root"' "$work/listing" | grep .; then
  echo "modes or owners other than Debian's"; exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libgdal libfreetype6 libpng16 libmspack libx11 libc6 fonts-dejavu-core; do
  [[ $depends == *"$lib"* ]] || { echo "no dependency on $lib: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || { echo "section: $(dpkg-deb -f "$deb" Section)"; exit 1; }
[ "$(dpkg-deb -f "$deb" Maintainer)" = "QOR Package Test <package-test@qor.example.org>" ] ||
  { echo "maintainer: $(dpkg-deb -f "$deb" Maintainer)"; exit 1; }
[ "$(dpkg-deb -f "$deb" Homepage)" = "$QOR_HOMEPAGE" ] || { echo "homepage: $(dpkg-deb -f "$deb" Homepage)"; exit 1; }
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for p in project landeye; do
  grep -q "^Exec=/usr/bin/$p --desktop\$" "$work/root/usr/share/applications/qor-$p.desktop" ||
    { echo "the $p entry does not start /usr/bin/$p"; cat "$work/root/usr/share/applications/qor-$p.desktop"; exit 1; }
done
zcat "$work/root/usr/share/doc/qor/changelog.gz" | head -1 | grep -q "^qor ($(dpkg-deb -f "$deb" Version)) " ||
  { echo "the changelog is not of this version"; zcat "$work/root/usr/share/doc/qor/changelog.gz"; exit 1; }
grep -q "<image>$QOR_HOMEPAGE/docs/project.png</image>" "$work/root/usr/share/metainfo/org.qorkit.qor.metainfo.xml" ||
  { echo "no screenshot in the metadata"; exit 1; }
# Nothing of where it was built: neither source nor build directory.
if grep -rlF -e "$work/one" -e "$work/two" "$work/root"; then echo "paths of the build in the package"; exit 1; fi
find "$work/root" -type f -exec sh -c 'head -c 4 "$1" | grep -q "^.ELF" && echo "$1"' _ {} \; >"$work/elves"
[ "$(wc -l <"$work/elves")" = 8 ] || { echo "ELF files:"; cat "$work/elves"; exit 1; }
while read -r elf; do
  if readelf -S "$elf" | grep -qE " \.(symtab|debug_info) "; then echo "not stripped: $elf"; exit 1; fi
done <"$work/elves"

# ---- the tools of the distributions, where present ------------------------------------------
if command -v lintian >/dev/null; then
  # Informational tags are fine; an error or a warning fails.
  status=0
  lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
  grep -v "^running with root privileges" "$work/lintian" || true
  [ "$status" = 0 ] || { echo "lintian found errors or warnings"; exit 1; }
else
  echo "lintian missing: not checked"
fi
if command -v hardening-check >/dev/null; then
  # Control-flow protection shows in a program only where the C library's start files carry
  # it; where they do not, no program of this system can have it and it is not asked for.
  echo 'int main(void) { return 0; }' >"$work/cet.c"
  cfi=(--nocfprotection)
  if cc -fcf-protection -o "$work/cet" "$work/cet.c" 2>/dev/null && readelf -n "$work/cet" | grep -q "IBT, SHSTK"; then
    cfi=()
  fi
  while read -r elf; do
    hardening-check "${cfi[@]}" "$elf" >"$work/hc" || { echo "hardening-check:"; cat "$work/hc"; exit 1; }
  done <"$work/elves"
else
  echo "hardening-check missing (devscripts): not checked"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/org.qorkit.qor.metainfo.xml" >"$work/as" 2>&1 ||
    { cat "$work/as"; exit 1; }
  if grep -v "Validation was successful" "$work/as" | grep .; then echo "appstreamcli has remarks"; exit 1; fi
else
  echo "appstreamcli missing (appstream): not checked"
fi
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$work/root/usr/share/applications/"*.desktop 2>&1) || { echo "$out"; exit 1; }
  [ -z "$out" ] || { echo "desktop-file-validate: $out"; exit 1; }
fi
echo "package: ok"
