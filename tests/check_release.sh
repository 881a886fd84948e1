#!/usr/bin/env bash
# The release's own tools, each on a small case of its own.
#   check_release.sh CASE SOURCE_DIR
#   check_release.sh --list     the cases, as its `case` statement has them
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/test_lib.sh"
start_tool_check "$@"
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

# A git checkout of its own in DIR: the source tarball's tools, the other
# tools named, and a few files, in one commit of a known time.
checkout() {  # DIR [TOOL...]
  mkdir -p "$1/tools" "$1/doc"
  local tool
  for tool in pack-source tarball "${@:2}"; do
    cp "$source/tools/$tool" "$1/tools/"
  done
  printf 'build/\n__pycache__/\n' >"$1/.gitignore"
  echo '# a game' >"$1/README.md"
  echo 'a page' >"$1/doc/page"
  git -C "$1" init -q
  git -C "$1" add -A
  GIT_AUTHOR_DATE=@1798070400 GIT_COMMITTER_DATE=@1798070400 git -C "$1" -c user.name=test \
    -c user.email=test@invalid -c commit.gpgsign=false commit -qm one
}

# A checkout for dist whose one preset, musl, runs the CMake lines given
# as it configures and makes no game, so that dist ends there.
configuring_checkout() {  # DIR CMAKE_LINES
  mkdir "$1"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(fixture NONE)\n%s\n' "$2" >"$1/CMakeLists.txt"
  printf '{"version": 6, "configurePresets": [{"name": "musl", "generator": "Ninja"}]}\n' \
    >"$1/CMakePresets.json"
  checkout "$1" dist
}

# Runs a tool on rows of a table read from stdin: each row a change to the
# fixture tree $work/tree (after FILE is put back from its copy), the
# arguments, the status, and what it prints, its lines joined by spaces
# and TAB for a tab (status 0), or a part of its error (otherwise).
tool_rows() {  # FILE TOOL [OPTION...]
  local change arguments expected_status expected status printed
  cp "$work/tree/$1" "$work/fixture"
  while IFS='|' read -r change arguments expected_status expected; do
    cp "$work/fixture" "$work/tree/$1"
    (cd "$work/tree" && eval "$change")
    status=0
    # shellcheck disable=SC2086 # the arguments, split
    "${@:2}" $arguments >"$work/out" 2>"$work/err" || status=$?
    if [ "$expected_status" -eq 0 ]; then
      printed=$(paste -sd ' ' "$work/out")
      [ "$status" -eq 0 ] && [ "$printed" = "${expected//TAB/$'\t'}" ] ||
        fail "after '$change', '$arguments': status $status, '$printed', not '$expected' ($(cat "$work/err"))"
    else
      [ "$status" -eq "$expected_status" ] && grep -qF "$expected" "$work/err" ||
        fail "after '$change', '$arguments': status $status, not $expected_status with '$expected': $(cat "$work/err")"
    fi
  done
}

