#!/usr/bin/env bash
# Checks the web .zip: one folder holding the licence and each file as
# built (the page and what a host serves beside it), and nothing else.
#   check_zip.sh ZIP LICENSE FILE...
set -euo pipefail
zip=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")

folder=$(basename "$zip" .zip)
expected=$(for original; do echo "$folder/$(basename "$original")"; done | LC_ALL=C sort)
actual=$(cd "$work" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
status=0
if [ "$expected" != "$actual" ]; then
  echo "FAIL: the .zip holds (- expected, + actual):"
  diff <(echo "$expected") <(echo "$actual") || true
  status=1
fi
for original; do
  name=$(basename "$original")
  if [ -f "$work/$folder/$name" ] && ! cmp -s "$work/$folder/$name" "$original"; then
    echo "FAIL: $name in the .zip differs from $original"
    status=1
  fi
done
[ "$status" = 0 ] || echo "repro: cd \$(mktemp -d) && cmake -E tar xf '$zip' && find . -type f"
exit $status
