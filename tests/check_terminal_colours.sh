#!/usr/bin/env bash
# Plays one game with standard output on a pseudo-terminal and checks that
# the game's colours, bright white on green, are set before its first line.
#   check_terminal_colours.sh posix GAME INPUT
#     for each environment of a table (NO_COLOR, TERM), the whole output is
#     INPUT's golden transcript (the .out beside it), with either the SGR
#     sequence before it and the SGR reset after it, or not one escape byte
set -euo pipefail
mode=$1; shift
game=$1 input=$2
# The terminal shows each line feed as CR LF.
golden=$(sed 's/$/\r/' "${input%.in}.out"; printf x)
golden=${golden%x}

# script(1) gives the game a terminal; its input stays the file. Any
# arguments are set in the game's environment (NAME=VALUE) or removed from
# it (-u NAME), as env(1) takes them.
play_on_terminal() {
  transcript=$(env "$@" script -qec "'$game' < '$input'" /dev/null; printf x)
  transcript=${transcript%x}
}

case $mode in
  posix)
    # environment | colours?
    cases=(
      "-u NO_COLOR TERM=xterm-256color|yes"
      "NO_COLOR= TERM=xterm|yes"
      "NO_COLOR=1 TERM=xterm|no"
      "NO_COLOR=0 TERM=linux|no"
      "-u NO_COLOR TERM=dumb|no"
      "-u NO_COLOR TERM=|no"
      "-u NO_COLOR -u TERM|no"
    )
    for entry in "${cases[@]}"; do
      read -r -a environment <<<"${entry%|*}"
      colours=${entry#*|}
      play_on_terminal "${environment[@]}"
      what="with ${environment[*]}"
      expected=$golden
      [ "$colours" = yes ] && expected=$'\e[97;42m'$golden$'\e[0m'
      [ "$transcript" = "$expected" ] || {
        echo "FAIL: $what, the output is not the golden game$([ "$colours" = yes ] && echo ' between the colour sequence and the reset'):"
        diff <(printf '%s' "$expected" | cat -A) <(printf '%s' "$transcript" | cat -A) | head -20
        echo "repro: env ${environment[*]} script -qec \"'$game' < '$input'\" /dev/null | cat -A"
        exit 1
      }
    done
    ;;
  *) echo "usage: $0 posix GAME INPUT" >&2; exit 2 ;;
esac