case $case_name in
  source-tarball)
    # Packed from a checkout, unpacked, and packed again from the unpacked
    # tree, which has no git: the same bytes, with the commit and its time.
    checkout "$work/checkout"
    read -r commit time < <("$work/checkout/tools/pack-source" --stamp)
    [ "$commit" = "$(git -C "$work/checkout" rev-parse HEAD)" ] && [ "$time" = 1798070400 ] ||
      fail "the checkout's stamp is '$commit $time', not its commit and 1798070400"
    "$work/checkout/tools/pack-source" "$work/first.tar.gz" top 2>"$work/stderr" ||
      fail "the checkout does not pack itself: $(cat "$work/stderr")"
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
    ;;

  source-refusals)
    # Only a commit's files make a release: each row a change to a fresh
    # checkout or to the tarball unpacked from it, the status of --stamp,
    # of --stamp --allow-changes, and a line on standard error. Packing
    # follows --stamp: a tarball where it gives 0, none where it refuses.
    while IFS='|' read -r tree change stamp_status allow_status line; do
      rm -rf "$work/checkout" "$work/unpacked" "$work/tarball.tar.gz"
      checkout "$work/checkout"
      dir=$work/checkout
      if [ "$tree" = unpacked ]; then
        "$dir/tools/pack-source" "$work/unpacked.tar.gz" top
        mkdir "$work/unpacked" && tar -xzf "$work/unpacked.tar.gz" -C "$work/unpacked"
        dir=$work/unpacked/top
      fi
      (cd "$dir" && eval "$change")
      for mode in --stamp "--stamp --allow-changes" pack; do
        expected=$stamp_status
        [ "$mode" != "--stamp --allow-changes" ] || expected=$allow_status
        status=0
        if [ "$mode" = pack ]; then
          "$dir/tools/pack-source" "$work/tarball.tar.gz" top >"$work/stdout" 2>"$work/stderr" || status=$?
          [ "$status" -ne 0 ] || [ -s "$work/tarball.tar.gz" ] || fail "after '$change' in the $tree tree: packed no tarball"
          [ "$status" -eq 0 ] || [ ! -e "$work/tarball.tar.gz" ] ||
            fail "after '$change' in the $tree tree: refused, and wrote a tarball all the same"
        else
          # shellcheck disable=SC2086 # the mode's words
          "$dir/tools/pack-source" $mode >"$work/stdout" 2>"$work/stderr" || status=$?
          [ "$status" -ne 0 ] || grep -qx "$(git -C "$work/checkout" rev-parse HEAD) 1798070400" "$work/stdout" ||
            fail "after '$change' in the $tree tree: $mode printed '$(cat "$work/stdout")', not the commit and its time"
        fi
        [ "$status" -eq "$expected" ] && { [ -z "$line" ] || [ "$status" -eq 0 ] || grep -qxF -- "$line" "$work/stderr"; } ||
          { cat "$work/stderr"; fail "after '$change' in the $tree tree, $mode: status $status, not $expected, or no line '$line' (above)"; }
      done
    done <<'ROWS'
checkout|true|0|0|
checkout|echo more >>README.md|1|0| M README.md
checkout|echo new >new|1|0|?? new
checkout|git rm -q --cached doc/page|1|0|D  doc/page
checkout|chmod +x README.md|1|0| M README.md
checkout|mkdir -p build/x && echo built >build/x/game|0|0|
checkout|mkdir doc/__pycache__ && echo cached >doc/__pycache__/x.pyc|0|0|
checkout|rm -rf .git && echo 'gitdir: /nowhere' >.git|1|1|pack-source: git names no commit of this checkout
checkout|git checkout -q --orphan empty && git rm -rq --cached .|1|1|pack-source: git names no commit of this checkout
unpacked|true|0|0|
unpacked|echo more >>README.md|1|0|README.md: FAILED
unpacked|rm doc/page|1|0|doc/page: FAILED open or read
unpacked|echo new >doc/new|1|0|doc/new: not in .release
unpacked|chmod +x README.md|1|0|README.md: executable, and not in .release's list of executables
unpacked|chmod -x tools/tarball|1|0|tools/tarball: not executable, and in .release's list of executables
unpacked|mkdir -p build && echo built >build/game|0|0|
unpacked|mkdir doc/__pycache__ && echo cached >doc/__pycache__/x.pyc|0|0|
unpacked|rm .release|1|1|pack-source: neither git nor .release tells which commit this tree is
ROWS
    ;;

  dist-refuses)
    # dist makes nothing of a tree that is not its commit's files, and says
    # why, before it builds: each row a change to a fresh checkout and a
    # line on standard error.
    while IFS='|' read -r change line; do
      rm -rf "$work/checkout" "$work/out"
      checkout "$work/checkout" dist
      (cd "$work/checkout" && eval "$change")
      status=0
      "$work/checkout/tools/dist" "$work/out" "$work/checkout/build/dist-build" 1.0 \
        >"$work/stdout" 2>"$work/stderr" || status=$?
      [ "$status" -ne 0 ] && grep -qxF -- "$line" "$work/stderr" && grep -q '^dist: no release' "$work/stderr" ||
        { cat "$work/stdout" "$work/stderr"; fail "after '$change': dist's status $status, and not '$line' and its own refusal (above)"; }
      [ ! -e "$work/out" ] || fail "after '$change': dist refused and made $work/out all the same"
    done <<'ROWS'
