#!/usr/bin/env bash
# Plays one game with standard output on a pseudo-terminal and checks that
# the game's colours, bright white on green, are set before its first line.
#   check_terminal_colours.sh --texts PROGRAM GAME INPUT
#     for each environment of a table (NO_COLOR, TERM), the whole output is
#     INPUT's golden transcript (the .out beside it), with either the game's
#     colour sequence before it and the reset after it, or not one escape
#     byte; the two sequences are the golden files of tests/terminal
set -euo pipefail
. "$(dirname "$0")/lib.sh"
start_game_check "game input" "$@"
# The terminal shows each line feed as CR LF.
sed 's/$/\r/' "${input%.in}.out" >"$work/golden"
{ terminal_bytes colours; cat "$work/golden"; terminal_bytes reset; } >"$work/coloured"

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
  # The driver gives the game a terminal; its input stays the file.
  play_game --over pty --stdin "$input" "${environment[@]}" -- "$game"
  if [ "${entry#*|}" = yes ]; then
    expect_same "$work/coloured" "$work/transcript" \
      "with ${environment[*]}, the output is not the golden game between the colour sequence and the reset"
  else
    expect_same "$work/golden" "$work/transcript" \
      "with ${environment[*]}, the output is not the golden game alone"
  fi
done
