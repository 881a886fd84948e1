#!/usr/bin/env bash
# The static game as a Linux tarball ships it: one file that needs no loader
# and no library, that took no C++ runtime into its link, position-
# independent (static-pie: the kernel randomises where it runs), on musl's
# C library (Debian's musl-dev, or musl built from Debian's source package)
# and never glibc, within 64 KiB once stripped.
#   check_static_game.sh GAME MAP STRIP
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: check_static_game.sh GAME MAP STRIP" >&2; exit 2; }
game=$1 map=$2 strip=$3
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

readelf -lW "$game" >"$work/segments"
readelf -hdW "$game" >"$work/dynamic"
"$source/tools/notices" linked "$map" >"$work/linked"
! grep -q INTERP "$work/segments" || fail "the game asks for a loader: $(grep -A1 INTERP "$work/segments")"
! grep -q '(NEEDED)' "$work/dynamic" || fail "the game needs libraries: $(grep '(NEEDED)' "$work/dynamic")"
! grep -E '/lib(stdc\+\+|supc\+\+|c\+\+|c\+\+abi|unwind)\.a$' "$work/linked" ||
  fail "the link took a C++ runtime's code (above)"
grep -q 'Type: *DYN' "$work/dynamic" && grep -q 'Flags: PIE' "$work/dynamic" ||
  fail "not a static-pie: $(grep -E 'Type:|FLAGS_1' "$work/dynamic")"
grep -qE '^(/usr/lib/[^/]*-linux-musl[^/]*|debian-source/musl_[^/]*/built/lib)/libc\.a$' "$work/linked" ||
  fail "the link took no musl libc.a: $(paste -sd ' ' "$work/linked")"
! grep -E -- '-linux-gnu[^/]*/(lib/)?(libc\.a|[^/]*crt[^/]*\.o)$' "$work/linked" || fail "the link took glibc (above)"
cp "$game" "$work/game"
"$strip" --strip-all --remove-section=.comment "$work/game"
size=$(stat -c %s "$work/game")
[ "$size" -le 65536 ] || fail "the stripped game is $size bytes, over 64 KiB"
if [ "$failed" = 1 ]; then
  echo "repro: bash tests/check_static_game.sh $game $map $strip"
  exit 1
fi
echo "static game on musl: $(paste -sd ' ' "$work/linked"), $size bytes stripped"
