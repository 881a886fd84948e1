#!/usr/bin/env bash
# Plays one game with standard output on a pseudo-terminal and checks that
# the game's colours, bright white on green, are set before its first line.
#   check_terminal_colours.sh posix GAME INPUT
#     for each environment of a table (NO_COLOR, TERM): either the SGR
#     sequence comes first and the SGR reset after the farewell line, or
#     there is not one escape byte
#   check_terminal_colours.sh windows LAUNCHER GAME INPUT
#     "Color 2f" has turned the console green (Wine shows it as SGR) before
#     the first line
set -euo pipefail
mode=$1; shift
launcher=
if [ "$mode" = windows ]; then launcher=$1; shift; fi
game=$1 input=$2

# script(1) gives the game a terminal; its input stays the file. Any
# arguments are set in the game's environment (NAME=VALUE) or removed from
# it (-u NAME), as env(1) takes them.
play_on_terminal() {
  transcript=$(env "$@" script -qec "$launcher '$game' < '$input'" /dev/null; printf x)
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
      if [ "$colours" = yes ]; then
        [[ $transcript == $'\e[97;42mMenedzer kierowcy'* ]] ||
          { echo "FAIL: $what, the output does not open with the colour sequence:"; printf '%q\n' "${transcript:0:40}"; exit 1; }
        [[ $transcript == *$'Dziekuje za gre!\r\n\e[0m' ]] ||
          { echo "FAIL: $what, the output does not close with the reset:"; printf '%q\n' "${transcript: -40}"; exit 1; }
      else
        [[ $transcript == 'Menedzer kierowcy'*$'Dziekuje za gre!\r\n' && $transcript != *$'\e'* ]] ||
          { echo "FAIL: $what, the output is not the plain game:"; printf '%q\n' "${transcript:0:40}" "${transcript: -40}"; exit 1; }
      fi
    done
    ;;
  windows)
    play_on_terminal
    before_first_line=${transcript%%Menedzer kierowcy*}
    [[ $before_first_line == *$'\e['*42m* ]] ||
      { echo "FAIL: no green background before the first line:"; printf '%q\n' "${before_first_line:0:80}"; exit 1; }
    ;;
  *) echo "usage: $0 posix|windows ..." >&2; exit 2 ;;
esac
