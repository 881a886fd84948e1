#!/usr/bin/env bash
# The release's own tools, each on a small case of its own, and the README
# against the facts it states about the release.
#   check_release.sh CASE SOURCE_DIR
#   check_release.sh --list     the cases, as its `case` statement has them
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
[ "${1:-}" != --list ] || { list_cases "$0"; exit 0; }
case_name=$1 source=$2
start_check "$@"
unset SOURCE_DATE_EPOCH

# A BUILDINFO with the given packages ("NAME VERSION" lines on stdin) and
# commit.
buildinfo() {  # FILE COMMIT
  {
    printf 'Format: 1.0\nSource: racing-manager\nVersion: 1.1.0\nCommit: %s\n' "$2"
    printf 'Source-Date-Epoch: 1798070400\nBuild-Architecture: amd64\nInstalled-Build-Depends:\n'
    sed 's/^\(.*\) \(.*\)$/ \1 (= \2)/' | sed '$!s/$/,/'
  } >"$1"
}

# The README's Packaging section, where the dist command and its packages
# stand.
packaging_section() {
  sed -n '/^## Packaging$/,/^## /p' "$source/README.md"
}

case $case_name in
  source-tarball)
    # Packed from this tree, unpacked, and packed again from the unpacked
    # tree, which has no git: the same bytes, with the commit and its time.
    read -r commit time < <("$source/tools/pack-source" --stamp)
    "$source/tools/pack-source" "$work/first.tar.gz" top 2>"$work/stderr"
    mkdir "$work/unpacked"
    tar -xzf "$work/first.tar.gz" -C "$work/unpacked"
    [ ! -e "$work/unpacked/top/.git" ] || fail "the tarball holds .git"
    "$work/unpacked/top/tools/pack-source" "$work/again.tar.gz" top 2>"$work/stderr" ||
      fail "the unpacked tree does not pack itself: $(cat "$work/stderr")"
    [ ! -s "$work/stderr" ] || fail "packing the unpacked tree warns: $(cat "$work/stderr")"
    cmp -s "$work/first.tar.gz" "$work/again.tar.gz" ||
      fail "the tarball packed again from itself is not the same file"
    [ "$("$work/unpacked/top/tools/pack-source" --stamp)" = "$commit $time" ] ||
      fail "the unpacked tree names $("$work/unpacked/top/tools/pack-source" --stamp), not $commit $time"
    tar -tzvf "$work/first.tar.gz" --full-time --utc >"$work/listing"
    grep -v " $(date -u -d "@$time" '+%F %T') " "$work/listing" >"$work/other-times" &&
      fail "entries not of the commit's time: $(head -3 "$work/other-times")"
    grep -q '^-rwxr-xr-x 0/0 .* top/tools/pack-source$' "$work/listing" ||
      fail "tools/pack-source is not root's and executable in the tarball"
    # A changed file is named, and the tarball says so by its hash.
    echo '# changed' >>"$work/unpacked/top/NEWS.md"
    "$work/unpacked/top/tools/pack-source" "$work/changed.tar.gz" top 2>"$work/stderr"
    grep -q 'NEWS.md: FAILED' "$work/stderr" || fail "a changed NEWS.md is not named: $(cat "$work/stderr")"
    ! cmp -s "$work/first.tar.gz" "$work/changed.tar.gz" || fail "a changed tree packs the same tarball"
    ;;

  buildinfo-write)
    # A database of a few packages: alternatives, a virtual package, a
    # pre-dependency, an architecture qualifier, one removed and one that
    # nothing needs.
    mkdir "$work/db"
    cat >"$work/db/status" <<'STATUS'
Package: tool
Status: install ok installed
Architecture: amd64
Version: 1.0-1
Pre-Depends: base
Depends: missing | other (>= 2), virtual, library:any

Package: other
Status: install ok installed
Architecture: all
Version: 2.1

