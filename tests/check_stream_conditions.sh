#!/usr/bin/env bash
# Plays the built game under one condition of the world around its streams
# and checks the whole outcome: every byte it wrote, how it ended, and that
# it read its replies.
#   check_stream_conditions.sh --texts PROGRAM CASE GAME TRANSCRIPTS_DIR
#   check_stream_conditions.sh --list
# PROGRAM is the build's racing-texts, which gives the game's error lines; the
# colours a terminal receives are the golden files of tests/terminal.
# On a terminal (a pseudo-terminal of the driver's, TERM=xterm):
#   interrupt-key, quit-key, terminate: Ctrl-C, Ctrl-\ or SIGTERM at the
#     level prompt; the output ends in the colour reset, the game ends by
#     that signal
#   hangup-signal: SIGHUP at the level prompt, then the replies: the colours
#     reset, nothing more written, exit 0; where SIGHUP was ignored from the
#     start, as nohup leaves it, the whole game
#   interrupt-ignored: Ctrl-C and Ctrl-\ at the level prompt of a game whose
#     parent ignores them, as a shell does for a background job: the whole
#     game, exit 0
#   hangup: the terminal goes away at the level prompt; exit 0
#   hangup-terminal-input: replies from the terminal, output to a file;
#     SIGHUP at the level prompt: no reply taken after it, the file holds
#     the game of no input at all, exit 0
#   paused-after-term, paused-after-int, paused-after-quit: SIGTERM, SIGINT
#     or SIGQUIT at the level prompt, and the terminal's output stopped
#     (tcflow) 0 to 100 microseconds later, 100 times each (300 rounds in
#     all, one case a signal so that they run side by side): each ends the
#     game by its signal within 250 ms
#   stop-key-orphaned: Ctrl-Z where no job-control shell can continue the
#     game (an orphaned process group): it goes on, coloured, to its end
# On pipes and files:
#   nonblocking-stdin: the replies arrive late on a non-blocking pipe
#   nonblocking-stdout: a non-blocking pipe read slowly, 20,000 refusals
#   file-size-limit: ulimit -f 1; the output stops at the limit, the game
#     reads on, says why on standard error and exits 1
#   hangup-while-waiting: SIGHUP while it waits on a pipe for the level;
#     the whole game still written, exit 0
#   hangup-output-to-file: SIGHUP after two replies, output to a file: the
#     file keeps the whole game, exit 0
#   small-stack: ulimit -s 64
set -euo pipefail
. "$(dirname "$0")/lib.sh"
start_game_check "case_name game transcripts" "$@"

colours=$(terminal_bytes colours) reset=$(terminal_bytes reset)
golden=$transcripts/won_level1.out
replies=$(tr '\n' ' ' <"$transcripts/won_level1.in")
# Everything up to where the game first waits, for the level, and the rest.
head -n 1 "$transcripts/won_level1.in" >"$work/level.in"
level_point=$(read_points "$work/level.in")
head -c "$level_point" "$golden" >"$work/prompt"
tail -c "+$((level_point + 1))" "$golden" >"$work/rest"
crlf() { sed 's/$/\r/' "$1"; }

# Runs the game on a pseudo-terminal through the driver's STEPs, with the
# signals in $ignored ignored when it starts; leaves what it wrote in
# $work/transcript and how it ended in $ended.
ignored=
on_terminal() {  # STEP...
  play_game --over pty --set TERM=xterm --unset NO_COLOR ${ignored:+--ignore "$ignored"} \
    "$@" -- "$game"
}

# The same on pipes, with OPTIONs of the driver's before the STEPs.
on_pipes() {  # [OPTION...] STEP...
  play_game "$@" -- "$game"
}

expect_transcript() {  # EXPECTED_FILE WHAT
  expect_same "$1" "$work/transcript" \
    "$2: the output is not the expected $(stat -c %s "$1") bytes, but $(stat -c %s "$work/transcript")"
}

expect_ended() {  # HOW
  [ "$ended" = "$1" ] || fail "the game ended by '$ended', not '$1'"
}

# Each reply of won_level1 typed once the game waits for it.
typed_replies=()
for reply in $replies; do typed_replies+=(wait "send:$reply\n"); done

