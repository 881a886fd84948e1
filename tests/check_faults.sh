#!/usr/bin/env bash
# Plays the built game under one hostile condition and checks that it still
# plays to its end, having read its replies to the end, with exit status 0;
# or, where its output was lost or its input could not be read, with exit
# status 1 and the reason in one line on standard error.
#   check_faults.sh [--crlf] [--wine] --texts PROGRAM CASE TRANSCRIPTS_DIR [EMULATOR...] GAME
#   check_faults.sh --list     the cases, as its `case` statement has them
# --crlf expects the golden transcripts' line feeds as CR LF; --wine says
# that the EMULATOR is Wine; PROGRAM is the build's racing-texts. A game
# that hangs is CTest's to end, by the test's TIMEOUT.
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
start_game_check "case_name transcripts" "$@"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# A golden transcript with the line ends the game writes.
golden() {  # NAME
  with_line_ends "$transcripts/$1.out" "$work/$1.golden"
  echo "$work/$1.golden"
}

expect_status_0() {  # STATUS WHAT
  [ "$1" -eq 0 ] || fail "$2 ended with status $1 (above 128: killed by signal $(($1 - 128)))"
}

expect_quiet_stderr() {
  [ ! -s "$work/stderr" ] || fail "standard error is not empty: $(head -c 300 "$work/stderr")"
}

# A game whose output was lost for REASON, the system's words for it: exit
# status 1, and that said once on standard error, in the game's words.
expect_write_error() {  # STATUS REASON
  [ "$1" -eq 1 ] || fail "the game ended with status $1 after losing its output, not 1"
  game_text write-error "$2" >"$work/said"
  with_line_ends "$work/said" "$work/stderr.expected"
  expect_same "$work/stderr.expected" "$work/stderr" \
    "standard error is not the one line about the write"
}

# A game whose input could not be read for REASON (the first of the two that
# is not empty: under Wine, then the system's): exit status 1, and that said
# once on standard error, in the game's words.
expect_read_error() {  # STATUS WINE_REASON REASON
  [ "$1" -eq 1 ] || fail "the game ended with status $1 after its input failed, not 1"
  game_text read-error "${2:-$3}" >"$work/said"
  with_line_ends "$work/said" "$work/stderr.expected"
  expect_same "$work/stderr.expected" "$work/stderr" \
    "standard error is not the one line about the read"
}

# Peak resident memory of a game reading an input varies from run to run
# (by a few hundred KiB for a dynamically linked game, more under Wine:
# where the loader and the stack land). So each input's figure is the
# median of several runs: the least would let one unusually small run of
# the small game make the gap look wide. A game whose memory grows with
# its 50 MB input is far above the bound in every run, whatever the count.

# Appends to ARRAY the peaks, in KiB, of five more runs of the game reading
# INPUT.
add_peaks_kib() {  # ARRAY INPUT
  local -n peaks=$1
  local peak
  for _ in 1 2 3 4 5; do
    # GNU time's figure is its last line, after any about the status.
    /usr/bin/time -f %M -o "$work/peak" "${emulator[@]}" "$game" <"$2" >/dev/null 2>"$work/stderr" ||
      fail "the game reading $2 ended with status $?: $(head -c 300 "$work/stderr")"
    peak=$(tail -n 1 "$work/peak")
    [[ $peak =~ ^[0-9]+$ ]] || fail "/usr/bin/time gave no peak: $peak"
    peaks+=("$peak")
  done
}

