#!/usr/bin/env bash
# Plays the built game under one condition of the world around its streams
# and checks the whole outcome: every byte it wrote, how it ended, and that
# it read its replies.
#   check_stream_conditions.sh --texts PROGRAM CASE TRANSCRIPTS_DIR GAME
#   check_stream_conditions.sh --list
# PROGRAM is the build's racing-texts, which gives the game's error lines; the
# colours a terminal receives are the golden files of tests/terminal.
# On a terminal (a pseudo-terminal of the driver's, TERM=xterm), where each
# line is in the game's colours and gives the terminal its own back
# (terminal_lines):
#   interrupt-key, quit-key, terminate: Ctrl-C, Ctrl-\ or SIGTERM at the
#     level prompt; the output is the lines up to it, the game ends by that
#     signal
#   hangup-signal: SIGHUP at the level prompt, then the replies: nothing
#     more written, exit 0; where SIGHUP was ignored from the start, as
#     nohup leaves it, the whole game
#   interrupt-ignored: Ctrl-C and Ctrl-\ at the level prompt of a game whose
#     parent ignores them, as a shell does for a background job: the whole
#     game, exit 0
#   hangup: the terminal goes away at the level prompt; exit 0
#   hangup-terminal-input: replies from the terminal, output to a file;
#     SIGHUP at the level prompt: no reply taken after it, the file holds
#     the game of no input at all, exit 0
#   hangup-as-replies-come: the same, the replies sent right behind the
#     SIGHUP, so that the game finds both as it wakes
#   paused-after-term, paused-after-int, paused-after-quit: SIGTERM, SIGINT
#     or SIGQUIT at the level prompt, and the terminal's output stopped
#     (tcflow) 0 to 100 microseconds later, 100 times each (300 rounds in
#     all, one case a signal so that they run side by side): each ends the
#     game by its signal within 250 ms
#   stop-key-orphaned: Ctrl-Z where no job-control shell can continue the
#     game (an orphaned process group): it goes on, coloured, to its end
#   killed-at-random, stopped-at-random: SIGKILL, or SIGSTOP and later
#     SIGCONT, at 16 moments of a typed game, after one of its replies (a
#     sequence of bash's RANDOM from a fixed seed, named on a failure): the
#     terminal has had whole lines, so its own colours; the stopped game
#     then plays on to the whole game
#   line-cut: the terminal's output left unread until the game sleeps in a
#     write it holds back, part of a line taken (200 refusals at level 4,
#     from a file); then SIGINT, SIGTERM, SIGQUIT, SIGTSTP or SIGHUP, and the
#     output read again: the line is finished before the signal takes
#     effect, and nothing follows it but for the stop, after which the game
#     plays on
#   write-only-input: standard input a terminal, and a file, open only for
#     writing (as nohup leaves a terminal): each the same read error, the
#     game of no input, exit 1
# Started as launchers start it (harness.py play --start), each 10 games
# with replies typed when it waits, and 10 with files, whole:
#   thread, lingering-thread: from a worker thread of the driver's that
#     ends at once, or once the game first waits: the parent lives on
#   setsid, setsid-fork: in a session of its own, so that the terminal is
#     not its controlling one: by setsid -w as a shell's job, killed once
#     the game waits, and by setsid -f, which ends at once: each a parent
#     that really ends, but no shell of the game's terminal
#   master-stdin, master-stdout: standard input, or output, a pty's master
#     side (whose slave side is raw); the other stream a pipe, then a file
#   pid-1: PID 1 of a PID namespace (unshare; as root, SKIP elsewhere); and
#     Ctrl-C, SIGTERM and SIGQUIT at the level prompt end it with the status
#     a shell gives for the signal (init ignores a signal's default action)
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
. "$(dirname "$0")/test_lib.sh"
start_game_check "case_name transcripts" "$@"

colours=$(terminal_bytes game-colours) reset=$(terminal_bytes reset)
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

# A game of COUNT refusals, its replies in $work/input and its lines in
# $work/expected. Level 4 has 1000 zl, so each 4 (1250 zl) in race 1 is
# refused: what the game writes between its second and third reads of
# race1_refusal, which holds one refusal, again for each.
refusing_game() {  # COUNT
  { echo 4; awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) print 4 }'
    tail -n +3 "$transcripts/race1_refusal.in"; } >"$work/input"
  read_points "$transcripts/race1_refusal.in" >"$work/refusal-points"
  local shop refused refusal=$transcripts/race1_refusal.out block i
  { read -r _; read -r shop; read -r refused; } <"$work/refusal-points"
  block=$(tail -c "+$((shop + 1))" "$refusal" | head -c "$((refused - shop))"; printf x)
  block=${block%x}
  { head -c "$shop" "$refusal"
    for ((i = 0; i < $1; i++)); do printf '%s' "$block"; done
    tail -c "+$((refused + 1))" "$refusal"; } >"$work/expected"
}

