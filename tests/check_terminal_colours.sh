#!/usr/bin/env bash
# Plays one game with standard output on a pseudo-terminal and checks that
# each of its lines is in the game's colours, bright white on green, and
# gives the terminal its own back, so that none is left there between them.
#   check_terminal_colours.sh --texts PROGRAM INPUT GAME
#     for each environment of a table (NO_COLOR, TERM), the whole output is
#     INPUT's golden transcript (the .out beside it), either each line of it
#     as the terminal receives it in colour (terminal_lines: the golden
#     files of tests/terminal around it) or not one escape byte
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
start_game_check "input" "$@"
# The terminal shows each line feed as CR LF.
sed 's/$/\r/' "${input%.in}.out" >"$work/golden"
terminal_lines "${input%.in}.out" >"$work/coloured"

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
      "with ${environment[*]}, the output is not the golden game, each line in the game's colours"
  else
    expect_same "$work/golden" "$work/transcript" \
      "with ${environment[*]}, the output is not the golden game alone"
  fi
done
