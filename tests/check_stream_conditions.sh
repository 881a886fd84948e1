#!/usr/bin/env bash
# Plays the built game under one condition of the world around its streams
# and checks the whole outcome: every byte it wrote, how it ended, and that
# it read its replies.
#   check_stream_conditions.sh CASE GAME TRANSCRIPTS_DIR
# On a terminal (a pseudo-terminal of tests/pty_session.py, TERM=xterm):
#   interrupt-key, quit-key, terminate: Ctrl-C, Ctrl-\ or SIGTERM at the
#     level prompt; the output ends in the colour reset, the game ends by
#     that signal
#   hangup-signal: SIGHUP at the level prompt, then the replies; the whole
#     game, exit 0
#   interrupt-ignored: Ctrl-C and Ctrl-\ at the level prompt of a game whose
#     parent ignores them, as a shell does for a background job: the whole
#     game, exit 0
#   hangup: the terminal goes away at the level prompt; exit 0
#   stop-key-orphaned: Ctrl-Z where no job-control shell can continue the
#     game (an orphaned process group): it goes on, coloured, to its end
# On pipes and files:
#   nonblocking-stdin: the replies arrive late on a non-blocking pipe
#   nonblocking-stdout: a non-blocking pipe read slowly, 20,000 refusals
#   file-size-limit: ulimit -f 1; the output stops at the limit, the game
#     reads on, says why on standard error and exits 1
#   hangup-while-waiting: SIGHUP while it waits on a pipe for the level
#   small-stack: ulimit -s 64
set -euo pipefail
case_name=$1 game=$2 transcripts=$3
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL ($case_name): $*"
  printf 'repro: bash %q %q %q %q\n' "$0" "$case_name" "$game" "$transcripts"
  exit 1
}

colours=$'\e[97;42m' reset=$'\e[0m'
golden=$transcripts/won_level1.out
replies=$(tr '\n' ' ' <"$transcripts/won_level1.in")
# Everything up to and including the level prompt, and the rest.
head -n 8 "$golden" >"$work/prompt"
tail -n +9 "$golden" >"$work/rest"
crlf() { sed 's/$/\r/' "$1"; }

# Runs the game on a pseudo-terminal through STEPs, with the signals in
# $ignored ignored when it starts; leaves what it wrote in $work/transcript
# and how it ended in $ended.
ignored=
on_terminal() {  # STEP...
  local command=("$game")
  [ -z "$ignored" ] || command=(sh -c "trap '' $ignored; exec \"\$0\"" "$game")
  ended=$(python3 "$here/pty_session.py" "$work/transcript" --set TERM=xterm \
    --unset NO_COLOR "$@" -- "${command[@]}") || fail "the terminal session failed"
}

expect_transcript() {  # EXPECTED_FILE WHAT
  cmp -s "$1" "$work/transcript" ||
    fail "$2: the output differs from the expected $(stat -c %s "$1") bytes, $(stat -c %s "$work/transcript") written: $(cmp "$1" "$work/transcript" 2>&1 | head -c 200); the last bytes written:
$(tail -c 120 "$work/transcript" | od -c | head -n 8)"
}

expect_ended() {  # HOW
  [ "$ended" = "$1" ] || fail "the game ended by '$ended', not '$1'"
}

# The replies of won_level1, each followed by more white space than one read
# of the game takes, and a marker far behind the last: a game that stops
# reading early leaves replies unread before the marker.
spread_replies() {
  local reply
  for reply in $replies; do
    printf '%s' "$reply"
    head -c 100000 /dev/zero | tr '\0' ' '
  done
  printf '\nMARKER'
}

