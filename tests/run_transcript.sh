#!/usr/bin/env bash
# Plays one scripted game through real pipes and compares its whole standard
# output, byte for byte, with a golden transcript.
#
#   run_transcript.sh [--crlf] [--launcher CMD] GAME INPUT EXPECTED
#
# --crlf expects every line feed of EXPECTED as CR LF, as a Windows build in
# text mode writes it; --launcher runs GAME through CMD (an emulator).
set -u
. "$(dirname "$0")/lib.sh"

parse_game_options 3 "$@"
[ ${#arguments[@]} -eq 3 ] || { echo "usage: $0 [--crlf] [--launcher CMD] GAME INPUT EXPECTED" >&2; exit 2; }
game=${arguments[0]} input=${arguments[1]} expected=${arguments[2]}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

with_line_ends "$expected" "$work/expected"

cat "$input" | "${launcher[@]}" "$game" 2>"$work/stderr" | cat >"$work/stdout"
status=${PIPESTATUS[1]}

failed=0
if [ "$status" -ne 0 ]; then
  echo "FAIL: exit status $status, expected 0"
  failed=1
fi
if [ -s "$work/stderr" ]; then
  echo "FAIL: standard error is not empty:"
  cat -A "$work/stderr" | head -20
  failed=1
fi
if ! cmp -s "$work/expected" "$work/stdout"; then
  echo "FAIL: standard output differs from $expected (cat -A, - expected, + actual):"
  diff -u <(cat -A "$work/expected") <(cat -A "$work/stdout") | head -60
  failed=1
fi
if [ "$failed" = 1 ]; then
  echo "repro: cat '$input' | ${launcher[*]:+${launcher[*]} }'$game' | cat -A"
  exit 1
fi
exit 0
