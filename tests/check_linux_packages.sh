#!/usr/bin/env bash
# The Linux packages as tools/ship makes them for the release, looked into
# as Debian and a player would: the very files tools/dist writes, or those
# the make- modes make of a build here the same way.
#   check_linux_packages.sh make-tarball BUILD_DIR SOURCE_DIR
#     Configures the static release preset into BUILD_DIR, builds it and
#     makes its tarball in BUILD_DIR/packages.
#   check_linux_packages.sh tarball TARBALL SOURCE_DIR TRANSCRIPTS_DIR [EMULATOR...]
#     Checks a tarball: the game, its page, README, NEWS, LICENSE and
#     NOTICES; its game runs through EMULATOR (qemu-user and its options)
#     where one is given.
#   check_linux_packages.sh make-deb BUILD_DIR SOURCE_DIR
#     Configures the deb preset into BUILD_DIR, builds it and makes the
#     .deb in BUILD_DIR/packages, as `cmake --workflow --preset deb` does.
#   check_linux_packages.sh deb DEB SOURCE_DIR TRANSCRIPTS_DIR [BUILD_DIR]
#     Checks a .deb of this machine, and that BUILD_DIR, where it was made,
#     installs the same files with DESTDIR.
# Each plays one golden transcript with the game it unpacked.
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
start_check "$@"
mode=$1 file=$2 source=$3 transcripts=${4:-}
crlf=0
emulator=()
version=$(sed -n 's/^project(racing-manager VERSION \([0-9.]*\)$/\1/p' "$source/CMakeLists.txt")

# A gzip file as Debian wants it (gzip -9n): whole, at the highest level,
# with no file name or time stamp to make two builds differ.
expect_gzip_9n() {  # FILE
  local header
  gzip -t "$1" || fail "$1 is no whole gzip file"
  header=$(od -An -tx1 -N10 "$1" | tr -d ' \n')
  [ $((0x${header:6:2} & 0x08)) -eq 0 ] || fail "$1 keeps its file name (not gzip -n)"
  [ "${header:8:8}" = 00000000 ] || fail "$1 keeps a time stamp (not gzip -n)"
  [ "${header:16:2}" = 02 ] || fail "$1 is not compressed with -9"
}