median() {  # NUMBER...
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Plays INPUT, compares the whole output with GOLDEN, and checks that memory
# did not grow with the input beyond what one small game takes: runs are
# added, five of each at a time up to 25, while the medians differ by more
# than the bound.
expect_golden_in_bounded_memory() {  # INPUT GOLDEN SMALL_INPUT
  [ -x /usr/bin/time ] ||
    fail "peak memory is measured with /usr/bin/time, which is missing: install the package time"
  local status=0
  "${emulator[@]}" "$game" <"$1" >"$work/stdout" 2>"$work/stderr" || status=$?
  expect_status_0 "$status" "the game"
  expect_quiet_stderr
  expect_same "$(golden "$2")" "$work/stdout" "the output differs from $2's"
  local small_peaks=() big_peaks=() small big runs
  for runs in 5 10 15 20 25; do
    add_peaks_kib small_peaks "$3"
    add_peaks_kib big_peaks "$1"
    small=$(median "${small_peaks[@]}") big=$(median "${big_peaks[@]}")
    [ $((big - small)) -le 256 ] && return 0
  done
  fail "peak memory grew with the input: ${small} KiB for a small one, ${big} KiB for $(stat -c %s "$1") bytes (medians of $runs runs each)"
}

case $case_name in
  stdout-closed)
    # Standard input is a file shared with a cat that prints what the game
    # left unread: nothing but white space and the marker.
    spread_replies "$transcripts/won_level1.in" >"$work/spread"
    status=0
    { "${emulator[@]}" "$game" >&- 2>"$work/stderr" || status=$?; cat >"$work/rest"; } <"$work/spread"
    expect_write_error "$status" "Bad file descriptor"
    [ "$(tr -d ' \n' <"$work/rest")" = MARKER ] ||
      fail "the game stopped reading before its last reply"
    ;;

  reader-exits)
    # The reader takes the first line and goes; only then do the replies
    # arrive, so the game meets the closed pipe on its very next line.
    spread_replies "$transcripts/won_level1.in" >"$work/spread"
    mkfifo "$work/out" "$work/in"
    { first=
      IFS= read -r first <"$work/out" || true
      printf '%s\n' "$first" >"$work/first"
      : >"$work/gone"; } &
    # Everything up to the last reply, which is 1 byte after 6 of 100001:
    # a game that stopped reading earlier leaves the writer facing a pipe
    # with no reader and more than the pipe holds still to write.
    { while [ ! -e "$work/gone" ]; do sleep 0.01; done
      written=0
      head -c 600007 "$work/spread" || written=$?
      echo "$written" >"$work/writer"; } >"$work/in" &
    status=0
    "${emulator[@]}" "$game" <"$work/in" >"$work/out" 2>"$work/stderr" || status=$?
    wait
    expect_status_0 "$status" "the game"
    expect_quiet_stderr
    [ "$(tr -d '\r' <"$work/first")" = "$(head -n 1 "$transcripts/won_level1.out")" ] ||
      fail "the reader did not get the first line"
    [ "$(cat "$work/writer")" = 0 ] || fail "the game stopped reading before its last reply"
    ;;

  reader-takes-ten-bytes)
    status=0
    "${emulator[@]}" "$game" <"$transcripts/won_level1.in" 2>"$work/stderr" |
      head -c 10 >"$work/first" || status=$?
    expect_status_0 "$status" "the game"
    expect_quiet_stderr
    [ "$(wc -c <"$work/first")" -eq 10 ] || fail "the reader did not get its ten bytes"
    ;;

  reader-resets-connection)
    # Standard output is a loopback TCP connection whose reader takes 20
    # bytes and closes it with more unread, which resets it; only then do
    # the replies come, so the game's next line meets the reset.
    play_session --over socket --stderr "$work/stderr" read:20 hangup \
      "send:$(cat "$transcripts/won_level1.in")\n" exits:0 -- "$game" ||
      fail "the game on a reset connection: $ended"
    expect_quiet_stderr
    head -c 20 "$(golden won_level1)" >"$work/first"
    expect_same "$work/first" "$work/transcript" "the reader did not get the first 20 bytes"
    ;;

  dev-full)
    status=0
    "${emulator[@]}" "$game" <"$transcripts/won_level1.in" >/dev/full 2>"$work/stderr" ||
      status=$?
    expect_write_error "$status" "No space left on device"
    ;;

  full-file-system)
    # A file system of its own, filled up, in a mount namespace of its own:
    # as root, or as a user who may make one.
    namespace=(unshare --mount)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --map-root-user --mount)
    "${namespace[@]}" true 2>/dev/null || {
      echo "SKIP: no mount namespace can be made here"
      exit 77
    }
    # The game runs in there, on a file of the full system.
    mkdir "$work/full"
    status=0
    "${namespace[@]}" bash -c '
      dir=$1
      shift
      mount -t tmpfs -o size=16k tmpfs "$dir" || exit 99
      head -c 100000 /dev/zero >"$dir/fill" 2>/dev/null
      exec "$@" >"$dir/game.txt"' bash "$work/full" "${emulator[@]}" "$game" \
      <"$transcripts/won_level1.in" 2>"$work/stderr" || status=$?
    [ "$status" -ne 99 ] || fail "no file system could be mounted: $(cat "$work/stderr")"
    expect_write_error "$status" "No space left on device"
    ;;

  stdin-closed | stdin-dev-null | stdin-directory)
    # Every reply counts as 0 either way; an input that could not be read,
    # unlike one that ended, is said once at the end and fails the game.
    status=0
    case $case_name in
      stdin-closed) "${emulator[@]}" "$game" <&- >"$work/stdout" 2>"$work/stderr" || status=$? ;;
      stdin-dev-null)
        "${emulator[@]}" "$game" </dev/null >"$work/stdout" 2>"$work/stderr" || status=$? ;;
      # A directory opens for reading, and no read of it succeeds.
      stdin-directory)
        "${emulator[@]}" "$game" <"$transcripts" >"$work/stdout" 2>"$work/stderr" || status=$? ;;
    esac
    expect_same "$(golden empty_input)" "$work/stdout" \
      "the game without input did not play every reply as 0"
    case $case_name in
      stdin-dev-null)
        expect_status_0 "$status" "the game"
        expect_quiet_stderr ;;
      # Wine hands the game no handle it can read for either, which its C
      # runtime calls an invalid argument.
      stdin-closed) expect_read_error "$status" "${wine_option:+Invalid argument}" "Bad file descriptor" ;;
      stdin-directory) expect_read_error "$status" "${wine_option:+Invalid argument}" "Is a directory" ;;
    esac
    ;;

  huge-number)
    { head -c 50000000 /dev/zero | tr '\0' '9'; printf '\n1\n2\n'; } >"$work/input"
    expect_golden_in_bounded_memory "$work/input" level_out_of_range \
      "$transcripts/level_out_of_range.in"
    ;;

  huge-white-space)
    { head -c 50000000 /dev/zero | tr '\0' ' '; printf '4'; } >"$work/input"
    expect_golden_in_bounded_memory "$work/input" level4_then_input_ends \
      "$transcripts/level4_then_input_ends.in"
    ;;

  million-refusals)
    # Level 4 has 1000 zl, so each 4 (1250 zl) in race 1 is refused: each
    # refusal writes again what the game writes between its second and its
    # third reads of race1_refusal, which holds one. Without refusals the
    # game is level4_then_input_ends.
    refusals=1000000
    awk -v n="$refusals" 'BEGIN { for (i = 0; i <= n; i++) print 4 }' >"$work/input"
    read_points "$transcripts/race1_refusal.in" >"$work/refusal-points"
    { read -r _; read -r shop; read -r refused; } <"$work/refusal-points"
    block_lines=$(head -c "$refused" "$(golden race1_refusal)" |
      tail -c "+$((shop + 1))" | wc -l)
    plain_lines=$(wc -l <"$transcripts/level4_then_input_ends.out")
    expected=$((plain_lines + refusals * block_lines))
    status=0
    "${emulator[@]}" "$game" <"$work/input" 2>"$work/stderr" |
      awk 'END { print NR; print }' >"$work/summary" || status=$?
    expect_status_0 "$status" "the game"
    expect_quiet_stderr
    { read -r lines; IFS= read -r last; } <"$work/summary"
    [ "$lines" -eq "$expected" ] || fail "$lines lines, expected $expected"
    [ "${last%$'\r'}" = "$(tail -n 1 "$transcripts/won_level1.out")" ] ||
      fail "the last line is '$last', not the farewell"
    ;;

  *)
    echo "check_faults.sh: no case $case_name" >&2
    exit 2
    ;;
esac
exit 0