Package: base
Status: install ok installed
Architecture: amd64
Version: 3+deb12u1

Package: provider
Status: install ok installed
Architecture: amd64
Version: 4
Provides: virtual

Package: library
Status: install ok installed
Architecture: amd64
Multi-Arch: same
Version: 1:5

Package: unneeded
Status: install ok installed
Architecture: amd64
Version: 9

Package: missing
Status: deinstall ok config-files
Architecture: amd64
Version: 1
STATUS
    DPKG_ADMINDIR=$work/db "$source/tools/buildinfo" write 1.1.0 c0ffee 1798070400 tool \
      >"$work/BUILDINFO" || fail "buildinfo write failed"
    printf '%s\n' 'base 3+deb12u1' 'library 1:5' 'other 2.1' 'provider 4' 'tool 1.0-1' |
      buildinfo "$work/expected" c0ffee
    sed -i 's/^Build-Architecture: .*/Build-Architecture: '"$(dpkg --print-architecture)"'/' "$work/expected"
    diff -u "$work/expected" "$work/BUILDINFO" ||
      fail "BUILDINFO does not list the package, what it needs and their versions (above)"
    DPKG_ADMINDIR=$work/db "$source/tools/buildinfo" write 1.1.0 c0ffee 1 absent >/dev/null 2>&1 &&
      fail "buildinfo write takes a package that is not installed"
    ;;

  buildinfo-compare)
    printf '%s\n' 'binutils 2.40-2' 'libc6-dev 2.36-9+deb12u14' 'zlib1g 1:1.2.13' |
      buildinfo "$work/release" c0ffee
    cp "$work/release" "$work/same"
    "$source/tools/buildinfo" compare "$work/release" "$work/same" >"$work/out" ||
      fail "two equal BUILDINFOs differ: $(cat "$work/out")"
    [ ! -s "$work/out" ] || fail "two equal BUILDINFOs: $(cat "$work/out")"
    # Each kind of difference named, and nothing else.
    printf '%s\n' 'binutils 2.40-2' 'libc6-dev 2.36-9+deb12u15' 'llvm 1:14.0' |
      buildinfo "$work/rebuilt" beef
    status=0
    "$source/tools/buildinfo" compare "$work/release" "$work/rebuilt" >"$work/out" || status=$?
    [ "$status" -eq 1 ] || fail "differing BUILDINFOs: status $status, not 1"
    cat >"$work/expected" <<'EXPECTED'
Commit: c0ffee in the release, beef here
libc6-dev: 2.36-9+deb12u14 in the release, 2.36-9+deb12u15 here
llvm: not installed in the release, 1:14.0 here
zlib1g: 1:1.2.13 in the release, not installed here
EXPECTED
    diff -u "$work/expected" "$work/out" || fail "the differences are not named as they are (above)"
    ;;

  rebuild-verdict)
    # rebuild-release's verdict on rebuilt files against a release: each row
    # a change to an exact copy, the status it must give and a line it must
    # print.
    mkdir "$work/release"
    echo game >"$work/release/racing-manager_1.1.0_amd64.deb"
    echo source >"$work/release/racing-manager-1.1.0.tar.gz"
    printf '%s\n' 'binutils 2.40-2' 'libc6-dev 2.36-9+deb12u14' | buildinfo "$work/release/BUILDINFO" c0ffee
    (cd "$work/release" && sha256sum -- *) >"$work/sums" && mv "$work/sums" "$work/release/SHA256SUMS"
    while IFS='|' read -r change expected_status line; do
      rm -rf "$work/rebuilt" && cp -r "$work/release" "$work/rebuilt"
      (cd "$work/rebuilt" && eval "$change")
      status=0
      "$source/tools/rebuild-release" --compare "$work/release/SHA256SUMS" "$work/rebuilt" \
        >"$work/out" 2>&1 || status=$?
      [ "$status" -eq "$expected_status" ] && grep -qxF "$line" "$work/out" ||
        { cat "$work/out"; fail "after '$change': status $status, not $expected_status, or no line '$line' (above)"; }
    done <<'ROWS'
