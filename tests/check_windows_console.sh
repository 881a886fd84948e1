#!/usr/bin/env bash
# Plays the Windows game at a console of its own, as a player in a window
# does: under Wine in a pseudo-terminal, the game is the only process on a
# real console (Wine's conhost), and typed keys reach it through that
# console's line input.
#   check_windows_console.sh --wine --texts PROGRAM CASE TRANSCRIPTS_DIR EMULATOR... GAME
#   check_windows_console.sh --list
# PROGRAM, the build's racing-texts, gives the game's texts that no golden
# transcript holds.
# The cases:
#   typed-game    every reply typed with Enter: the whole transcript shows,
#                 then the line asking for Enter; the game waits for it and
#                 ends with status 0
#   typed-ahead   the last reply's line holds one more number, and one more
#                 Enter is typed with it: neither ends the wait
#   ctrl-z        Ctrl-Z and Enter end the input: no line, no wait
#   mistyped-reply  a reply that is no number fails the input, and the game
#                 plays itself out; the console is still there, so the line
#                 asking for Enter shows and the game waits for it
#   ctrl-z-at-end keys, Ctrl-Z and Enter typed at the end: the end of input,
#                 with no line end before it, ends the wait too
#   stdin-file    the console shows the game, the replies come from a file:
#                 no line, no wait
#   from-cmd      started from the command interpreter, which keeps the
#                 window: no line, no wait
#   colours       the console turns the game's colours, bright white on
#                 green, before the first line, and no program but Wine's
#                 console host is started
#   no-color      NO_COLOR=1: the console keeps its colours
#   empty-no-color  NO_COLOR set but empty asks for nothing: green again
#   help-at-console  --help answers and ends: no colours, no line, no wait
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
# The player's own NO_COLOR would decide the colour cases.
unset NO_COLOR
start_game_check "case_name transcripts" "$@"

# The line that keeps the game's own window open, as the game has it.
pause_line=$(game_text press-enter)

# Plays the game at the console, taking the driver's steps; the screen goes
# to $work/transcript. Options of the driver's play come first.
play() {  # [OPTION...] STEP... -- COMMAND...
  play_session --over pty "$@" && return
  # Wine's cmd, started along with many other Wine processes, now and then
  # fails to start any program at all, the game's fault in no way: once more.
  local command=("$@")
  while [ "${command[0]}" != -- ]; do command=("${command[@]:1}"); done
  if [ "${command[1]}" = cmd ] && grep -q 'Application could not be started' "$work/transcript"; then
    echo "cmd could not start the game; once more"
    play_session --over pty "$@" && return
  fi
  fail "the session failed: $ended"
}

# Every line of the file EXPECTED (a golden transcript NAME.out by its
# name) shows in order, and then each --then TEXT; no --never TEXT shows.
expect_screen() {  # NAME|EXPECTED [--then TEXT | --never TEXT]...
  local expected=$1
  shift
  [ -f "$expected" ] || expected=$transcripts/$expected.out
  "${driver[@]}" compare "$work/transcript" "$expected" "$@" ||
    fail "the screen differs from $expected"
}

# The replies of transcript NAME, each typed with Enter once the game waits.
typed_replies() {  # NAME
  local reply
  while read -r reply; do printf 'wait\nsend:%s\\r\n' "$reply"; done <"$transcripts/$1.in"
}

# game: the whole window turns the game's colours before its first line,
# which is written so too; plain: nothing is ever painted on its background.
expect_colours() {  # game|plain
  "${driver[@]}" colours "$work/transcript" "$(head -n 1 "$transcripts/won_level1.out")" \
    "$(terminal_bytes game-colours)" "$1" || fail "the console's colours are wrong"
}

case $case_name in
  typed-game)
    mapfile -t steps < <(typed_replies won_level1)
    play "${steps[@]}" "see:$pause_line" stays:1 wait 'send:\r' exits:0 -- "$game"
    expect_screen won_level1 --then "$pause_line"
    ;;
  typed-ahead)
    mapfile -t steps < <(typed_replies won_level1)
    # The last reply is "1": typed as "1 9", then Enter twice at once, the
    # second long before the line asking for it is written.
    [ "${steps[-1]}" = 'send:1\r' ] || fail "won_level1.in no longer ends in the reply 1"
    steps[-1]='send:1 9\r\r'
    play "${steps[@]}" "see:$pause_line" stays:1 wait 'send:\r' exits:0 -- "$game"
    expect_screen won_level1 --then "$pause_line"
    ;;
  ctrl-z-at-end)
    mapfile -t steps < <(typed_replies won_level1)
    play "${steps[@]}" "see:$pause_line" stays:1 wait 'send:ab\x1a\r' exits:0 -- "$game"
    expect_screen won_level1 --then "$pause_line"
    ;;
  mistyped-reply)
    # "2." reads as 2 and then fails at the point: unreadable_input's game.
    play wait 'send:3\r' wait 'send:2.\r' "see:$pause_line" stays:1 wait 'send:\r' exits:0 -- "$game"
    expect_screen unreadable_input --then "$pause_line"
    ;;
  ctrl-z)
    play wait 'send:1\r' wait 'send:2\r' wait 'send:\x1a\r' exits:0 -- "$game"
    expect_screen input_ends_at_prompt --never "$pause_line"
    ;;
  stdin-file)
    play --stdin "$transcripts/won_level1.in" exits:0 -- "$game"
    expect_screen won_level1 --never "$pause_line"
    ;;
  from-cmd)
    mapfile -t steps < <(typed_replies won_level1)
    # Wine's drive Z: is the root of the file system.
    windows_game="Z:$(realpath "$game" | tr / '\\')"
    play "${steps[@]}" exits:0 -- cmd /c "$windows_game"
    expect_screen won_level1 --never "$pause_line"
    ;;
  colours)
    # Wine logs every process it starts.
    WINEDEBUG=+process play --stdin "$transcripts/won_level1.in" \
      --stderr "$work/process.log" exits:0 -- "$game"
    expect_screen won_level1
    expect_colours game
    # The console host starts with every console; logged, it also shows
    # that the log was kept.
    grep -q 'CreateProcessInternalW app .*conhost\.exe' "$work/process.log" ||
      fail "the process log shows no console host, so it proves nothing: $(head -c 300 "$work/process.log")"
    if grep -i 'cmd\.exe' "$work/process.log" >"$work/cmd"; then
      fail "the game started the command interpreter: $(head -c 300 "$work/cmd")"
    fi
    if grep 'CreateProcessInternalW app ' "$work/process.log" | grep -v 'conhost\.exe' >"$work/others"; then
      fail "the game started another program: $(head -c 300 "$work/others")"
    fi
    ;;
  no-color)
    NO_COLOR=1 play --stdin "$transcripts/won_level1.in" exits:0 -- "$game"
    expect_screen won_level1
    expect_colours plain
    ;;
  empty-no-color)
    NO_COLOR= play --stdin "$transcripts/won_level1.in" exits:0 -- "$game"
    expect_screen won_level1
    expect_colours game
    ;;
  help-at-console)
    play exits:0 -- "$game" --help
    game_text answer --help >"$work/help"
    expect_screen "$work/help" --never "$pause_line"
    expect_colours plain
    ;;
  *) echo "$0: unknown case $case_name" >&2; exit 2 ;;
esac