echo more >>README.md| M README.md
echo new >new|?? new
rm -rf .git && echo 'gitdir: /nowhere' >.git|pack-source: git names no commit of this checkout
ROWS
    ;;

  dist-path)
    # dist runs Debian's tools, whatever the caller's PATH holds first:
    # a python3, cmake, git and strace of its own here record that they
    # ran. The checkout's build runs python3.
    mkdir "$work/planted"
    for tool in python3 cmake git strace; do
      printf '#!/bin/sh\necho "$0" >>"%s"\nexec /usr/bin/%s "$@"\n' "$work/planted/ran" "$tool" \
        >"$work/planted/$tool"
    done
    chmod +x "$work/planted/"*
    configuring_checkout "$work/checkout" "execute_process(COMMAND python3 -c \"import sys; print(sys.executable)\"
                OUTPUT_FILE $work/python3 COMMAND_ERROR_IS_FATAL ANY)"
    PATH=$work/planted:$PATH "$work/checkout/tools/dist" "$work/out" "$work/checkout/build/dist-build" 1.0 \
      >"$work/stdout" 2>&1 || true
    [ ! -e "$work/planted/ran" ] || fail "dist ran the PATH's own $(paste -sd ' ' "$work/planted/ran")"
    [ "$(cat "$work/python3" 2>/dev/null)" = /usr/bin/python3 ] ||
      { cat "$work/stdout"; fail "the build's python3 was '$(cat "$work/python3" 2>/dev/null)', not /usr/bin/python3 (above)"; }
    ;;

  dist-environment)
    # The builds see dist's own environment, whatever the caller's holds:
    # each row a kind of variable that changes a build, set for dist, and
    # none of them reaches the checkout's build, which records what it
    # sees; dist names each one that it left out. The time and the job
    # count, which change no byte, are passed on; the home is one of dist's.
    configuring_checkout "$work/checkout" "execute_process(COMMAND env OUTPUT_FILE $work/environment)"
    mkdir "$work/home"
    variables=(HOME="$work/home" SOURCE_DATE_EPOCH=1798070400 CMAKE_BUILD_PARALLEL_LEVEL=3)
    left_out=()
    while IFS='|' read -r variable value; do
      variables+=("$variable=$value")
      left_out+=("$variable")
    done <<'ROWS'
