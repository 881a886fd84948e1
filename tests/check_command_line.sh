#!/usr/bin/env bash
# Runs the built game with each command line of a table and checks its
# standard output, standard error and exit status, and that no game was
# played: not one byte of its standard input was read.
#   check_command_line.sh GAME VERSION
set -euo pipefail
game=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1\n2\n3\n1\n4\n5\n1\n' >"$work/input"

fail() {
  echo "FAIL (racing-manager $arguments): $*"
  printf 'repro: bash %q %q %q\n' "$0" "$game" "$version"
  exit 1
}

unknown() { printf "racing-manager: unknown argument '%s'\nTry 'racing-manager --help' for more information.\n" "$1"; }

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
)
for entry in "${cases[@]}"; do
  IFS='|' read -r arguments status first_line <<<"$entry"
  read -r -a argv <<<"$arguments"
  got=0
  { "$game" "${argv[@]}" >"$work/stdout" 2>"$work/stderr" || got=$?
    cat >"$work/unread"; } <"$work/input"
  [ "$got" = "$status" ] || fail "status $got, expected $status"
  cmp -s "$work/input" "$work/unread" || fail "the game read its input"
  if [ -n "$first_line" ]; then
    [ "$(head -n 1 "$work/stdout")" = "$first_line" ] ||
      fail "standard output opens with '$(head -n 1 "$work/stdout")', not '$first_line'"
    [ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
  else
    [ ! -s "$work/stdout" ] || fail "standard output: $(head -c 200 "$work/stdout")"
    unknown "${argv[0]}" | cmp -s - "$work/stderr" ||
      fail "standard error: $(cat "$work/stderr")"
  fi
  if grep -q 'Menedzer kierowcy' "$work/stdout"; then fail "a game was played"; fi
done

# With no argument: the game, as always.
arguments=
"$game" <"$work/input" >"$work/stdout" 2>"$work/stderr" || fail "the game ended with status $?"
[ "$(tail -n 1 "$work/stdout")" = 'Dziekuje za gre!' ] || fail "no game without arguments"
[ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
exit 0