true|0|== rebuild-release: every file is the release's
sed -i 's/u14/u15/' BUILDINFO|0|libc6-dev: 2.36-9+deb12u14 in the release, 2.36-9+deb12u15 here
echo other >racing-manager_1.1.0_amd64.deb|1|DIFFERS: racing-manager_1.1.0_amd64.deb
rm racing-manager-1.1.0.tar.gz|1|MISSING: racing-manager-1.1.0.tar.gz (the rebuild made no such file)
echo more >racing-manager-1.1.0-linux-s390x.tar.gz|1|EXTRA: racing-manager-1.1.0-linux-s390x.tar.gz (not in SHA256SUMS)
ROWS
    ;;

  need-packages-list)
    # The packages of the words, from a small list and table of its own:
    # each row a change to them, the words, the status, and the packages
    # printed (status 0) or a part of the error (status 2).
    mkdir -p "$work/tree/tools" "$work/tree/cmake"
    cat >"$work/tree/cmake/linux-machines" <<'MACHINES'
# name  Debian  triple  C library  qemu
one     one     one-linux-gnu  musl   qemu-one-static
# Between.
two     two     two-linux-gnu  glibc  qemu-two-static -cpu x
MACHINES
    cat >"$work/tree/tools/packages" <<'PACKAGES'
# cmake  play
cmake             play test dist

g++               play dist
libgtest-dev      test
g++-TRIPLE        dist cross
musl-dev:ARCH     cross
qemu-user-static  cross
PACKAGES
    cp "$work/tree/tools/packages" "$work/packages"
    while IFS='|' read -r change words expected_status expected; do
      cp "$work/packages" "$work/tree/tools/packages"
      (cd "$work/tree" && eval "$change")
      status=0
      # shellcheck disable=SC2086 # the words, split
      "$source/tools/need-packages" --list --tree "$work/tree" $words >"$work/out" 2>"$work/err" ||
        status=$?
      if [ "$expected_status" -eq 0 ]; then
        printed=$(paste -sd ' ' "$work/out")
        [ "$status" -eq 0 ] && [ "$printed" = "$expected" ] ||
          fail "after '$change', '$words': status $status, '$printed', not '$expected' ($(cat "$work/err"))"
      else
        [ "$status" -eq "$expected_status" ] && grep -qF "$expected" "$work/err" ||
          fail "after '$change', '$words': status $status, not $expected_status with '$expected': $(cat "$work/err")"
      fi
    done <<'ROWS'
true|play|0|cmake g++
true|test play|0|cmake g++ libgtest-dev
true|dist|0|cmake g++ g++-one-linux-gnu g++-two-linux-gnu
true|qemu-user-static|0|qemu-user-static
true|cross play|0|cmake g++ g++-one-linux-gnu g++-two-linux-gnu musl-dev:one qemu-user-static
true|play nothing|2|"nothing" is neither a purpose nor a package
echo 'g++ test' >>tools/packages|play|2|g++ is listed twice
echo strace >>tools/packages|play|2|strace has no purpose
echo 'cross test' >>tools/packages|play|2|"cross" is both a purpose and a package
ROWS
    ;;

  need-packages-install)
    # Asks apt-get for the missing packages alone, as dpkg's database tells
    # (cmake installed; g++ removed, its configuration kept; ninja-build
    # never there), and runs nothing when none is missing.
    mkdir "$work/db" "$work/bin"
    cat >"$work/db/status" <<'STATUS'
Package: cmake
Status: install ok installed
Architecture: amd64
Version: 3.25.1-1

