#!/usr/bin/env bash
# Runs lintian, pedantic and with its informational tags, on the one .deb in
# DIR; fails on any error or warning it reports. Exits 77 (skipped) where
# lintian is not installed.
#   check_lintian.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/test_lib.sh"
start_check "$@"
command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
debs=("$1"/*.deb)
[ -f "${debs[0]}" ] || fail "no .deb in $1"

# As root lintian says so on standard error; the tags are on standard output.
lintian_status=0
lintian --pedantic -I -E --no-tag-display-limit "${debs[@]}" >"$work/tags" 2>"$work/stderr" ||
  lintian_status=$?
cat "$work/tags"
grep -v 'running with root privileges' "$work/stderr" || true
if grep -q '^[EW]: ' "$work/tags"; then
  fail "lintian reports errors or warnings"
elif [ "$lintian_status" -ne 0 ]; then
  fail "lintian exited with status $lintian_status"
fi
exit 0
