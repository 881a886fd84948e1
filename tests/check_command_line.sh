#!/usr/bin/env bash
# Runs the built game with each command line of a table and checks its exit
# status, both of its outputs, and that no game was played: not one byte of
# its standard input was read; with no argument, or `--` alone, the game
# plays won_level1.
#   check_command_line.sh [--crlf] [--launcher CMD] GAME VERSION TRANSCRIPTS_DIR
# --crlf expects every line the game writes to end in CR LF, as a Windows
# build in text mode writes it; --launcher runs GAME through CMD.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
start_check "$@"
parse_game_options 3 "$@"
[ ${#arguments[@]} -eq 3 ] || { echo "usage: $0 [--crlf] [--launcher CMD] GAME VERSION TRANSCRIPTS_DIR" >&2; exit 2; }
game=${arguments[0]} version=${arguments[1]} transcripts=${arguments[2]}
run=("${launcher[@]}" "$game")
eol=$'\n'
[ "$crlf" = 1 ] && eol=$'\r\n'
with_line_ends "$transcripts/won_level1.in" "$work/input"
with_line_ends "$transcripts/won_level1.out" "$work/game"

# What a usage error says about ARGUMENT.
usage_error() {  # ARGUMENT
  printf "racing-manager: unknown argument '%s'${eol}Try 'racing-manager --help' for more information.${eol}" "$1"
}

# arguments | status | standard output: its first line, or "" for none
cases=(
  "--help|0|Usage: racing-manager [OPTION]"
  "-h|0|Usage: racing-manager [OPTION]"
  "--version|0|racing-manager $version"
  "-V|0|racing-manager $version"
  "--bogus|2|"
  "foo|2|"
  "-x|2|"
  "foo --help|2|"
  "-- --help|2|"
  "-- foo|2|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r arguments status first_line <<<"$entry"
  read -r -a argv <<<"$arguments"
  got=0
  { "${run[@]}" "${argv[@]}" >"$work/stdout" 2>"$work/stderr" || got=$?
    cat >"$work/unread"; } <"$work/input"
  [ "$got" = "$status" ] || fail "status $got, expected $status"
  cmp -s "$work/input" "$work/unread" || fail "the game read its input"
  if grep -qF "$(head -n 1 "$work/game")" "$work/stdout"; then fail "a game was played"; fi
  if [ -n "$first_line" ]; then
    [ "$(head -n 1 "$work/stdout")" = "$first_line${eol%$'\n'}" ] ||
      fail "standard output opens with $(head -n 1 "$work/stdout" | cat -A), not '$first_line'"
    if [ "$crlf" = 1 ] && grep -q -v $'\r$' "$work/stdout"; then
      fail "lines that do not end in CR LF: $(grep -v $'\r$' "$work/stdout" | head -3 | cat -A)"
    fi
    [ ! -s "$work/stderr" ] || fail "standard error: $(cat -A "$work/stderr")"
  else
    [ ! -s "$work/stdout" ] || fail "standard output: $(head -c 200 "$work/stdout" | cat -A)"
    # The argument named: the first, or the one after the end of the options.
    named=${argv[0]}
    [ "$named" != -- ] || named=${argv[1]}
    usage_error "$named" | cmp -s - "$work/stderr" ||
      fail "standard error: $(cat -A "$work/stderr"), expected $(usage_error "$named" | cat -A)"
  fi
done

# With no argument, or only the end of the options: the game, as always.
for arguments in "" --; do
  "${run[@]}" $arguments <"$work/input" >"$work/stdout" 2>"$work/stderr" ||
    fail "the game ended with status $?"
  cmp -s "$work/game" "$work/stdout" || fail "with '$arguments', not the game of won_level1"
  [ ! -s "$work/stderr" ] || fail "standard error: $(cat -A "$work/stderr")"
done
exit 0
