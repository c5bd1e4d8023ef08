#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The two programs' command line: --help and --version answer on standard output and end
# without opening anything; a write that fails is said and fails; an unknown argument is
# refused; --desktop starts the program in ~/QOR, made if missing, and says why it cannot
# when ~/QOR is not a directory.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(qor VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
mkdir -m 700 "$work/runtime"
# Headless with an empty script, a program that started instead of answering ends at once
# (and has printed nothing).
: >"$work/script"
run() { W16_VIDEO=headless W16_RUNTIME_DIR="$work/runtime" W16_SCRIPT="$work/script" "$@"; }
for p in project landeye; do
  prog=$build/bin/$p
  run "$prog" --help >"$work/out" 2>"$work/err" || { echo "$p --help failed"; cat "$work/err"; exit 1; }
  [ ! -s "$work/err" ] || { echo "$p --help wrote on standard error:"; cat "$work/err"; exit 1; }
  grep -q "^Usage: $p \[--desktop\]$" "$work/out" || { echo "$p --help:"; cat "$work/out"; exit 1; }
  grep -q -- "--version" "$work/out" || { echo "$p --help names no --version"; exit 1; }

  run "$prog" --version >"$work/out" 2>"$work/err" || { echo "$p --version failed"; exit 1; }
  [ "$(head -1 "$work/out")" = "$p (QOR kit) $version" ] || { echo "$p --version:"; cat "$work/out"; exit 1; }
  grep -q "MIT licence" "$work/out" || { echo "$p --version names no licence"; exit 1; }

  # A full disk: the failure is reported, not passed over.
  if run "$prog" --help >/dev/full 2>"$work/err"; then echo "$p --help >/dev/full succeeded"; exit 1; fi
  grep -q "^$p: cannot write to standard output" "$work/err" || { echo "$p to /dev/full:"; cat "$work/err"; exit 1; }

  for bad in --bogus -h extra; do
    status=0
    run "$prog" "$bad" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || { echo "$p $bad ended with $status"; exit 1; }
    grep -q "^$p: unknown argument '$bad'" "$work/err" || { echo "$p $bad:"; cat "$work/err"; exit 1; }
    [ ! -s "$work/out" ] || { echo "$p $bad wrote on standard output"; exit 1; }
  done

  # --desktop: ~/QOR is made and the program runs there (its trace, named relatively, lands
  # in it).
  home=$work/home-$p
  mkdir "$home"
  (cd "$work" && HOME=$home W16_TRACE=trace run "$prog" --desktop) ||
    { echo "$p --desktop failed"; exit 1; }
  [ -d "$home/QOR" ] || { echo "$p --desktop made no ~/QOR"; exit 1; }
  [ -f "$home/QOR/trace" ] || { echo "$p --desktop did not run in ~/QOR"; ls -la "$home/QOR"; exit 1; }
  # Run again, ~/QOR is there already.
  (HOME=$home run "$prog" --desktop) || { echo "$p --desktop failed the second time"; exit 1; }

  # ~/QOR that is a file: the program says so and does not start.
  home=$work/file-$p
  mkdir "$home"
  : >"$home/QOR"
  status=0
  HOME=$home run "$prog" --desktop 2>"$work/err" || status=$?
  [ "$status" = 1 ] || { echo "$p --desktop with ~/QOR a file ended with $status"; exit 1; }
  grep -q "^$p: cannot start in $home/QOR: Not a directory" "$work/err" || { echo "$p:"; cat "$work/err"; exit 1; }
done
echo "options: ok"
