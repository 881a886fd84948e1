#!/usr/bin/env bash
# Installs a .deb into a fresh root of its machine's Debian, which
# mmdebstrap unpacks (no binfmt_misc here runs another machine's maintainer
# scripts, so the host's dpkg installs), plays every golden transcript with
# the installed game inside that root, under qemu-user for another machine
# (QEMU "none" for this one's): the game, the package's layout and Debian's
# own C library for that machine together. Then purges it, and the root
# holds none of its files.
# Needs root and the Debian mirror; exits 77 (skipped) without either.
#   check_foreign_deb.sh DEB QEMU|none TRANSCRIPTS_DIR
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
deb=$1 qemu=$2 transcripts=$3
[ "$(id -u)" -eq 0 ] || { echo "not root: skipped"; exit 77; }
start_check "$@"

arch=$(dpkg-deb -f "$deb" Architecture)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mmdebstrap --quiet --arch="$arch" --variant=extract --include=libc6 "$suite" \
  "$work/root.tar" >"$work/mmdebstrap.log" 2>&1 ||
  { tail -5 "$work/mmdebstrap.log"; echo "mmdebstrap cannot make a $arch root here: skipped"; exit 77; }
root=$work/root
mkdir "$root" && tar -C "$root" -xf "$work/root.tar"
# libc6 is unpacked but not registered, so its dependency is forced.
dpkg --root="$root" --force-architecture --force-depends --force-script-chrootless \
  -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg did not install $deb"; }
game=/usr/games/$(dpkg-deb -f "$deb" Package)
[ -x "$root$game" ] || fail "no $game after installing"
if [ "$qemu" = none ]; then
  emulator=(chroot "$root")
else
  mkdir -p "$root/usr/local/bin"
  cp "$(command -v "$qemu")" "$root/usr/local/bin/qemu"
  emulator=(chroot "$root" /usr/local/bin/qemu)
fi

played=0
for input in "$transcripts"/*.in; do
  expected=${input%.in}.out
  [ -f "$expected" ] || continue
  case_name=$(basename "$input" .in)
  bash "$tests_dir/run_transcript.sh" "$input" "$expected" "${emulator[@]}" "$game" ||
    fail "the installed game played it wrongly (above)"
  played=$((played + 1))
done
case_name=
[ "$played" -gt 0 ] || fail "no transcripts in $transcripts"

package=$(dpkg-deb -f "$deb" Package)
dpkg --root="$root" -L "$package" >"$work/files"
dpkg --root="$root" --force-script-chrootless --purge "$package" >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; fail "dpkg did not purge $package"; }
while read -r path; do
  [ -d "$root$path" ] || [ ! -e "$root$path" ] || fail "$path is left after the purge"
done <"$work/files"
dpkg --root="$root" -s "$package" >/dev/null 2>&1 && fail "$package is still known after the purge"
echo "$arch: installed into a root of Debian $suite and played $played transcripts"
