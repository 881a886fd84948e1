#!/usr/bin/env bash
# Makes the Windows .zip of a build, checks what it holds, and plays one
# golden transcript with the game unpacked from it.
#   check_windows_zip.sh BUILD_DIR TRANSCRIPTS_DIR LAUNCHER
set -euo pipefail
build=$1 transcripts=$2 launcher=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_packages "$build" "$work"
zip=$(ls "$work"/packages/*.zip)
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/unpacked/*/)

status=0
for file in racing-manager.exe README.txt; do
  [ -f "$top/$file" ] || { echo "FAIL: the .zip has no $file at its top"; status=1; }
done
# Notepad and friends want CR LF on every line.
if grep -q -v $'\r$' "$top/README.txt"; then
  echo "FAIL: README.txt has lines that do not end in CR LF"; status=1
fi

bash "$here/run_transcript.sh" --crlf --launcher "$launcher" "$top/racing-manager.exe" \
  "$transcripts/won_level1.in" "$transcripts/won_level1.out" || status=1
exit $status
