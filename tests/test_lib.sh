# What the test scripts share; sourced, never run.

tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The driver of the game's sessions, where a script plays it step by step
# (on a pty, a socket, Wine's console, in tmux) or asks where it waits; a
# plain run of the game is bash's own. It starts hundreds of times a suite:
# Debian's python3, which tools/packages installs, not the PATH's first (a
# wrapper such as pyenv's shim takes ten times as long to start); -S, since
# it needs the standard library alone.
driver=(/usr/bin/python3 -S "$tests_dir/harness.py")

# Takes the options every script that runs the game accepts, before its
# other arguments: --crlf (the game writes CR LF, as a Windows build in text
# mode does), --wine (the game is a Windows program under Wine) and --texts
# PROGRAM (the build's racing-texts, which prints the game's own texts and
# colour sequences by name). Sets `crlf`, `wine_option` and `texts`, and
# leaves the rest in `arguments`.
#   parse_game_options "$@"
parse_game_options() {
  crlf=0
  wine_option=
  texts=
  while [ $# -gt 0 ]; do
    case $1 in
      --crlf) crlf=1; shift ;;
      --wine) wine_option=--wine; shift ;;
      --texts) texts=$2; shift 2 ;;
      --*) echo "$(basename "$0"): unknown option $1" >&2; exit 2 ;;
      *) break ;;
    esac
  done
  arguments=("$@")
}

