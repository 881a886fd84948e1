#!/usr/bin/env bash
# Makes the Windows .zip of a build, checks what it holds, and plays one
# golden transcript with the game unpacked from it.
#   check_windows_zip.sh BUILD_DIR TRANSCRIPTS_DIR LAUNCHER SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
start_check "$@"
build=$1 transcripts=$2 launcher=$3 source=$4

make_packages "$build" "$work"
zip=$(ls "$work"/packages/*.zip)
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/unpacked/*/)

for file in racing-manager.exe README.txt LICENSE.txt; do
  [ -f "$top/$file" ] || fail "the .zip has no $file at its top"
done
# Notepad and friends want CR LF on every line.
if grep -q -v $'\r$' "$top/README.txt"; then
  fail "README.txt has lines that do not end in CR LF"
fi
# The README names the version that the game itself reports.
version_line=$("$launcher" "$top/racing-manager.exe" --version </dev/null | tr -d '\r')
[ "$(head -n 1 "$top/README.txt" | tr -d '\r')" = "$version_line" ] ||
  fail "README.txt opens with '$(head -n 1 "$top/README.txt")', not the game's '$version_line'"
# The help's last line names the manual, which the zip holds beside the game.
manual=$("$launcher" "$top/racing-manager.exe" --help </dev/null | tr -d '\r' |
  sed -n 's/^Full documentation: \(.*\), beside racing-manager\.exe$/\1/p')
[ -n "$manual" ] && [ -f "$top/$manual" ] ||
  fail "the help names no manual that the zip holds beside the game: '$manual'"
crlf=1
expect_licence "$top/LICENSE.txt" "$source/LICENSE"

bash "$here/run_transcript.sh" --crlf --launcher "$launcher" "$top/racing-manager.exe" \
  "$transcripts/won_level1.in" "$transcripts/won_level1.out" || fail "the zipped game played won_level1 wrongly"
exit 0
