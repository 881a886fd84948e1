#!/usr/bin/env bash
# Checks that the man page, as the build configures it, renders without a
# single warning through groff, man and mandoc's lint, and has every
# section a reader looks for.
#   check_man.sh PAGE
set -euo pipefail
page=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
if ! groff -man -t -ww -z "$page" 2>"$work/groff" || [ -s "$work/groff" ]; then
  echo "FAIL: groff -man -ww warns about $page:"; cat "$work/groff"; status=1
fi
if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" >"$work/text" 2>"$work/man" ||
   [ -s "$work/man" ]; then
  echo "FAIL: man -l warns about $page:"; cat "$work/man"; status=1
fi
if ! mandoc -Tlint -Wwarning "$page" >"$work/mandoc" 2>&1 || [ -s "$work/mandoc" ]; then
  echo "FAIL: mandoc -Tlint warns about $page:"; cat "$work/mandoc"; status=1
fi
if grep -n '@[A-Za-z_]*@' "$page"; then
  echo "FAIL: the build left placeholders in $page"; status=1
fi
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES BUGS "SEE ALSO"; do
  grep -q "^$section" "$work/text" || { echo "FAIL: no $section section"; status=1; }
done
exit $status