DEB_BUILD_OPTIONS|noopt nostrip
DEB_CXXFLAGS_APPEND|-O0
DEB_LDFLAGS_MAINT_SET|-Wl,-z,norelro
DEB_BUILD_MAINT_OPTIONS|hardening=-all
DEB_HOST_ARCH|armhf
DPKG_ADMINDIR|/nowhere
EMCC_CFLAGS|-Os
EMCC_FORCE_STDLIBS|1
EM_CACHE|/nowhere
CFLAGS|-O0
CXXFLAGS|-O0
CPPFLAGS|-DDEBUG
LDFLAGS|-s
MAKEFLAGS|-j1
CC|tcc
CXX|clang++-16
CMAKE_TOOLCHAIN_FILE|/nowhere.cmake
CMAKE_BUILD_TYPE|Debug
CMAKE_CXX_COMPILER_LAUNCHER|ccache
GIT_CONFIG_PARAMETERS|'tar.umask'='0'
TAR_OPTIONS|--owner=1000
GZIP|-1
LD_LIBRARY_PATH|/nowhere
PYTHONPATH|/nowhere
NODE_OPTIONS|--max-old-space-size=64
ROWS
    env -i PATH="$PATH" "${variables[@]}" "$work/checkout/tools/dist" "$work/out" \
      "$work/checkout/build/dist-build" 1.0 >"$work/stdout" 2>&1 || true
    [ -s "$work/environment" ] || { cat "$work/stdout"; fail "the checkout's build did not run (above)"; }
    for variable in "${left_out[@]}"; do
      ! grep -q "^$variable=" "$work/environment" || fail "the build saw the caller's $(grep "^$variable=" "$work/environment")"
    done
    grep -qx SOURCE_DATE_EPOCH=1798070400 "$work/environment" && grep -qx CMAKE_BUILD_PARALLEL_LEVEL=3 "$work/environment" ||
      fail "the build was not given the caller's SOURCE_DATE_EPOCH and job count: $(paste -sd ' ' "$work/environment")"
    ! grep -qx "HOME=$work/home" "$work/environment" || fail "the build's home is the caller's"
    grep -xF "== dist: the builds take nothing of the caller's environment; left out: $(printf '%s\n' "${left_out[@]}" | LC_ALL=C sort | paste -sd ' ')" \
      "$work/stdout" >/dev/null || { cat "$work/stdout"; fail "dist does not name each variable it left out (above)"; }
    ;;

  dist-signs)
    # SHA256SUMS.asc: a detached signature by the key RACING_SIGNING_KEY
    # names, of a key made here in a GNUPGHOME of the check's own, which
    # gpgv accepts with that key alone, and refuses for a changed
    # SHA256SUMS; none, and an old one gone, where no key is named; a key
    # that is not there fails, leaving none.
    export GNUPGHOME=$work/gnupg
    mkdir -m 700 "$GNUPGHOME"
    trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
    gpg --batch --quiet --passphrase '' --quick-gen-key 'racing-manager test <test@invalid>' ed25519 sign never 2>/dev/null
    key=$(gpg --list-secret-keys --with-colons 2>/dev/null | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -1)
    gpg --export "$key" >"$work/key.gpg" 2>/dev/null
    mkdir "$work/release"
    echo "0000  racing-manager-1.1.0.tar.gz" >"$work/release/SHA256SUMS"
    RACING_SIGNING_KEY=$key "$source/tools/dist" --sign "$work/release" >"$work/out" 2>&1 ||
      { cat "$work/out"; fail "dist --sign with a key failed (above)"; }
    gpgv --keyring "$work/key.gpg" "$work/release/SHA256SUMS.asc" "$work/release/SHA256SUMS" 2>"$work/gpgv" ||
      { cat "$work/gpgv"; fail "SHA256SUMS.asc is no signature of SHA256SUMS by $key (above)"; }
    head -1 "$work/release/SHA256SUMS.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' ||
      fail "SHA256SUMS.asc is not an armoured detached signature"
    echo "1111  racing-manager-1.1.0.tar.gz" >"$work/release/SHA256SUMS"
    ! gpgv --keyring "$work/key.gpg" "$work/release/SHA256SUMS.asc" "$work/release/SHA256SUMS" 2>/dev/null ||
      fail "SHA256SUMS.asc holds for a changed SHA256SUMS"
    for named in "" ABADCAFE; do
      status=0
      RACING_SIGNING_KEY=$named "$source/tools/dist" --sign "$work/release" >"$work/out" 2>&1 || status=$?
      [ ! -e "$work/release/SHA256SUMS.asc" ] || fail "a SHA256SUMS.asc is left where the key named is '$named'"
      if [ -z "$named" ]; then
        [ "$status" -eq 0 ] && [ ! -s "$work/out" ] || { cat "$work/out"; fail "with no key named: status $status (above)"; }
      else
        [ "$status" -eq 1 ] && grep -qF "dist: gpg could not sign $work/release/SHA256SUMS with $named" "$work/out" ||
          { cat "$work/out"; fail "with a key that is not there: status $status, and no such line (above)"; }
      fi
    done
    ;;

  version-label)
    # A build that is no release states VERSION+LABEL wherever a version
    # shows: its game's --version, its tarball's name, README and man page;
    # the .deb's version and the packages' names as configured. A label
    # that a version cannot hold is refused.
    version=$(sed -n 's/^project(racing-manager VERSION \([0-9.]*\)$/\1/p' "$source/CMakeLists.txt")
    labelled=$version+1a2b3c4.dirty
    game=$work/release/app/racing-manager
    { cmake --preset release -S "$source" -B "$work/release" -DRACING_VERSION_LABEL=1a2b3c4.dirty &&
        cmake --build "$work/release"; } >"$work/log" 2>&1 || { cat "$work/log"; fail "the labelled release build failed (above)"; }
    "$game" --version </dev/null >"$work/version"
    [ "$(cat "$work/version")" = "racing-manager $labelled" ] || fail "--version says '$(cat "$work/version")'"
    SOURCE_DATE_EPOCH=1798070400 bash "$source/tools/ship" tarball "$work/release" x86_64 "$work"
    top=racing-manager-$labelled-linux-x86_64
    [ -f "$work/$top.tar.gz" ] || fail "no $top.tar.gz: $(cd "$work" && ls ./*.tar.gz)"
    tar -xzf "$work/$top.tar.gz" -C "$work"
    [ "$(head -1 "$work/$top/README")" = "racing-manager $labelled" ] ||
      fail "the tarball's README opens with '$(head -1 "$work/$top/README")'"
    zcat "$work/$top/share/man/man6/racing-manager.6.gz" | grep -qF "\"racing-manager $labelled\"" ||
      fail "the tarball's man page does not name $labelled"
    cmake --preset deb -S "$source" -B "$work/deb" -DRACING_VERSION_LABEL=1a2b3c4.dirty >"$work/log" 2>&1 ||
      { cat "$work/log"; fail "the labelled deb build did not configure (above)"; }
    grep -qx "Version: $labelled" "$work/deb/debian/control" ||
      fail "the .deb's control: $(grep '^Version' "$work/deb/debian/control")"
    grep -qxF "set(CPACK_PACKAGE_VERSION \"$labelled\")" "$work/deb/CPackConfig.cmake" ||
      fail "CPack's packages are not of version $labelled: $(grep 'CPACK_PACKAGE_VERSION ' "$work/deb/CPackConfig.cmake")"
    ! cmake --preset release -S "$source" -B "$work/bad" -DRACING_VERSION_LABEL=1a2b_x >"$work/log" 2>&1 &&
      grep -qF "RACING_VERSION_LABEL '1a2b_x': not dot-separated" "$work/log" ||
      { cat "$work/log"; fail "a label with an underscore was taken (above)"; }
    ;;

  buildinfo-ran)
    # The packages of the programs strace saw run, each row a change to
    # a log of two (a package's program, one of the project's own) and to
    # the files, the status and a line of BUILDINFO or standard error.
    mkdir -p "$work/db/info" "$work/root/usr/bin" "$work/project" "$work/planted"
    cat >"$work/db/status" <<'STATUS'
