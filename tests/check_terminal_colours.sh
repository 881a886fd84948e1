#!/usr/bin/env bash
# Plays one game with standard output on a pseudo-terminal and checks that
# the game's colours, bright white on green, are set before its first line.
#   check_terminal_colours.sh GAME INPUT
#     for each environment of a table (NO_COLOR, TERM), the whole output is
#     INPUT's golden transcript (the .out beside it), with either the SGR
#     sequence before it and the SGR reset after it, or not one escape byte
set -euo pipefail
here=$(dirname "$0")
. "$here/lib.sh"
game=$1 input=$2
start_check "$@"
# The terminal shows each line feed as CR LF.
golden=$(sed 's/$/\r/' "${input%.in}.out"; printf x)
golden=${golden%x}

# The harness gives the game a terminal; its input stays the file. The
# harness's --set NAME=VALUE and --unset NAME make its environment.
play_on_terminal() {
  python3 "$here/harness.py" play --over pty --stdin "$input" --output "$work/transcript" \
    "$@" -- "$game" >"$work/ended" || fail "the terminal session failed: $(cat "$work/ended")"
  transcript=$(cat "$work/transcript"; printf x)
  transcript=${transcript%x}
}

# environment | colours?
cases=(
  "--unset NO_COLOR --set TERM=xterm-256color|yes"
  "--set NO_COLOR= --set TERM=xterm|yes"
  "--set NO_COLOR=1 --set TERM=xterm|no"
  "--set NO_COLOR=0 --set TERM=linux|no"
  "--unset NO_COLOR --set TERM=dumb|no"
  "--unset NO_COLOR --set TERM=|no"
  "--unset NO_COLOR --unset TERM|no"
)
for entry in "${cases[@]}"; do
  read -r -a environment <<<"${entry%|*}"
  colours=${entry#*|}
  play_on_terminal "${environment[@]}"
  expected=$golden
  [ "$colours" = yes ] && expected=$'\e[97;42m'$golden$'\e[0m'
  [ "$transcript" = "$expected" ] || {
    diff <(printf '%s' "$expected" | cat -A) <(printf '%s' "$transcript" | cat -A) | head -20
    fail "with ${environment[*]}, the output is not the golden game$([ "$colours" = yes ] && echo ' between the colour sequence and the reset') (above)"
  }
done
exit 0
