#!/usr/bin/env bash
# Runs the built game with each command line of a table and checks its exit
# status, both of its outputs, and that no game was played: not one byte of
# its standard input was read; with no argument, or `--` alone, the game
# plays won_level1; an answer whose output fails ends as a game's does.
#   check_command_line.sh [--crlf] [--wine] --texts PROGRAM VERSION TRANSCRIPTS_DIR [EMULATOR...] GAME
# --crlf expects every line the game writes to end in CR LF, as a Windows
# build in text mode writes it. What each command line answers, word for
# word, is the command line's own (its unit test holds the words): PROGRAM,
# the build's racing-texts, gives it.
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
start_game_check "version transcripts" "$@"
with_line_ends "$transcripts/won_level1.in" "$work/input"
with_line_ends "$transcripts/won_level1.out" "$work/game"

# arguments | status: 0 for an answer on standard output, 2 for a usage
# error on standard error
cases=(
  "--help|0"
  "-h|0"
  "--version|0"
  "-V|0"
  "--bogus|2"
  "foo|2"
  "-x|2"
  "foo --help|2"
  "-- --help|2"
  "-- foo|2"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r arguments status <<<"$entry"
  read -r -a argv <<<"$arguments"
  case_name=$arguments
  answered=0
  "${emulator[@]}" "$texts" answer "${argv[@]}" >"$work/out.said" 2>"$work/err.said" ||
    answered=$?
  [ "$answered" = "$status" ] || fail "the command line answers with status $answered, not $status"
  with_line_ends "$work/out.said" "$work/stdout.expected"
  with_line_ends "$work/err.said" "$work/stderr.expected"
  got=0
  { "${emulator[@]}" "$game" "${argv[@]}" >"$work/stdout" 2>"$work/stderr" || got=$?
    cat >"$work/unread"; } <"$work/input"
  [ "$got" = "$status" ] || fail "status $got, expected $status"
  cmp -s "$work/input" "$work/unread" || fail "the game read its input"
  if grep -qF "$(head -n 1 "$work/game")" "$work/stdout"; then fail "a game was played"; fi
  expect_same "$work/stdout.expected" "$work/stdout" "standard output is not the answer"
  expect_same "$work/stderr.expected" "$work/stderr" "standard error is not the answer"
  # An answer on one stream alone: the help or version, or a usage error.
  if [ "$status" = 0 ]; then
    [ -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "the answer is not on standard output alone"
  else
    [ ! -s "$work/stdout" ] && [ -s "$work/stderr" ] || fail "the usage error is not on standard error alone"
  fi
done
case_name=
# An answer's output fails as a game's does: into a reader that has gone,
# silently with status 0; into a full disk, said once, with status 1.
# A pipe whose reader has gone before the game starts: the writer opened
# on a FIFO that a read-write descriptor held open, and that closed.
mkfifo "$work/gone"
exec {held}<>"$work/gone" {gone}>"$work/gone" {held}<&-
for argument in --help --version; do
  case_name="$argument, its reader gone"
  got=0
  "${emulator[@]}" "$game" "$argument" 1>&"$gone" 2>"$work/stderr" || got=$?
  [ "$got" = 0 ] || fail "status $got, expected 0"
  [ ! -s "$work/stderr" ] || fail "standard error: $(cat -A "$work/stderr")"
  case_name="$argument, into a full disk"
  got=0
  "${emulator[@]}" "$game" "$argument" >/dev/full 2>"$work/stderr" || got=$?
  [ "$got" = 1 ] || fail "status $got, expected 1"
  game_text write-error "No space left on device" >"$work/said"
  with_line_ends "$work/said" "$work/stderr.expected"
  expect_same "$work/stderr.expected" "$work/stderr" "standard error is not the one line about the write"
done
case_name=
# The version shown is the project's.
game_text answer --version | grep -qF " $version" ||
  fail "--version does not show the project's version $version: $(game_text answer --version)"

# With no argument, or only the end of the options: the game, as always.
for arguments in "" --; do
  got=0
  "${emulator[@]}" "$game" $arguments <"$work/input" >"$work/stdout" 2>"$work/stderr" || got=$?
  [ "$got" = 0 ] || fail "with '$arguments', the game ended with status $got"
  expect_same "$work/game" "$work/stdout" "with '$arguments', not the game of won_level1"
  [ ! -s "$work/stderr" ] || fail "standard error: $(cat -A "$work/stderr")"
done
