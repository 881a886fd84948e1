# What the test scripts share; sourced, never run.

# Takes the options every script that runs the game accepts, before its
# positional arguments: --crlf (the game writes CR LF, as a Windows build in
# text mode does) and --launcher CMD (run the game through CMD, an
# emulator). Sets `crlf` and `launcher`, and leaves the rest in `arguments`.
#   parse_game_options POSITIONAL_COUNT "$@"
parse_game_options() {
  local positional=$1
  shift
  crlf=0
  launcher=()
  while [ $# -gt "$positional" ]; do
    case $1 in
      --crlf) crlf=1; shift ;;
      --launcher) read -r -a launcher <<<"$2"; shift 2 ;;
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
  cpack --config "$1/CPackConfig.cmake" -B "$2/packages" >"$2/cpack.log" ||
    { cat "$2/cpack.log"; exit 1; }
}

# The packaging scripts' common start: a scratch directory `work`, removed at
# exit, and a `status` that `fail` sets; end with finish_package_check,
# which exits with that status and, after a failure, the line that runs the
# script again.
#   start_package_check "$@"
start_package_check() {
  package_check_command=("$0" "$@")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
}

fail() {
  echo "FAIL: $*"
  status=1
}

finish_package_check() {
  if [ "$status" -ne 0 ]; then
    printf 'repro: bash'; printf ' %q' "${package_check_command[@]}"; echo
  fi
  exit "$status"
}

# Checks that the file COPY is the project's LICENSE, byte for byte, with the
# line ends the platform's readers want (crlf=1: CR LF).
#   expect_licence COPY LICENSE
expect_licence() {
  [ -f "$1" ] || { fail "there is no $(basename "$1")"; return; }
  with_line_ends "$2" "$work/licence.expected"
  cmp -s "$work/licence.expected" "$1" || {
    fail "$(basename "$1") is not LICENSE$([ "$crlf" = 1 ] && echo ' with CR LF'):"
    diff "$work/licence.expected" "$1" | cat -A | head -10
  }
}
