#!/usr/bin/env bash
# Checks the web .zip: one folder holding the page as built and the licence,
# and nothing else.
#   check_zip.sh ZIP PAGE LICENSE
set -euo pipefail
zip=$1 page=$2 licence=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")

folder=$(basename "$zip" .zip)
expected=$(printf '%s\n' "$folder/LICENSE" "$folder/racing-manager.html")
actual=$(cd "$work" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
status=0
if [ "$expected" != "$actual" ]; then
  echo "FAIL: the .zip holds (- expected, + actual):"
  diff <(echo "$expected") <(echo "$actual") || true
  status=1
fi
for pair in "racing-manager.html:$page" "LICENSE:$licence"; do
  name=${pair%%:*} original=${pair#*:}
  if [ -f "$work/$folder/$name" ] && ! cmp -s "$work/$folder/$name" "$original"; then
    echo "FAIL: $name in the .zip differs from $original"
    status=1
  fi
done
[ "$status" = 0 ] || echo "repro: cd \$(mktemp -d) && cmake -E tar xf '$zip' && find . -type f"
exit $status