Package: tool
Status: install ok installed
Architecture: amd64
Version: 1.0-1
Depends: base

Package: base
Status: install ok installed
Architecture: amd64
Version: 3

Package: named
Status: install ok installed
Architecture: all
Version: 2
STATUS
    touch "$work/db/info/base.list" "$work/db/info/named.list"
    echo "$work/root/usr/bin/tool" >"$work/db/info/tool.list"
    for program in root/usr/bin/tool project/own planted/python3; do
      printf '#!/bin/sh\n' >"$work/$program"
    done
    echo "$(md5sum <"$work/root/usr/bin/tool" | cut -c 1-32)  ${work#/}/root/usr/bin/tool" \
      >"$work/db/info/tool.md5sums"
    ln -s tool "$work/root/usr/bin/link"
    cp -r "$work/root" "$work/root.orig"
    while IFS='|' read -r change expected_status line; do
      rm -rf "$work/root" && cp -a "$work/root.orig" "$work/root"
      printf '%s execve("%s", ["x"], 0x7ffd /* 3 vars */) = 0\n' 101 "$work/root/usr/bin/tool" \
        102 "$work/project/own" >"$work/ran"
      eval "$change"
      status=0
      DPKG_ADMINDIR=$work/db "$source/tools/buildinfo" write --ran "$work/ran" --own "$work/project" \
        1.1.0 c0ffee 1798070400 named >"$work/out" 2>&1 || status=$?
      # Each package's line without the comma between them.
      sed 's/,$//' "$work/out" >"$work/lines"
      [ "$status" -eq "$expected_status" ] && grep -qxF -- "$line" "$work/lines" ||
        { cat "$work/out"; fail "after '$change': status $status, not $expected_status, or no line '$line' (above)"; }
      [ "$status" -ne 0 ] || { grep -qx ' tool (= 1.0-1)' "$work/lines" && grep -qx ' base (= 3)' "$work/lines"; } ||
        { cat "$work/out"; fail "after '$change': BUILDINFO lacks the program's package or what it needs (above)"; }
    done <<ROWS