# Checks that the first BYTES of the transcript (all of it without) are
# whole lines of the terminal's file EXPECTED from its start, so that the
# terminal has its own colours after them.
{ terminal_bytes reset; printf '\r\n'; } >"$work/line-end"
expect_whole_lines() {  # EXPECTED WHAT [BYTES]
  local size=${3:-$(stat -c %s "$work/transcript")}
  head -c "$size" "$work/transcript" >"$work/shown"
  head -c "$size" "$1" >"$work/shown.expected"
  expect_same "$work/shown.expected" "$work/shown" "$2: the terminal's bytes are not the game's"
  [ "$size" -eq 0 ] ||
    tail -c "$(stat -c %s "$work/line-end")" "$work/shown" | cmp -s - "$work/line-end" ||
    fail "$2: the terminal's $size bytes end inside a line, in the game's colours: $(tail -c 40 "$work/shown" | od -An -c | tr -s ' ')"
}

# Plays 10 games typed, each reply when the game waits, with the play
# OPTIONs, and 10 with a file: its output to one (--stdout), or its
# replies from won_level1.in (--stdin). Each must print EXPECTED (typed) or
# FILES_EXPECTED (with the file), and exit 0.
ten_games_each() {  # EXPECTED FILES_EXPECTED --stdout|--stdin OPTION...
  local expected=$1 files_expected=$2 file=$3 round
  local files=(--stdout "$work/file") output=$work/file steps=()
  shift 3
  if [ "$file" = --stdin ]; then
    files=(--stdin "$transcripts/won_level1.in") output=$work/transcript
  else
    steps=("${typed_replies[@]}")
  fi
  for ((round = 1; round <= 10; round++)); do
    play_session "$@" "${typed_replies[@]}" -- "$game" || true
    [ "$ended" = "exit 0" ] && cmp -s "$expected" "$work/transcript" ||
      fail "game $round of 10, typed: ended by '$ended', $(stat -c %s "$work/transcript") bytes written"
    rm -f "$work/file"
    play_session "$@" "${files[@]}" "${steps[@]}" -- "$game" || true
    [ "$ended" = "exit 0" ] && cmp -s "$files_expected" "$output" ||
      fail "game $round of 10, with a file: ended by '$ended', $(stat -c %s "$output" 2>/dev/null || echo 0) bytes written"
  done
}