# The start of a script that runs the game. With --list, a multi-case
# script's cases; else its options (parse_game_options), then an argument
# for each NAME, set as a variable of that name, then the game's command as
# CTest gives it, the last arguments: `emulator`, the words that run a
# program of another machine (qemu-user and its options, cmake/wine-run;
# none for this machine's), and `game`, the game itself; then start_check.
# The game runs as "${emulator[@]}" "$game" ARG...
#   start_game_check "NAME..." "$@"
start_game_check() {
  local names name
  read -r -a names <<<"$1"
  shift
  [ "${1:-}" != --list ] || { list_cases "$0"; exit 0; }
  parse_game_options "$@"
  [ ${#arguments[@]} -ge ${#names[@]} ] ||
    { echo "usage: $(basename "$0") [OPTION...] ${names[*]^^} [EMULATOR...] GAME" >&2; exit 2; }
  for name in "${names[@]}"; do
    printf -v "$name" '%s' "${arguments[0]}"
    arguments=("${arguments[@]:1}")
  done
  game=
  emulator=()
  if [ ${#arguments[@]} -gt 0 ]; then
    game=${arguments[-1]}
    emulator=("${arguments[@]:0:${#arguments[@]}-1}")
  fi
  start_check "$@"
}

# The start of a check of the project's own files and tools, whose
# arguments are CASE SOURCE_DIR and the case's own: with --list, the
# script's cases; else `case_name` and `source` set, then start_check.
#   start_tool_check "$@"
start_tool_check() {
  [ "${1:-}" != --list ] || { list_cases "$0"; exit 0; }
  case_name=$1 source=$2
  start_check "$@"
}

# Every check's start: a scratch directory `work`, removed at exit, and the
# command line that `fail` shows to run the check again. From here on a
# command that fails where no check expected it fails the check, saying
# which, as `fail` does.
#   start_check "$@"
start_check() {
  check_command=("$0" "$@")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Where `fail` reports: the check's own output, even from a step whose
  # output goes to a file.
  exec {report}>&1
  set -o errtrace
  trap 'unexpected_failure $? "$BASH_COMMAND" "${BASH_SOURCE[0]}" "$LINENO"' ERR
}

# Says what failed (and the case, where `case_name` is set), shows what
# `failure_context`, if the script has one, adds, and the line that runs the
# check again; then ends the check with status 1.
#   fail TEXT...
fail() {
  trap - ERR
  # A subshell's failure is said once: the shell around it only ends.
  [ -z "${work:-}" ] || : >"$work/failed"
  {
    echo "FAIL${case_name:+ ($case_name)}: $*"
    if declare -F failure_context >/dev/null; then failure_context || true; fi
    printf 'repro: bash'; printf ' %q' "${check_command[@]}"; echo
  } >&"${report:-1}"
  exit 1
}

unexpected_failure() {  # STATUS COMMAND FILE LINE
  [ ! -e "$work/failed" ] || exit 1
  fail "$(basename "$3"):$4: $2: status $1"
}

# A multi-case script's answer to --list: its cases, one a line, taken from
# the patterns of its `case` statement, which is the one list of them. A
# pattern is read on a line of its own; one that shares its line would be a
# case no suite runs, so it fails the list instead.
#   list_cases SCRIPT
list_cases() {
  local pattern='^  ([a-z0-9][a-z0-9 |-]*)\)'
  if grep -nE "$pattern *[^ ]" "$1" >&2; then
    echo "$(basename "$1"): a case's pattern shares its line (above): give it one of its own" >&2
    return 2
  fi
  sed -nE "s/$pattern\$/\\1/p" "$1" | tr -d ' ' | tr '|' '\n'
}

# Plays COMMAND, through the emulator, in a session of the driver's: its
# `play` OPTIONs and STEPs. Every byte written is left in $work/transcript,
# and how it ended ("exit N", "signal NAME"), or the step that failed, in
# `ended`; the status says whether every step went as it says.
#   play_session [OPTION...] STEP... -- COMMAND...
play_session() {
  local session=()
  while [ "$1" != -- ]; do session+=("$1"); shift; done
  shift
  ended=$("${driver[@]}" play ${wine_option:+"$wine_option"} --output "$work/transcript" \
    "${session[@]}" -- "${emulator[@]}" "$@")
}

# The same, where a step that fails fails the check.
#   play_game [OPTION...] STEP... -- COMMAND...
play_game() {
  play_session "$@" || fail "the session failed: $ended"
}

# Where the game reads, as the driver finds them playing INPUT: the bytes
# written before each wait, one a line.
#   read_points INPUT
read_points() {
  "${driver[@]}" read-points ${wine_option:+"$wine_option"} "$1" -- "${emulator[@]}" "$game" ||
    fail "the driver could not find where the game reads $1"
}

# What a terminal receives from the game for NAME (game-colours, erase, reset),
# as a golden file of tests/terminal holds it, written by hand.
#   terminal_bytes NAME
terminal_bytes() {
  cat "$tests_dir/terminal/$1" || fail "no golden terminal bytes '$1'"
}

# The lines of FILE as a terminal receives them from the game: each the
# game's colours, the row erased in them, the text, the terminal's own
# colours and the line feed, which the terminal turns into CR LF; with
# --lf, as a pty's master side gives them, which turns nothing.
#   terminal_lines [--lf] FILE
terminal_lines() {
  local cr=$'\r' start end
  [ "$1" != --lf ] || { cr=; shift; }
  start=$(terminal_bytes game-colours; terminal_bytes erase) end=$(terminal_bytes reset)
  sed "s/^/$start/; s/\$/$end$cr/" "$1"
}

# The game's own text NAME, as racing-texts prints it from the game's
# constants, through the emulator.
#   game_text NAME [ARG...]
game_text() {
  [ -n "$texts" ] || fail "no --texts PROGRAM to print the game's '$1'"
  "${emulator[@]}" "$texts" "$@" || fail "racing-texts could not print '$*'"
}

# Fails, showing the difference (cat -A; - expected, + actual), unless the
# files EXPECTED and ACTUAL are the same bytes.
#   expect_same EXPECTED ACTUAL WHAT
expect_same() {
  cmp -s "$1" "$2" && return
  diff -u <(cat -A "$1") <(cat -A "$2") | tail -n +3 | head -60 || true
  fail "$3 (above: - expected, + actual)"
}

# Writes the golden transcript GOLDEN to COPY with the line ends the game
# writes: one set of goldens serves every platform.
#   with_line_ends GOLDEN COPY
with_line_ends() {
  if [ "$crlf" = 1 ]; then
    sed 's/$/\r/' "$1" >"$2"
  else
    cp "$1" "$2"
  fi
}

# The replies of the transcript INPUT, each followed by more white space
# than one read of the game takes, and a marker far behind the last: a game
# that stops reading early leaves replies unread before the marker.
#   spread_replies INPUT
spread_replies() {
  local reply
  for reply in $(cat "$1"); do
    printf '%s' "$reply"
    head -c 100000 /dev/zero | tr '\0' ' '
  done
  head -c 200000 /dev/zero | tr '\0' '\n'
  printf 'MARKER'
}

# Makes the packages of the build BUILD_DIR into DIR/packages; on failure,
# shows CPack's log and ends the script.
#   make_packages BUILD_DIR DIR
make_packages() {
  # Packages of an earlier version would stand beside the new ones.
  rm -rf "$2/packages"
  cpack --config "$1/CPackConfig.cmake" -B "$2/packages" >"$2/cpack.log" ||
    { cat "$2/cpack.log"; fail "CPack could not make the packages (above)"; }
}

# Checks that the file COPY is the project's LICENSE, byte for byte, with the
# line ends the platform's readers want (crlf=1: CR LF).
#   expect_licence COPY LICENSE
expect_licence() {
  [ -f "$1" ] || fail "there is no $(basename "$1")"
  with_line_ends "$2" "$work/licence.expected"
  expect_same "$work/licence.expected" "$1" \
    "$(basename "$1") is not LICENSE$([ "$crlf" = 1 ] && echo ' with CR LF')"
}