true|0| named (= 2)
sed -i 's#/usr/bin/tool"#/usr/bin/link"#' "\$work/ran"|0| tool (= 1.0-1)
echo '103 execve("$work/planted/python3", ["python3"], 0x0 /* 1 var */) = 0' >>"\$work/ran"|1|buildinfo: $work/planted/python3 ran, and is no file of an installed package
echo '104 execve("$work/project/../planted/python3", ["python3"], 0x0) = 0' >>"\$work/ran"|1|buildinfo: $work/project/../planted/python3 ran, and is no file of an installed package
echo changed >>"\$work/root/usr/bin/tool"|0|Changed-Programs: $work/root/usr/bin/tool (tool)
ROWS
    ;;

  buildinfo-write)
    # A database of a few packages: alternatives, a virtual package, a
    # pre-dependency, an architecture qualifier, one removed, one that
    # nothing needs, and another architecture's: a library installed for
    # both, and a package of that one alone that needs it.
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

Package: library
Status: install ok installed
Architecture: armhf
Multi-Arch: same
Version: 1:5

Package: cross
Status: install ok installed
Architecture: armhf
Version: 7
Depends: library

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
    # Files of no release say so, in a field of their own.
    DPKG_ADMINDIR=$work/db "$source/tools/buildinfo" write --not-a-release 1.1.0 c0ffee 1798070400 \
      tool >"$work/BUILDINFO" || fail "buildinfo write --not-a-release failed"
    sed -i '/^Commit: /a Release: not a release: built from a tree that may differ from its commit' "$work/expected"
    diff -u "$work/expected" "$work/BUILDINFO" ||
      fail "BUILDINFO of --not-a-release does not say so after its commit (above)"
    # Another architecture's package, named, with what it needs of that
    # architecture.
    DPKG_ADMINDIR=$work/db "$source/tools/buildinfo" write 1.1.0 c0ffee 1798070400 tool cross:armhf \
      >"$work/BUILDINFO" || fail "buildinfo write tool cross:armhf failed"
    printf '%s\n' 'base 3+deb12u1' 'cross:armhf 7' 'library 1:5' 'library:armhf 1:5' 'other 2.1' \
      'provider 4' 'tool 1.0-1' | buildinfo "$work/expected" c0ffee
    sed -i 's/^Build-Architecture: .*/Build-Architecture: '"$(dpkg --print-architecture)"'/' "$work/expected"
    diff -u "$work/expected" "$work/BUILDINFO" ||
      fail "BUILDINFO does not list another architecture's package with what it needs of its own (above)"
    for absent in absent cross tool:armhf; do
      DPKG_ADMINDIR=$work/db "$source/tools/buildinfo" write 1.1.0 c0ffee 1 "$absent" >/dev/null 2>&1 &&
        fail "buildinfo write takes $absent, which is not installed"
    done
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
    # A field that one of them has alone.
    sed '/^Commit: /a Release: not a release: built from a tree that may differ from its commit' \
      "$work/release" >"$work/marked"
    "$source/tools/buildinfo" compare "$work/marked" "$work/release" >"$work/out" || true
    grep -qxF 'Release: not a release: built from a tree that may differ from its commit in the release, absent here' \
      "$work/out" || fail "a field of one BUILDINFO alone is not named: $(cat "$work/out")"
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
sed -i '1i # not a release: changed' ../release/SHA256SUMS|1|NOT A RELEASE: not a release: changed
ROWS
    ;;

  rebuild-arguments)
    # What rebuild-release takes before it needs root: each row its
    # arguments, the status and a line of standard error.
    cd "$work"
    while IFS='|' read -r arguments expected_status line; do
      status=0
      # shellcheck disable=SC2086 # the arguments, split
      "$source/tools/rebuild-release" $arguments >"$work/out" 2>&1 || status=$?
      [ "$status" -eq "$expected_status" ] && grep -qxF -- "$line" "$work/out" ||
        { cat "$work/out"; fail "'$arguments': status $status, not $expected_status, or no line '$line' (above)"; }
    done <<'ROWS'