Package: g++
Status: deinstall ok config-files
Architecture: amd64
Version: 4:12.2.0-3
STATUS
    printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/apt" >"$work/bin/apt-get"
    printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
    chmod +x "$work/bin/"*
    export DPKG_ADMINDIR=$work/db PATH=$work/bin:$PATH
    "$source/tools/need-packages" cmake 2>"$work/err" || fail "need-packages cmake: $(cat "$work/err")"
    [ ! -e "$work/apt" ] || fail "apt-get ran for an installed package: $(cat "$work/apt")"
    "$source/tools/need-packages" play 2>"$work/err" || fail "need-packages play: $(cat "$work/err")"
    printf '%s\n' "update -qq" "install -y -qq --no-install-recommends ninja-build g++" >"$work/expected"
    diff "$work/expected" "$work/apt" ||
      fail "apt-get was not asked for play's missing packages alone (above: < expected, > asked)"
    # Another architecture's musl-dev: dpkg is told of the architecture first,
    # once.
    rm "$work/apt"
    "$source/tools/need-packages" linux 2>"$work/err" || fail "need-packages linux: $(cat "$work/err")"
    "$source/tools/need-packages" --list linux | sed -n 's/^musl-dev://p' | sort -u >"$work/expected"
    [ -s "$work/expected" ] || fail "linux needs no other architecture's musl-dev"
    diff "$work/expected" <(dpkg --print-foreign-architectures | sort) ||
      fail "dpkg was not told of each architecture of linux's musl-dev (above: < expected, > told)"
    grep -q "install .* musl-dev:$(head -1 "$work/expected")" "$work/apt" ||
      fail "apt-get was not asked for musl-dev:$(head -1 "$work/expected"): $(cat "$work/apt")"
    ;;

  package-purposes)
    # The purposes that tools/packages explains at its top are those its
    # lines give.
    list=$source/tools/packages
    sed -n 's/^#   \([a-z][a-z0-9-]*\)  .*/\1/p' "$list" | sort >"$work/explained"
    grep -v '^#' "$list" | awk '{ for (i = 2; i <= NF; i++) print $i }' | sort -u >"$work/given"
    [ -s "$work/explained" ] || fail "tools/packages explains no purpose"
    diff "$work/explained" "$work/given" ||
      fail "the purposes explained are not those given (above: < explained, > given)"
    ;;

  readme-packages)
    # Each tools/need-packages the README shows names purposes or packages
    # of tools/packages.
    grep -o 'tools/need-packages [a-z0-9+. -]*[a-z0-9+]' "$source/README.md" >"$work/commands" ||
      fail "the README shows no tools/need-packages"
    while read -r _ words; do
      # shellcheck disable=SC2086 # the words, split
      "$source/tools/need-packages" --list $words >/dev/null 2>"$work/err" ||
        fail "the README's 'tools/need-packages $words': $(cat "$work/err")"
    done <"$work/commands"
    ;;

  readme-download)
    # The Download table names every file dist makes, one row each.
    version=$(sed -n 's/^project(racing-manager VERSION \([0-9.]*\)$/\1/p' "$source/CMakeLists.txt")
    {
      echo "racing-manager-$version-linux-x86_64.tar.gz"
      sed -n 's/^\([a-z0-9][a-z0-9_]*\) .*/racing-manager-'"$version"'-linux-\1.tar.gz/p' \
        "$source/cmake/linux-machines"
      printf '%s\n' "racing-manager_${version}_amd64.deb" "racing-manager_${version}_arm64.deb" \
        "racing-manager-$version-win64.zip" "racing-manager-$version-web.zip" \
        "racing-manager-$version.tar.gz"
    } | sort >"$work/made"
    sed -n '/^## Download$/,/^## /p' "$source/README.md" |
      sed -n 's/^|[^|]*| `\([^`]*\)` |.*/\1/p' | sort >"$work/table"
    diff "$work/made" "$work/table" ||
      fail "the Download table is not the files dist makes (above: < made, > table)"
    ;;

  *)
    echo "check_release.sh: no case $case_name" >&2
    exit 2
    ;;
esac
exit 0