case $case_name in
  interrupt-key | quit-key | terminate)
    case $case_name in
      interrupt-key) step='send:\x03' signal=INT ;;
      quit-key) step='send:\x1c' signal=QUIT ;;
      terminate) step='signal:TERM' signal=TERM ;;
    esac
    on_terminal wait "$step"
    terminal_lines "$work/prompt" >"$work/expected"
    expect_transcript "$work/expected" "killed at the level prompt"
    expect_ended "signal $signal"
    ;;

  hangup-signal)
    on_terminal wait signal:HUP "send:$replies\n"
    terminal_lines "$work/prompt" >"$work/expected"
    expect_transcript "$work/expected" "after SIGHUP"
    expect_ended "exit 0"
    ignored=HUP
    on_terminal wait signal:HUP "send:$replies\n"
    terminal_lines "$golden" >"$work/expected"
    expect_transcript "$work/expected" "after SIGHUP, ignored from the start"
    expect_ended "exit 0"
    ;;

  interrupt-ignored)
    ignored='INT QUIT'
    on_terminal wait 'send:\x03\x1c' "send:$replies\n"
    terminal_lines "$golden" >"$work/expected"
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

  hangup-terminal-input | hangup-as-replies-come)
    # Replies from the terminal, the lines to a file: after the hang-up the
    # terminal gives the game no more, so its input ends at the level prompt
    # there, and the file keeps the game of no input at all; also where the
    # replies come with the hang-up, which the game must look at first.
    hang_up=(signal:HUP "send:$replies\n")
    [ "$case_name" = hangup-terminal-input ] || hang_up=("signal-and-send:HUP:$replies\n")
    on_terminal --stdout "$work/file" wait "${hang_up[@]}"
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
    terminal_lines "$golden" >"$work/expected"
    expect_transcript "$work/expected" "after Ctrl-Z"
    ;;

  killed-at-random | stopped-at-random)
    # The moments: after which reply, and how long after it.
    RANDOM=35
    read -r -a each <<<"$replies"
    terminal_lines "$golden" >"$work/expected"
    name=$case_name rest=()
    for ((round = 1; round <= 16; round++)); do
      after=$((RANDOM % ${#each[@]})) delay=$((RANDOM % 2000))
      steps=()
      for ((reply = 0; reply <= after; reply++)); do steps+=(wait "send:${each[reply]}\n"); done
      if [ "$name" = killed-at-random ]; then
        case_name="$name (round $round: SIGKILL $delay us after reply $((after + 1)))"
        on_terminal "${steps[@]}" "signal-after:KILL:$delay"
        expect_ended "signal KILL"
        expect_whole_lines "$work/expected" "killed"
      else
        case_name="$name (round $round: SIGSTOP $delay us after reply $((after + 1)))"
        for ((reply = after + 1; reply < ${#each[@]}; reply++)); do
          rest+=(wait "send:${each[reply]}\n")
        done
        on_terminal --marks "$work/marks" "${steps[@]}" "signal-after:STOP:$delay" stopped \
          signal:CONT "${rest[@]}"
        rest=()
        expect_ended "exit 0"
        expect_whole_lines "$work/expected" "stopped" "$(sed -n "$((after + 2))p" "$work/marks")"
        expect_transcript "$work/expected" "stopped, then continued"
      fi
    done
    ;;

  line-cut)
    # The terminal's buffer fills long before the game's end, mid-line.
    refusing_game 1000
    terminal_lines "$work/expected" >"$work/coloured"
    name=$case_name
    for signal in INT TERM QUIT TSTP HUP; do
      case_name="$name (SIG$signal)"
      # As a shell's job, so that the stop stops it.
      case $signal in
        TSTP)
          on_terminal --start job --stdin "$work/input" --marks "$work/marks" stall \
            "signal:$signal" stopped signal:CONT
          expect_ended "exit 0"
          expect_whole_lines "$work/coloured" "stopped" "$(sed -n 2p "$work/marks")"
          expect_transcript "$work/coloured" "stopped, then continued"
          ;;
        HUP)
          on_terminal --start job --stdin "$work/input" stall "signal:$signal"
          expect_ended "exit 0"
          expect_whole_lines "$work/coloured" "hung up"
          ;;
        *)
          on_terminal --start job --stdin "$work/input" stall "signal:$signal"
          expect_ended "signal $signal"
          expect_whole_lines "$work/coloured" "ended"
          ;;
      esac
    done
    ;;

  write-only-input)
    # The same for a terminal and a file: reading is refused at once.
    : >"$work/write-only"
    game_text read-error "Bad file descriptor" >"$work/stderr.expected"
    for input in terminal file; do
      case_name="write-only-input ($input)"
      # Replies typed on the terminal would be read through another file.
      options=(--over pty --set TERM=xterm "send:$replies\n")
      [ "$input" = terminal ] || options=(--stdin "$work/write-only")
      play_game "${options[@]}" --write-only-stdin --stdout "$work/stdout" \
        --stderr "$work/stderr" -- "$game"
      expect_ended "exit 1"
      expect_same "$work/stderr.expected" "$work/stderr" "standard error is not the read error"
      expect_same "$transcripts/empty_input.out" "$work/stdout" \
        "the output is not the game of no input"
    done
    ;;

  thread | lingering-thread | setsid | setsid-fork | master-stdin | master-stdout | pid-1)
    terminal=(--set TERM=xterm --unset NO_COLOR)
    case $case_name in
      master-stdin)
        ten_games_each "$golden" "$golden" --stdout --over pty-master-stdin "${terminal[@]}"
        ;;
      master-stdout)
        terminal_lines --lf "$golden" >"$work/coloured"
        ten_games_each "$work/coloured" "$work/coloured" --stdin --over pty-master-stdout \
          "${terminal[@]}"
        ;;
      *)
        if [ "$case_name" = pid-1 ] && ! unshare --pid --fork true 2>/dev/null; then
          echo "SKIP: needs root and PID namespaces (unshare --pid --fork)"
          exit 77
        fi
        terminal_lines "$golden" >"$work/coloured"
        start=(--over pty --start "$case_name" "${terminal[@]}")
        ten_games_each "$work/coloured" "$golden" --stdout "${start[@]}"
        ;;
    esac
    if [ "$case_name" = pid-1 ]; then
      # Not the terminal's key for SIGQUIT, which would end unshare too.
      terminal_lines "$work/prompt" >"$work/expected"
      for step in 'send:\x03|130' 'signal:TERM|143' 'signal:QUIT|131'; do
        play_game "${start[@]}" wait "${step%|*}" -- "$game"
        expect_ended "exit ${step#*|}"
        expect_transcript "$work/expected" "as PID 1, after ${step%|*} at the level prompt"
      done
    fi
    ;;

  nonblocking-stdin)
    # Each reply comes only once the game waits for it on the empty pipe.
    on_pipes --nonblocking stdin "${typed_replies[@]}"
    expect_ended "exit 0"
    expect_transcript "$golden" "replies arriving late"
    ;;

  nonblocking-stdout)
    refusals=20000
    refusing_game "$refusals"
    on_pipes --nonblocking stdout --stdin "$work/input"
    expect_ended "exit 0"
    expect_transcript "$work/expected" "output read slowly"
    ;;

  file-size-limit)
    spread_replies "$transcripts/won_level1.in" >"$work/input"
    status=0
    # bash's ulimit -f counts blocks of 1024 bytes, -s KiB.
    { (ulimit -f 1 && exec "$game") >"$work/transcript" 2>"$work/stderr" || status=$?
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
    (ulimit -s 64 && exec "$game") <"$transcripts/won_level1.in" >"$work/transcript" ||
      fail "the game ended with status $?"
    expect_transcript "$golden" "in a 64 KiB stack"
    ;;

  *) echo "check_stream_conditions.sh: no case $case_name" >&2; exit 2 ;;
esac
exit 0
