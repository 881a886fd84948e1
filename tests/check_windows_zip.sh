#!/usr/bin/env bash
# Makes the Windows .zip of a build, or takes one that tools/dist wrote,
# checks what it holds, and plays one golden transcript with the game
# unpacked from it.
#   check_windows_zip.sh BUILD_DIR|ZIP TRANSCRIPTS_DIR SOURCE_DIR EMULATOR...
# EMULATOR... runs the game: cmake/wine-run.
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
start_check "$@"
build=$1 transcripts=$2 source=$3 emulator=("${@:4}")

if [ -f "$build" ]; then
  zip=$build
else
  make_packages "$build" "$work"
  zip=$(ls "$work"/packages/*.zip)
fi
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/unpacked/*/)

for file in racing-manager.exe README.txt README-en.txt LICENSE.txt NOTICES.txt; do
  [ -f "$top/$file" ] || fail "the .zip has no $file at its top"
done
# Notepad and friends want CR LF on every line.
for file in README.txt README-en.txt NOTICES.txt; do
  if grep -q -v $'\r$' "$top/$file"; then
    fail "$file has lines that do not end in CR LF"
  fi
done
# The notices name what every .exe holds of MinGW-w64 and GCC; winpthreads
# only where the link takes some of it, which notices.covered checks
# against the link map.
for component in "MinGW-w64 runtime" libgcc; do
  grep -qx "Component: $component"$'\r' "$top/NOTICES.txt" || fail "NOTICES.txt names no $component"
done
game=$top/racing-manager.exe
# The README names the version that the game itself reports.
"${emulator[@]}" "$game" --version </dev/null >"$work/version"
version_line=$(tr -d '\r' <"$work/version")
for file in README.txt README-en.txt; do
  [ "$(head -n 1 "$top/$file" | tr -d '\r')" = "$version_line" ] ||
    fail "$file opens with '$(head -n 1 "$top/$file")', not the game's '$version_line'"
done
# The help's last line names the manual, a text file the zip holds beside
# the game.
"${emulator[@]}" "$game" --help </dev/null >"$work/help"
manual=$(tail -n 1 "$work/help" | grep -o '[^ ]*\.txt' || true)
[ -n "$manual" ] && [ -f "$top/$manual" ] ||
  fail "the help names no manual that the zip holds beside the game: $(tail -n 1 "$work/help")"
crlf=1
expect_licence "$top/LICENSE.txt" "$source/LICENSE"

bash "$tests_dir/run_transcript.sh" --crlf "$transcripts/won_level1.in" \
  "$transcripts/won_level1.out" "${emulator[@]}" "$game" ||
  fail "the zipped game played won_level1 wrongly"