--jobs 4 --mirror file:///nowhere/debian none.tar.gz none-sums out|2|rebuild-release: no none.tar.gz or no none-sums
--vary --jobs 2 none.tar.gz none-sums out|2|rebuild-release: no none.tar.gz or no none-sums
--jobs four none.tar.gz none-sums out|2|rebuild-release: --jobs takes a number of jobs, not 'four'
--jobs 0 none.tar.gz none-sums out|2|rebuild-release: --jobs takes a number of jobs, not '0'
--fast none.tar.gz none-sums out|2|usage: tools/rebuild-release [--vary] [--jobs N] [--mirror URL] SOURCE-TARBALL SHA256SUMS OUT-DIR
none.tar.gz none-sums|2|usage: tools/rebuild-release [--vary] [--jobs N] [--mirror URL] SOURCE-TARBALL SHA256SUMS OUT-DIR
ROWS
    ;;

  need-packages-list)
    # The packages of the words, from a small list and table of its own.
    mkdir -p "$work/tree/tools" "$work/tree/cmake"
    cat >"$work/tree/cmake/linux-machines" <<'MACHINES'
# name  Debian  triple  C library  qemu
one     one     one-linux-gnu  musl         qemu-one-static
# Between.
two     two     two-linux-gnu  musl-source  qemu-two-static -cpu x
MACHINES
    cat >"$work/tree/tools/packages" <<'PACKAGES'
# cmake  play
cmake             play test dist

g++               play dist
libgtest-dev      test
g++-TRIPLE        dist cross
musl-dev:ARCH     cross
src:musl          cross
qemu-user-static  cross
PACKAGES
    tool_rows tools/packages "$source/tools/need-packages" --list --tree "$work/tree" <<'ROWS'
true|play|0|cmake g++
true|test play|0|cmake g++ libgtest-dev
true|dist|0|cmake g++ g++-one-linux-gnu g++-two-linux-gnu
true|qemu-user-static|0|qemu-user-static
true|cross play|0|cmake g++ g++-one-linux-gnu g++-two-linux-gnu musl-dev:one src:musl qemu-user-static
true|play nothing|2|"nothing" is neither a purpose nor a package
echo 'g++ test' >>tools/packages|play|2|g++ is listed twice
echo strace >>tools/packages|play|2|strace has no purpose
echo 'cross test' >>tools/packages|play|2|"cross" is both a purpose and a package
ROWS
    ;;

  machines)
    # The machines' table as every script reads it, on a small table.
    mkdir -p "$work/tree/cmake"
    cat >"$work/table" <<'MACHINES'
# name  Debian  triple  C library  qemu | runs on
one     one     one-linux-gnu  musl         qemu-one-static | The first board
# Between.
two     two     two-linux-gnu  musl-source  qemu-two-static -cpu x | The second, big-endian
MACHINES
    cp "$work/table" "$work/tree/cmake/linux-machines"
    tool_rows cmake/linux-machines "$source/tools/machines" --tree "$work/tree" <<'ROWS'
true||0|one two
true|name libc|0|oneTABmusl twoTABmusl-source
true|--of two qemu runs name|0|qemu-two-static -cpu xTABThe second, big-endianTABtwo
true|--of one debian triple|0|oneTABone-linux-gnu
true|--of three|2|no machine 'three' in cmake/linux-machines: one two
true|colour|2|no field 'colour'
sed -i 's/musl-source/uclibc/' cmake/linux-machines|name|2|linux-machines: 4: not NAME DEBIAN TRIPLE musl|musl-source|glibc QEMU... | RUNS
sed -i 's/ . The first board//' cmake/linux-machines|--of one runs qemu|0|TABqemu-one-static
ROWS

    # --readme makes the Download table's machine rows the table's: after the
    # x86-64 row, replacing the old ones, the rest of the file untouched.
    cp "$work/table" "$work/tree/cmake/linux-machines"
    cat >"$work/README.md" <<'README'
# A game
| machine | file | needs |
|---|---|---|
| a PC | `racing-manager-VERSION-linux-x86_64.tar.gz` | nothing but Linux |
| a gone board | `racing-manager-VERSION-linux-zero.tar.gz` | nothing but Linux |
| Windows | `racing-manager-VERSION-win64.zip` | Windows |
The end.
README
    cat >"$work/expected" <<'README'
