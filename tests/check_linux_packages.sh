#!/usr/bin/env bash
# Makes the .deb and the .tar.gz of a build, checks what they hold, and plays
# one golden transcript with the binary installed from the .deb.
#   check_linux_packages.sh BUILD_DIR TRANSCRIPTS_DIR
set -euo pipefail
build=$1 transcripts=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_packages "$build" "$work"
deb=$(ls "$work"/packages/*.deb)
tgz=$(ls "$work"/packages/*.tar.gz)

status=0
[ "$(dpkg-deb -f "$deb" Package)" = racing-manager ] || { echo "FAIL: package name"; status=1; }
[ "$(dpkg-deb -f "$deb" Section)" = games ] || { echo "FAIL: section is not games"; status=1; }

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/racing-manager usr/share/man/man6/racing-manager.6; do
  [ -f "$work/root/$file" ] || { echo "FAIL: the .deb has no /$file"; status=1; }
done
tar -tzf "$tgz" >"$work/tgz.list"
for file in bin/racing-manager share/man/man6/racing-manager.6; do
  grep -q "/$file\$" "$work/tgz.list" || { echo "FAIL: the .tar.gz has no $file"; status=1; }
done

bash "$here/run_transcript.sh" "$work/root/usr/bin/racing-manager" \
  "$transcripts/won_level1.in" "$transcripts/won_level1.out" || status=1
exit $status
