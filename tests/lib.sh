# What the test scripts share; sourced, never run.

# Takes the options every script that runs the game accepts, before its
# positional arguments: --crlf (the game writes CR LF, as a Windows build in
# text mode does), --launcher CMD (run the game through CMD, an emulator)
# and --wine (CMD is Wine). Sets `crlf`, `launcher` and `wine_option`, and leaves the rest in `arguments`.
#   parse_game_options POSITIONAL_COUNT "$@"
parse_game_options() {
  local positional=$1
  shift
  crlf=0
  launcher=()
  wine_option=
  while [ $# -gt "$positional" ]; do
    case $1 in
      --crlf) crlf=1; shift ;;
      --launcher) read -r -a launcher <<<"$2"; shift 2 ;;
      --wine) wine_option=--wine; shift ;;
      *) echo "$(basename "$0"): unknown option $1" >&2; exit 2 ;;
    esac
  done
  arguments=("$@")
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

# Makes the packages of the build BUILD_DIR into DIR/packages; on failure,
# shows CPack's log and ends the script.
#   make_packages BUILD_DIR DIR
make_packages() {
  # Packages of an earlier version would stand beside the new ones.
  rm -rf "$2/packages"
  cpack --config "$1/CPackConfig.cmake" -B "$2/packages" >"$2/cpack.log" ||
    { cat "$2/cpack.log"; exit 1; }
}

# Every check's start: a scratch directory `work`, removed at exit, and the
# command line that `fail` shows to run the check again.
#   start_check "$@"
start_check() {
  check_command=("$0" "$@")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Where `fail` reports: the check's own output, even from a step whose
  # output goes to a file.
  exec {report}>&1
}

# Says what failed (and the case, where `case_name` is set), shows what
# `failure_context`, if the script has one, adds, and the line that runs the
# check again; then ends the check with status 1.
#   fail TEXT...
fail() {
  {
    echo "FAIL${case_name:+ ($case_name)}: $*"
    if declare -F failure_context >/dev/null; then failure_context; fi
    printf 'repro: bash'; printf ' %q' "${check_command[@]}"; echo
  } >&"${report:-1}"
  exit 1
}

# A multi-case script's answer to --list: its cases, one a line, taken from
# the patterns of its `case` statement, which is the one list of them.
#   list_cases SCRIPT
list_cases() {
  sed -n 's/^  \([a-z0-9][a-z0-9 |-]*\))$/\1/p' "$1" | tr -d ' ' | tr '|' '\n'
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

# Where the game reads, as the harness finds them playing INPUT: the bytes
# written before each wait, one a line.
#   read_points INPUT GAME...
read_points() {
  local input=$1
  shift
  python3 "$(dirname "${BASH_SOURCE[0]}")/harness.py" read-points \
    ${wine_option:+"$wine_option"} "$input" -- "$@" ||
    fail "the harness could not find where the game reads $input"
}

# Checks that the file COPY is the project's LICENSE, byte for byte, with the
# line ends the platform's readers want (crlf=1: CR LF).
#   expect_licence COPY LICENSE
expect_licence() {
  [ -f "$1" ] || fail "there is no $(basename "$1")"
  with_line_ends "$2" "$work/licence.expected"
  cmp -s "$work/licence.expected" "$1" || {
    diff "$work/licence.expected" "$1" | cat -A | head -10
    fail "$(basename "$1") is not LICENSE$([ "$crlf" = 1 ] && echo ' with CR LF') (above)"
  }
}
