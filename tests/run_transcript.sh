#!/usr/bin/env bash
# Plays one golden transcript: GAME, given INPUT as its standard input, must
# write exactly EXPECTED on standard output, nothing on standard error, and
# end with status 0. GAME... is the game's command as CTest gives it (a
# cross build's emulator first); --crlf expects each line feed of EXPECTED
# as CR LF, as a Windows build in text mode writes it.
#   run_transcript.sh [--crlf] INPUT EXPECTED GAME...
set -euo pipefail
repro=$(printf ' %q' "$0" "$@")
line_end=
[ "$1" != --crlf ] || { line_end=$'\r'; shift; }
input=$1 expected=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s/\$/$line_end/" "$expected" >"$work/expected"
status=0
"$@" <"$input" >"$work/stdout" 2>"$work/stderr" || status=$?
faults=
[ "$status" = 0 ] || faults+=", exit status $status"
[ ! -s "$work/stderr" ] || faults+=", standard error: $(head -c 300 "$work/stderr" | cat -A)"
if ! cmp -s "$work/expected" "$work/stdout"; then
  diff -u <(cat -A "$work/expected") <(cat -A "$work/stdout") | tail -n +3 | head -60 || true
  faults+=", standard output not $(basename "$expected") (above: - expected, + actual)"
fi
[ -n "$faults" ] || exit 0
echo "FAIL: $(basename "$input"): ${faults#, }"
echo "repro: bash$repro"
exit 1