level_prompt=' 4.Trudny\r\n'
case $case_name in
  interrupt-key | quit-key | terminate)
    case $case_name in
      interrupt-key) step='send:\x03' signal=INT ;;
      quit-key) step='send:\x1c' signal=QUIT ;;
      terminate) step='signal:TERM' signal=TERM ;;
    esac
    on_terminal "expect:$level_prompt" "$step"
    { printf '%s' "$colours"; crlf "$work/prompt"; printf '%s' "$reset"; } >"$work/expected"
    expect_transcript "$work/expected" "killed at the level prompt"
    expect_ended "signal $signal"
    ;;

  hangup-signal)
    on_terminal "expect:$level_prompt" signal:HUP "send:$replies\n"
    { printf '%s' "$colours"; crlf "$golden"; printf '%s' "$reset"; } >"$work/expected"
    expect_transcript "$work/expected" "after SIGHUP"
    expect_ended "exit 0"
    ;;

  interrupt-ignored)
    ignored='INT QUIT'
    on_terminal "expect:$level_prompt" 'send:\x03\x1c' "send:$replies\n"
    { printf '%s' "$colours"; crlf "$golden"; printf '%s' "$reset"; } >"$work/expected"
    expect_transcript "$work/expected" "with Ctrl-C and Ctrl-\\ ignored"
    expect_ended "exit 0"
    ;;

  hangup)
    on_terminal "expect:$level_prompt" hangup
    expect_ended "exit 0"
    ;;

  stop-key-orphaned)
    on_terminal "expect:$level_prompt" 'send:\x1a' "send:$replies\n"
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
    python3 "$here/nonblocking_pipe.py" stdin "$transcripts/won_level1.in" -- "$game" \
      >"$work/transcript" || fail "the game ended with status $?"
    expect_transcript "$golden" "replies arriving late"
    ;;

  nonblocking-stdout)
    # Level 4 has 1000 zl, so each 4 (1250 zl) in race 1 is refused: the
    # refusal line and race 1's nine opening lines again, lines 21 to 30 of
    # race1_refusal, which holds one refusal.
    refusals=20000
    { echo 4; awk -v n="$refusals" 'BEGIN { for (i = 0; i < n; i++) print 4 }'
      tail -n +3 "$transcripts/race1_refusal.in"; } >"$work/input"
    awk -v n="$refusals" 'NR <= 20 { print; next }
      NR <= 30 { block = block $0 "\n"; if (NR == 30) for (i = 0; i < n; i++) printf "%s", block; next }
      { print }' "$transcripts/race1_refusal.out" >"$work/expected"
    python3 "$here/nonblocking_pipe.py" stdout -- "$game" <"$work/input" \
      >"$work/transcript" || fail "the game ended with status $?"
    expect_transcript "$work/expected" "output read slowly"
    ;;

  file-size-limit)
    spread_replies >"$work/input"
    status=0
    { bash -c 'ulimit -f 1; exec "$0"' "$game" >"$work/transcript" 2>"$work/stderr" ||
        status=$?
      cat >"$work/unread"; } <"$work/input"
    [ "$status" = 1 ] || fail "the game ended with status $status, not 1"
    [ "$(cat "$work/stderr")" = "racing-manager: write error: File too large" ] ||
      fail "standard error is not the one line about the write: $(cat "$work/stderr")"
    head -c 1024 "$golden" >"$work/expected"
    expect_transcript "$work/expected" "output limited to 1024 bytes"
    [ "$(tr -d ' \n' <"$work/unread")" = MARKER ] ||
      fail "the game stopped reading before its last reply"
    ;;

  hangup-while-waiting)
    mkfifo "$work/in"
    "$game" <"$work/in" >"$work/transcript" &
    pid=$!
    exec 3>"$work/in"
    for _ in $(seq 600); do
      grep -q '^ 4\.Trudny$' "$work/transcript" && break
      sleep 0.05
    done
    kill -HUP "$pid"
    printf '%s\n' "$replies" >&3
    exec 3>&-
    status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "the game ended with status $status"
    expect_transcript "$golden" "after SIGHUP"
    ;;

  small-stack)
    bash -c 'ulimit -s 64; exec "$0"' "$game" <"$transcripts/won_level1.in" \
      >"$work/transcript" || fail "the game ended with status $?"
    expect_transcript "$golden" "in a 64 KiB stack"
    ;;

  *) echo "check_stream_conditions.sh: no case $case_name" >&2; exit 2 ;;
esac
exit 0