case $case_name in
  interrupt-key | quit-key | terminate)
    case $case_name in
      interrupt-key) step='send:\x03' signal=INT ;;
      quit-key) step='send:\x1c' signal=QUIT ;;
      terminate) step='signal:TERM' signal=TERM ;;
    esac
    on_terminal wait "$step"
    { printf '%s' "$colours"; crlf "$work/prompt"; printf '%s' "$reset"; } >"$work/expected"
    expect_transcript "$work/expected" "killed at the level prompt"
    expect_ended "signal $signal"
    ;;

  hangup-signal)
    on_terminal wait signal:HUP "send:$replies\n"
    { printf '%s' "$colours"; crlf "$work/prompt"; printf '%s' "$reset"; } >"$work/expected"
    expect_transcript "$work/expected" "after SIGHUP"
    expect_ended "exit 0"
    ignored=HUP
    on_terminal wait signal:HUP "send:$replies\n"
    { printf '%s' "$colours"; crlf "$golden"; printf '%s' "$reset"; } >"$work/expected"
    expect_transcript "$work/expected" "after SIGHUP, ignored from the start"
    expect_ended "exit 0"
    ;;

  interrupt-ignored)
    ignored='INT QUIT'
    on_terminal wait 'send:\x03\x1c' "send:$replies\n"
    { printf '%s' "$colours"; crlf "$golden"; printf '%s' "$reset"; } >"$work/expected"
    expect_transcript "$work/expected" "with Ctrl-C and Ctrl-\\ ignored"
    expect_ended "exit 0"
    ;;

  hangup)
    on_terminal wait hangup
    expect_ended "exit 0"
    ;;

  hangup-output-to-file)
    # Two replies, a hang-up, then the rest: a file is no one's screen, and
    # keeps the whole game.
    read -r -a each <<<"$replies"
    rest=${replies#"${each[0]} ${each[1]} "}
    on_pipes --stdout "$work/file" wait "send:${each[0]}\n" wait "send:${each[1]}\n" wait \
      signal:HUP "send:$rest\n"
    expect_ended "exit 0"
    expect_same "$golden" "$work/file" "the file after SIGHUP is not the whole game"
    ;;

  hangup-terminal-input)
    # Replies from the terminal, the lines to a file: after the hang-up the
    # terminal gives the game no more, so its input ends at the level prompt
    # there, and the file keeps the game of no input at all.
    on_terminal --stdout "$work/file" wait signal:HUP "send:$replies\n"
    expect_ended "exit 0"
    expect_same "$transcripts/empty_input.out" "$work/file" \
      "the file after SIGHUP is not the game of no input at all"
    ;;

  paused-after-term | paused-after-int | paused-after-quit)
    # Whenever the output stops after an ending signal, before or inside its
    # handler's write, the game ends by it within the bound: its handler
    # never waits in write. The landed handler was caught by about one round
    # in thirty; the delays sweep where the handler looks and writes. Of 300
    # rounds, the signals taking turns, each case plays its own signal's.
    signals=(TERM INT QUIT)
    signal=${case_name#paused-after-} signal=${signal^^} first=0
    while [ "${signals[first]}" != "$signal" ]; do first=$((first + 1)); done
    for ((round = first; round < 300; round += 3)); do
      delay=$((round % 101))
      case_name="paused-after-${signal,,} (output stopped $delay us after SIG$signal)"
      on_terminal wait "pause-after:$signal:$delay" ends-within:0.25
      expect_ended "signal $signal"
    done
    ;;

  stop-key-orphaned)
    on_terminal wait 'send:\x1a' "send:$replies\n"
    expect_ended "exit 0"
    # Colours reset for a stop that does not happen are set again at once.
    for between in "" "$reset$colours"; do
      { printf '%s' "$colours"; crlf "$work/prompt"; printf '%s' "$between"
        crlf "$work/rest"; printf '%s' "$reset"; } >"$work/expected"
      cmp -s "$work/expected" "$work/transcript" && exit 0
    done
    expect_transcript "$work/expected" "after Ctrl-Z"
    ;;

  nonblocking-stdin)
    # Each reply comes only once the game waits for it on the empty pipe.
    on_pipes --nonblocking stdin "${typed_replies[@]}"
    expect_ended "exit 0"
    expect_transcript "$golden" "replies arriving late"
    ;;

  nonblocking-stdout)
    # Level 4 has 1000 zl, so each 4 (1250 zl) in race 1 is refused: what
    # the game writes between its second and third reads of race1_refusal,
    # which holds one refusal, again for each.
    refusals=20000
    { echo 4; awk -v n="$refusals" 'BEGIN { for (i = 0; i < n; i++) print 4 }'
      tail -n +3 "$transcripts/race1_refusal.in"; } >"$work/input"
    read_points "$transcripts/race1_refusal.in" >"$work/refusal-points"
    { read -r _; read -r shop; read -r refused; } <"$work/refusal-points"
    refusal=$transcripts/race1_refusal.out
    block=$(tail -c "+$((shop + 1))" "$refusal" | head -c "$((refused - shop))"; printf x)
    block=${block%x}
    { head -c "$shop" "$refusal"
      for ((i = 0; i < refusals; i++)); do printf '%s' "$block"; done
      tail -c "+$((refused + 1))" "$refusal"; } >"$work/expected"
    on_pipes --nonblocking stdout --stdin "$work/input"
    expect_ended "exit 0"
    expect_transcript "$work/expected" "output read slowly"
    ;;

  file-size-limit)
    spread_replies "$transcripts/won_level1.in" >"$work/input"
    status=0
    { run_game --limit fsize=1024 -- >"$work/transcript" 2>"$work/stderr" || status=$?
      cat >"$work/unread"; } <"$work/input"
    [ "$status" = 1 ] || fail "the game ended with status $status, not 1"
    game_text write-error "File too large" >"$work/stderr.expected"
    expect_same "$work/stderr.expected" "$work/stderr" \
      "standard error is not the one line about the write"
    head -c 1024 "$golden" >"$work/expected"
    expect_transcript "$work/expected" "output limited to 1024 bytes"
    [ "$(tr -d ' \n' <"$work/unread")" = MARKER ] ||
      fail "the game stopped reading before its last reply"
    ;;

  hangup-while-waiting)
    # No terminal is hung up: the pipe keeps every line of the game.
    on_pipes wait signal:HUP "send:$replies\n"
    expect_ended "exit 0"
    expect_transcript "$golden" "after SIGHUP"
    ;;

  small-stack)
    run_game --limit stack=65536 -- <"$transcripts/won_level1.in" >"$work/transcript" ||
      fail "the game ended with status $?"
    expect_transcript "$golden" "in a 64 KiB stack"
    ;;

  *) echo "check_stream_conditions.sh: no case $case_name" >&2; exit 2 ;;
esac
exit 0