# The files under DIR, one a line, sorted, against the lines that follow.
expect_files() {  # DIR WHAT
  (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
  LC_ALL=C sort >"$work/files.expected"
  diff -u "$work/files.expected" "$work/files" >"$work/files.diff" ||
    { tail -n +3 "$work/files.diff"; fail "$2 does not hold what it should (above: - missing, + unexpected)"; }
}

# What a desktop shows of the game in ROOT: a menu entry that runs it in a
# terminal, the software centre's metainfo with a release for each NEWS.md
# entry, and the game's icon at each size (check_icon.py); each file as its
# own validator or reader judges it.
icon_sizes="16 22 24 32 48 64 128 256"
expect_desktop_files() {  # ROOT VERSION
  local entry=$1/usr/share/applications/racing-manager.desktop size png
  desktop-file-validate "$entry" >"$work/validate" 2>&1 && [ ! -s "$work/validate" ] ||
    { cat "$work/validate"; fail "desktop-file-validate finds fault with the desktop entry (above)"; }
  grep -qx 'Terminal=true' "$entry" || fail "the desktop entry does not open a terminal"
  grep -qx 'Exec=/usr/games/racing-manager' "$entry" || fail "the desktop entry does not run /usr/games/racing-manager"
  grep -qx 'Icon=racing-manager' "$entry" || fail "the desktop entry does not name the icon"
  for key in Name GenericName Comment Keywords; do
    grep -q "^$key\[pl\]=." "$entry" || fail "the desktop entry has no $key in Polish"
  done

  appstreamcli validate --no-net --pedantic "$1/$metainfo" >"$work/validate" 2>&1 ||
    { cat "$work/validate"; fail "appstreamcli finds the metainfo invalid (above)"; }
  # Infos are hints; pedantic findings, warnings and errors are faults.
  if grep -q '^[PWE]: ' "$work/validate"; then
    cat "$work/validate"; fail "appstreamcli finds fault with the metainfo (above)"
  fi
  grep -q '<component type="console-application">' "$1/$metainfo" || fail "the metainfo is no console-application's"
  grep -q '<binary>racing-manager</binary>' "$1/$metainfo" || fail "the metainfo provides no racing-manager binary"
  grep -q '<content_rating type="oars-1\.1"' "$1/$metainfo" || fail "the metainfo has no OARS content rating"
  for element in name summary p; do
    grep -q "<$element xml:lang=\"pl\">." "$1/$metainfo" || fail "the metainfo has no $element in Polish"
  done
  sed -n 's/^## \([^ ]*\) (\([0-9-]*\))$/<release version="\1" date="\2">/p' "$source/NEWS.md" >"$work/releases.expected"
  grep -o '<release [^>]*>' "$1/$metainfo" >"$work/releases"
  diff "$work/releases.expected" "$work/releases" ||
    fail "the metainfo's releases are not NEWS.md's entries (above: < NEWS.md, > metainfo)"

  # shellcheck disable=SC2086 # the sizes, split
  /usr/bin/python3 "$tests_dir/check_icon.py" "$source/art/colours" "$1/$icons" $icon_sizes \
    >"$work/icon" || { cat "$work/icon"; fail "the package's icons are not the game's (above)"; }
}

# The help's last line names the manual, which the package under ROOT
# holds where `man 6` finds it.
expect_manual_named() {  # ROOT
  local named
  "${emulator[@]}" "$game" --help </dev/null >"$work/help"
  named=$(tail -n 1 "$work/help" | sed -n 's/.*man 6 \([^ ]*\)$/\1/p')
  [ -n "$named" ] || fail "the help names no man page in section 6: $(tail -n 1 "$work/help")"
  [ -f "$1/share/man/man6/$named.6.gz" ] || fail "the help names man 6 $named, which the package lacks"
}

# Every file a man page's SEE ALSO (ZOBACZ TAKŻE in Polish) names (in .I
# and .IR) is in the package: an absolute name under ROOT, another under
# TOP, where the page says it is.
expect_see_also_files() {  # PAGE ROOT TOP
  local named
  zcat "$1" | sed -n '/^\.SH \(SEE ALSO\|"ZOBACZ TAKŻE"\)$/,/^\.SH /s/^\.IR\{0,1\} \([^ ]*\).*/\1/p' >"$work/named"
  [ -s "$work/named" ] || fail "the man page's SEE ALSO names no file"
  while read -r named; do
    case $named in
      /*) [ -e "$2$named" ] || fail "the man page names $named, which the package lacks" ;;
      *) [ -e "$3/$named" ] || fail "the man page names $named beside bin/, which the package lacks" ;;
    esac
  done <"$work/named"
}

# Configures PRESET afresh into the build directory and builds it.
configure_and_build() {  # PRESET
  cmake --preset "$1" --fresh -S "$source" -B "$file" >"$work/log" 2>&1 &&
    cmake --build "$file" >>"$work/log" 2>&1 || { cat "$work/log"; fail "the $1 preset did not build"; }
  rm -rf "$file/packages" && mkdir "$file/packages"
}

play() {
  bash "$tests_dir/run_transcript.sh" "$transcripts/won_level1.in" \
    "$transcripts/won_level1.out" "${emulator[@]}" "$game" ||
    fail "the packaged game played won_level1 wrongly"
}

case $mode in
  make-tarball)
    configure_and_build release
    SOURCE_DATE_EPOCH=1798070400 bash "$source/tools/ship" tarball "$file" "$(uname -m)" \
      "$file/packages" || fail "tools/ship made no tarball"
    # The same build installed, as a builder's `cmake --install` does: its
    # page names the files the install put beside it, not the tarball's.
    DESTDIR=$work/root cmake --install "$file" >"$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install failed"; }
    prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$file/CMakeCache.txt")
    for page in man6 pl/man6; do
      expect_see_also_files "$work/root$prefix/share/man/$page/racing-manager.6.gz" "$work/root" "$work/root$prefix"
    done
    ;;

  tarball)
    emulator=("${@:5}")
    mkdir "$work/root" && tar -xzf "$file" -C "$work/root"
    top=$(basename "$file" .tar.gz)
    [[ $top == racing-manager-$version-linux-* ]] || fail "the tarball $top is not of version $version"
    expect_files "$work/root" "the tarball" <<LIST
$top/LICENSE
$top/NEWS
$top/NOTICES
$top/README
$top/README.en
$top/bin/racing-manager
$top/share/man/man6/racing-manager.6.gz
$top/share/man/pl/man6/racing-manager.6.gz
LIST
    expect_licence "$work/root/$top/LICENSE" "$source/LICENSE"
    grep -q '^Component: ' "$work/root/$top/NOTICES" || fail "NOTICES names no component"
    cmp -s "$source/NEWS.md" "$work/root/$top/NEWS" || fail "NEWS is not NEWS.md"
    # Each README, the Polish and the English, names the version the game
    # reports, and how to run the game and read its pages where they are in
    # the tarball.
    game=$work/root/$top/bin/racing-manager
    "${emulator[@]}" "$game" --version </dev/null >"$work/version"
    for readme in README README.en; do
      [ "$(head -1 "$work/root/$top/$readme")" = "$(cat "$work/version")" ] ||
        fail "$readme opens with '$(head -1 "$work/root/$top/$readme")', not the game's --version"
      for path in bin/racing-manager share/man/man6/racing-manager.6.gz; do
        grep -q "^    .*$path" "$work/root/$top/$readme" || fail "$readme shows no command with $path"
      done
      grep -q share/man/pl/man6/racing-manager.6.gz "$work/root/$top/$readme" ||
        fail "$readme does not name the Polish page"
    done
    for page in man6 pl/man6; do
      expect_gzip_9n "$work/root/$top/share/man/$page/racing-manager.6.gz"
      expect_see_also_files "$work/root/$top/share/man/$page/racing-manager.6.gz" "$work/root" "$work/root/$top"
    done
    expect_manual_named "$work/root/$top"
    play
    ;;

  make-deb)
    configure_and_build deb
    SOURCE_DATE_EPOCH=1798070400 cpack --config "$file/CPackConfig.cmake" -G External \
      -B "$file/packages" >"$work/log" 2>&1 || { cat "$work/log"; fail "cpack made no .deb"; }
    ;;

  deb)
    deb=$file build=${5:-}
    [ -f "$deb" ] || fail "no .deb $deb"
    field() { dpkg-deb -f "$deb" "$1"; }

    [ "$(field Package)" = racing-manager ] || fail "package name '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "version '$(field Version)', not project()'s $version"
    [ "$(field Section)" = games ] || fail "section '$(field Section)', not games"
    # The project, with an address; not a person's name, not a bare word.
    [[ $(field Maintainer) =~ ^[^\<]*racing-manager[^\<]*\ \<[^@\ ]+@[^@\ ]+\>$ ]] ||
      fail "Maintainer '$(field Maintainer)' is not the project's Name <address>"
    # Linked dynamically against glibc alone.
    [[ $(field Depends) =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] ||
      fail "Depends '$(field Depends)' is not libc6 alone"
    # A summary line, then a few lines Debian shows as they are.
    dpkg-deb -f "$deb" Description | tail -n +2 >"$work/description"
    [ "$(wc -l <"$work/description")" -ge 3 ] || fail "the extended description is not a few lines"
    awk 'length($0) > 80 { print "FAIL: description line of " length($0) " columns: " $0; bad = 1 }
         END { exit bad }' "$work/description" || fail "the description has lines over 80 columns"

    dpkg-deb -x "$deb" "$work/root"
    doc=usr/share/doc/racing-manager
    icons=usr/share/icons/hicolor
    metainfo=usr/share/metainfo/invalid.racing_manager.racing_manager.metainfo.xml
    layout="$doc/changelog.gz
$doc/copyright
usr/games/racing-manager
usr/share/applications/racing-manager.desktop
$metainfo
$(for size in $icon_sizes; do echo "$icons/${size}x$size/apps/racing-manager.png"; done)
$icons/scalable/apps/racing-manager.svg
usr/share/man/man6/racing-manager.6.gz
usr/share/man/pl/man6/racing-manager.6.gz"
    expect_files "$work/root" "the .deb" <<<"$layout"
    # A packager who installs the same build by hand gets the same files.
    if [ -n "$build" ]; then
      DESTDIR=$work/destdir cmake --install "$build" >"$work/install.log" ||
        { cat "$work/install.log"; fail "cmake --install with DESTDIR failed"; }
      expect_files "$work/destdir" "cmake --install with DESTDIR" <<<"$layout"
    fi
    game=$work/root/usr/games/racing-manager

    # What the game needs from the system: the C library and nothing else,
    # and the hardening that dpkg-buildflags asks for.
    readelf -d "$game" >"$work/dynamic"
    needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' "$work/dynamic" | tr '\n' ' ')
    if [ "$needed" != "libc.so.6 " ]; then
      nm -D --undefined-only "$game" | grep -v '@GLIBC_' | grep -v ' w ' || true
      fail "the game needs $needed; above, what it takes from beyond libc"
    fi
    grep -q 'Flags:.*NOW.*PIE\|Flags:.*PIE.*NOW' "$work/dynamic" ||
      fail "the game is not a position-independent executable bound now"
    # Read whole first: grep -q leaving early would end a pipe's writer with
    # SIGPIPE, which pipefail takes for a failure.
    grep -q GNU_RELRO <<<"$(readelf -lW "$game")" || fail "the game has no read-only relocations"
    grep -q __stack_chk_fail <<<"$(nm -D --undefined-only "$game")" ||
      fail "the game was built without the stack protector"

    for page in man6 pl/man6; do
      expect_gzip_9n "$work/root/usr/share/man/$page/racing-manager.6.gz"
      expect_see_also_files "$work/root/usr/share/man/$page/racing-manager.6.gz" "$work/root" "$work/root/usr"
      zcat "$work/root/usr/share/man/$page/racing-manager.6.gz" | grep -q "^\.TH .*\"racing-manager $version\"" ||
        fail "the $page page's .TH does not name version $version"
    done

    changelog=$work/root/$doc/changelog.gz
    expect_gzip_9n "$changelog"
    zcat "$changelog" >"$work/changelog"
    if ! dpkg-parsechangelog -l "$work/changelog" >"$work/parsed" 2>"$work/parse.err" ||
       [ -s "$work/parse.err" ]; then
      cat "$work/parse.err"; fail "changelog.gz is not in Debian's format (above)"
    fi
    grep -qx "Source: racing-manager" "$work/parsed" || fail "the changelog is not racing-manager's"
    grep -qx "Version: $version" "$work/parsed" || fail "the changelog's last entry is not $version"

    # Machine-readable copyright whose licence text is LICENSE's, word for word.
    copyright=$work/root/$doc/copyright
    head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "copyright is not in the machine-readable format"
    grep -qx 'Files: \*' "$copyright" || fail "copyright has no Files: * stanza"
    grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$copyright" ||
      fail "copyright does not name LICENSE's holder"
    sed -n '/^License: Expat$/,/^$/p' "$copyright" | sed '/^$/d' | tail -n +2 |
      sed 's/^ \.$//; s/^ //' >"$work/terms"
    sed -n '/^Permission/,$p' "$source/LICENSE" >"$work/terms.expected"
    diff "$work/terms.expected" "$work/terms" >/dev/null ||
      { diff "$work/terms.expected" "$work/terms" | head; fail "copyright's licence text is not LICENSE's (above)"; }
    # And a paragraph for the game, naming what it holds of the C library.
    grep -qx 'Files: usr/games/racing-manager' "$copyright" || fail "copyright has no paragraph for the game"
    grep -q "^ glibc from Debian's libc6-dev" "$copyright" || fail "copyright names no C library in the game"

    expect_desktop_files "$work/root" "$version"
    expect_manual_named "$work/root/usr"
    play
    ;;

  *)
    echo "check_linux_packages.sh: no mode $mode" >&2
    exit 2
    ;;
esac
exit 0
