#!/usr/bin/env bash
# Plays one scripted game through real pipes and compares its whole standard
# output, byte for byte, with a golden transcript.
#
#   run_transcript.sh [--crlf] [--launcher CMD] GAME INPUT EXPECTED
#
# --crlf expects every line feed of EXPECTED as CR LF, as a Windows build in
# text mode writes it; --launcher runs GAME through CMD (an emulator).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
start_game_check "game input expected" "$@"

with_line_ends "$expected" "$work/expected"
status=0
run_game -- <"$input" >"$work/stdout" 2>"$work/stderr" || status=$?
failure_context() {
  echo "exit status $status"
  [ ! -s "$work/stderr" ] || { echo "standard error:"; cat -A "$work/stderr" | head -20; }
}
expect_same "$work/expected" "$work/stdout" "standard output differs from $expected"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ ! -s "$work/stderr" ] || fail "standard error is not empty"