# A game
| machine | file | needs |
|---|---|---|
| a PC | `racing-manager-VERSION-linux-x86_64.tar.gz` | nothing but Linux |
| The first board | `racing-manager-VERSION-linux-one.tar.gz` | nothing but Linux (static, on musl) |
| The second, big-endian | `racing-manager-VERSION-linux-two.tar.gz` | nothing but Linux (static, on musl) |
| Windows | `racing-manager-VERSION-win64.zip` | Windows |
The end.
README
    "$source/tools/machines" --tree "$work/tree" --readme "$work/README.md"
    expect_same "$work/expected" "$work/README.md" "tools/machines --readme"
    # Written twice, the same; a machine with no words for players, or a
    # file with no x86-64 row, leaves the file as it was and fails.
    "$source/tools/machines" --tree "$work/tree" --readme "$work/README.md"
    expect_same "$work/expected" "$work/README.md" "tools/machines --readme, run again"
    sed -i 's/ | The first board//' "$work/tree/cmake/linux-machines"
    ! "$source/tools/machines" --tree "$work/tree" --readme "$work/README.md" 2>"$work/err" &&
      grep -qF "one says not what it runs on" "$work/err" ||
      fail "--readme took a machine with no words for players: $(cat "$work/err")"
    cp "$work/table" "$work/tree/cmake/linux-machines"
    sed -i '/x86_64/d' "$work/README.md"
    cp "$work/README.md" "$work/before"
    ! "$source/tools/machines" --tree "$work/tree" --readme "$work/README.md" 2>"$work/err" &&
      grep -qF "has no row for the x86-64 tarball" "$work/err" ||
      fail "--readme took a file with no x86-64 row: $(cat "$work/err")"
    expect_same "$work/before" "$work/README.md" "a file --readme refused"
    [ ! -e "$work/README.md.new" ] || fail "--readme left README.md.new behind"
    ;;

  need-packages-install)
    # Asks apt-get for the missing packages alone, as dpkg's database tells
    # (cmake installed; g++ removed, its configuration kept; ninja-build
    # never there), and runs nothing when none is missing.
    mkdir -p "$work/tree/db" "$work/bin"
    cat >"$work/tree/db/status" <<'STATUS'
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
    export DPKG_ADMINDIR=$work/tree/db PATH=$work/bin:$PATH
    # --check: whether all are installed, naming the missing, asking
    # apt-get for nothing.
    tool_rows db/status "$source/tools/need-packages" --check <<'ROWS'
true|cmake|0|
true|play|1|need-packages: not installed: ninja-build g++
sed -i 's/install ok installed/purge ok not-installed/' db/status|cmake|1|not installed: cmake
true|play nothing|2|"nothing" is neither a purpose nor a package
ROWS
    [ ! -e "$work/apt" ] || fail "apt-get ran for --check: $(cat "$work/apt")"
    "$source/tools/need-packages" cmake 2>"$work/err" || fail "need-packages cmake: $(cat "$work/err")"
    [ ! -e "$work/apt" ] || fail "apt-get ran for an installed package: $(cat "$work/apt")"
    "$source/tools/need-packages" play 2>"$work/err" || fail "need-packages play: $(cat "$work/err")"
    printf '%s\n' "update -qq" "install -y -qq --no-install-recommends ninja-build g++" >"$work/expected"
    diff "$work/expected" "$work/apt" ||
      fail "apt-get was not asked for play's missing packages alone (above: < expected, > asked)"
    # Another architecture's musl-dev: dpkg is told of the architecture first,
    # once.
    rm "$work/apt"
    "$source/tools/need-packages" musl-dev:ARCH 2>"$work/err" || fail "need-packages musl-dev:ARCH: $(cat "$work/err")"
    "$source/tools/need-packages" --list musl-dev:ARCH | sed -n 's/^musl-dev://p' | sort -u >"$work/expected"
    [ -s "$work/expected" ] || fail "no other architecture's musl-dev"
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

  *)
    echo "check_release.sh: no case $case_name" >&2
    exit 2
    ;;
esac
exit 0
