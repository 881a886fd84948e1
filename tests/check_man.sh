#!/usr/bin/env bash
# Checks that the man page renders without a single warning, both through
# groff and through man.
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
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
  grep -q "^$section" "$work/text" || { echo "FAIL: no $section section"; status=1; }
done
exit $status
