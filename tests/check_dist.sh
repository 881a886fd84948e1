#!/usr/bin/env bash
# The files of a release as tools/dist wrote them, each looked into as
# the suite looks into those it makes the same way: every tarball, its game
# under its machine's qemu-user from cmake/linux-machines where it is not
# this machine's; every .deb's contents, lintian on them all, and each
# installed into a fresh root of its machine's Debian, played and purged;
# the Windows zip's contents, and its game under Wine; the web zip's
# licence, and its page playing every transcript in headless Chromium
# (Debian's python3, with Selenium); the Debian source packages built, as
# the notices, BUILDINFO and the SBOM name them; SHA256SUMS.asc, where there
# is one, by a key the caller's gpg knows.
#   check_dist.sh DIST_DIR SOURCE_DIR
set -euo pipefail
dist=$(realpath "$1") source=$(realpath "$2")
tests=$(cd "$(dirname "$0")" && pwd)
transcripts=$tests/transcripts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# Each check whole within half an hour: outside CTest, whose TIMEOUT ends
# the suite's, coreutils' timeout ends a game that hangs.
check() {  # SCRIPT ARGUMENT...
  echo "== $*"
  local got=0
  timeout 1800 bash "$tests/$1" "${@:2}" || got=$?
  [ "$got" -ne 124 ] || echo "FAIL: $1 still ran after half an hour, and was stopped"
  [ "$got" -eq 0 ] || { [ "$got" -eq 77 ] && [ "$1" != check_linux_packages.sh ]; } || status=1
}

host=$(uname -m) found=0
for tarball in "$dist"/racing-manager-*-linux-*.tar.gz; do
  [ -f "$tarball" ] || continue
  found=1
  machine=${tarball##*-linux-} machine=${machine%.tar.gz}
  emulator=()
  if [ "$machine" != "$host" ]; then
    # The table's qemu-user and its options, a word each.
    qemu=$("$source/tools/machines" --of "$machine" qemu) ||
      { echo "FAIL: no line of cmake/linux-machines for $tarball"; status=1; continue; }
    read -r -a emulator <<<"$qemu"
  fi
  check check_linux_packages.sh tarball "$tarball" "$source" "$transcripts" "${emulator[@]}"
done
native=$(dpkg --print-architecture)
for deb in "$dist"/*.deb; do
  [ -f "$deb" ] || continue
  found=1
  arch=$(dpkg-deb -f "$deb" Architecture)
  if [ "$arch" = "$native" ]; then
    check check_linux_packages.sh deb "$deb" "$source" "$transcripts"
    check check_foreign_deb.sh "$deb" none "$transcripts"
  else
    qemu=$("$source/tools/machines" debian qemu | awk -F '\t' -v arch="$arch" '$1 == arch { print $2 }')
    check check_foreign_deb.sh "$deb" "$qemu" "$transcripts"
  fi
done
check check_lintian.sh "$dist"
# The Windows zip, its game under Wine in a prefix of its own.
for zip in "$dist"/*-win64.zip; do
  [ -f "$zip" ] || continue
  found=1
  export WINEPREFIX=$work/wineprefix
  bash "$source/cmake/wine-run" --start
  check check_windows_zip.sh "$zip" "$transcripts" "$source" "$source/cmake/wine-run"
  bash "$source/cmake/wine-run" --stop
done
# The web zip: the licence beside the page, which plays every transcript
# in headless Chromium as the page's own suite plays the build's.
for zip in "$dist"/*-web.zip; do
  [ -f "$zip" ] || continue
  found=1
  echo "== the page of $zip"
  rm -rf "$work/web" && mkdir "$work/web"
  (cd "$work/web" && cmake -E tar xf "$zip")
  folder=$work/web/$(basename "$zip" .zip)
  cmp -s "$folder/LICENSE" "$source/LICENSE" || { echo "FAIL: $zip holds no LICENSE that is the project's"; status=1; }
  /usr/bin/python3 "$tests/web/test_typing.py" "$folder/racing-manager.html" "$transcripts" TranscriptsTest ||
    { echo "FAIL: the page of $zip does not play the transcripts (above)"; status=1; }
done
[ "$found" = 1 ] || { echo "FAIL: no tarball, .deb or zip in $dist"; status=1; }

# Each Debian source package that a tarball's notices name (src:NAME) is
# the version BUILDINFO's Built-Sources and the SBOM name.
echo "== the source packages built, in NOTICES, BUILDINFO and the SBOM"
for tarball in "$dist"/racing-manager-*-linux-*.tar.gz; do
  [ -f "$tarball" ] || continue
  tar -xzOf "$tarball" --wildcards '*/NOTICES' | sed -n 's/^Package: .*src:\([^ ]*\) (= \([^)]*\)).*/\1 \2/p'
done | sort -u >"$work/built"
sed -n 's/^Built-Sources: //p' "$dist/BUILDINFO" | tr ',' '\n' |
  sed -n 's/^ *\([^ ]*\) (= \([^)]*\))$/\1 \2/p' | sort -u >"$work/buildinfo"
diff "$work/built" "$work/buildinfo" ||
  { echo "FAIL: the tarballs' NOTICES and BUILDINFO's Built-Sources name other source packages (above: < NOTICES, > BUILDINFO)"; status=1; }
while read -r package version; do
  grep -qF "\"pkg:deb/debian/$package@$version?arch=source\"" "$dist"/*.spdx.json ||
    { echo "FAIL: the SBOM names no source package $package $version"; status=1; }
done <"$work/built"
# The signature, where there is one, by a key of the caller's keyring.
if [ -f "$dist/SHA256SUMS.asc" ]; then
  echo "== SHA256SUMS.asc"
  gpg --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" ||
    { echo "FAIL: SHA256SUMS.asc is no good signature of SHA256SUMS (above)"; status=1; }
fi
exit "$status"
