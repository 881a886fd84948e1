#!/usr/bin/env bash
# Plays one game with standard output on a pseudo-terminal and checks that
# the game's colours, bright white on green, are set before its first line.
#   check_terminal_colours.sh posix GAME INPUT
#     the SGR sequence comes first, and the SGR reset after the farewell line
#   check_terminal_colours.sh windows LAUNCHER GAME INPUT
#     "Color 2f" has turned the console green (Wine shows it as SGR) before
#     the first line
set -euo pipefail
mode=$1; shift
launcher=
if [ "$mode" = windows ]; then launcher=$1; shift; fi
game=$1 input=$2

# script(1) gives the game a terminal; its input stays the file.
transcript=$(script -qec "$launcher '$game' < '$input'" /dev/null; printf x)
transcript=${transcript%x}
before_first_line=${transcript%%Menedzer kierowcy*}

case $mode in
  posix)
    [[ $transcript == $'\e[97;42mMenedzer kierowcy'* ]] ||
      { echo "FAIL: the output does not open with the colour sequence:"; printf '%q\n' "${transcript:0:40}"; exit 1; }
    [[ $transcript == *$'Dziekuje za gre!\r\n\e[0m' ]] ||
      { echo "FAIL: the output does not close with the reset:"; printf '%q\n' "${transcript: -40}"; exit 1; }
    ;;
  windows)
    [[ $before_first_line == *$'\e['*42m* ]] ||
      { echo "FAIL: no green background before the first line:"; printf '%q\n' "${before_first_line:0:80}"; exit 1; }
    ;;
  *) echo "usage: $0 posix|windows ..." >&2; exit 2 ;;
esac
