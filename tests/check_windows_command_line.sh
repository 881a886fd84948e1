#!/usr/bin/env bash
# Runs the Windows game with each command line of a table, through pipes and
# files as a script would, and checks its exit status, both outputs with
# their CR LF line ends, and that no game was played: not one byte of its
# standard input was read.
#   check_windows_command_line.sh [--launcher CMD] GAME VERSION
set -euo pipefail
. "$(dirname "$0")/lib.sh"
options=("$@")
parse_game_options 2 "$@"
[ ${#arguments[@]} -eq 2 ] || { echo "usage: $0 [--launcher CMD] GAME VERSION" >&2; exit 2; }
game=${arguments[0]} version=${arguments[1]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1\r\n2\r\n3\r\n1\r\n4\r\n5\r\n1\r\n' >"$work/input"

fail() {
  echo "FAIL (racing-manager $command_line): $*"
  printf 'repro: bash %q' "$0"; printf ' %q' "${options[@]}"; echo
  exit 1
}

# What a usage error says about ARGUMENT, as the C runtime's text mode
# writes it.
usage_error() {  # ARGUMENT
  printf "racing-manager: unknown argument '%s'\r\nTry 'racing-manager --help' for more information.\r\n" "$1"
}

# command line | status | first line of standard output, or "" for none
cases=(
  "--help|0|Usage: racing-manager [OPTION]"
  "-h|0|Usage: racing-manager [OPTION]"
  "--version|0|racing-manager $version"
  "-V|0|racing-manager $version"
  "--bogus|2|"
  "foo --help|2|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r command_line status first_line <<<"$entry"
  read -r -a argv <<<"$command_line"
  got=0
  { "${launcher[@]}" "$game" "${argv[@]}" >"$work/stdout" 2>"$work/stderr" || got=$?
    cat >"$work/unread"; } <"$work/input"
  [ "$got" = "$status" ] || fail "status $got, expected $status"
  cmp -s "$work/input" "$work/unread" || fail "the game read its input"
  if grep -q 'Menedzer kierowcy' "$work/stdout"; then fail "a game was played"; fi
  if [ -n "$first_line" ]; then
    [ "$(head -n 1 "$work/stdout")" = "$first_line"$'\r' ] ||
      fail "standard output opens with $(head -n 1 "$work/stdout" | cat -A), not '$first_line^M\$'"
    if grep -q -v $'\r$' "$work/stdout"; then
      fail "lines that do not end in CR LF: $(grep -v $'\r$' "$work/stdout" | head -3 | cat -A)"
    fi
    [ ! -s "$work/stderr" ] || fail "standard error: $(cat -A "$work/stderr")"
  else
    [ ! -s "$work/stdout" ] || fail "standard output: $(head -c 200 "$work/stdout" | cat -A)"
    usage_error "${argv[0]}" | cmp -s - "$work/stderr" ||
      fail "standard error: $(cat -A "$work/stderr"), expected $(usage_error "${argv[0]}" | cat -A)"
  fi
done
exit 0
