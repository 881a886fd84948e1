#!/usr/bin/env bash
# What a shipped file holds of other projects, and the notices it carries:
# tools/notices on small cases of its own, and a build's notices
# against its link.
#   check_notices.sh CASE SOURCE_DIR [NOTICES MAP | PAGE NOTICES]
#   check_notices.sh --list     the cases, as its `case` statement has them
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/test_lib.sh"
start_tool_check "$@"
notices_tool=$source/tools/notices
# The C library's archive that every machine with g++ has, for the cases'
# links.
c_library_dev=libc6-dev:$(dpkg --print-architecture)

# A link map that took FILE, one of each kind of line GNU ld writes of it.
map_taking() {  # FILE
  printf 'Archive member included to satisfy reference by file (symbol)\n\n'
  printf '%s(member.o)\n                              main.o (symbol)\n' "$1"
  printf '\nLOAD main.o\n'
}

case $case_name in
  covered)
    # This build's notices name every file its link took, each in one
    # component's Files line.
    notices=$3 map=$4
    "$notices_tool" linked "$map" >"$work/linked"
    [ -s "$work/linked" ] || fail "the link took nothing from outside the build tree"
    tr -d '\r' <"$notices" | sed -n 's/^Files: //p' | tr ' ' '\n' >"$work/named"
    while read -r file; do
      grep -qxF "$file" "$work/named" || fail "$notices does not name $file, which the link took"
    done <"$work/linked"
    ;;

  page)
    # The page keeps, in a comment, each component that the web zip's
    # notices name.
    page=$3 notices=$4
    sed -n '/^<!--$/,/^-->$/p' "$page" >"$work/comment"
    grep '^Component: ' "$notices" >"$work/components"
    [ -s "$work/components" ] || fail "$notices names no component"
    while read -r line; do
      grep -qxF "$line" "$work/comment" || fail "the page's comment does not say '$line'"
    done <"$work/components"
    ;;

  unclaimed)
    # A file that a link takes and no component claims, or two claim,
    # fails the notices, naming it; one claimed once gives its package.
    # Each row: the list (its lines split by ;), the status, and a line of
    # the notices or a part of the error.
    archive=$(dpkg -L "$c_library_dev" | grep '/libc\.a$' | head -1)
    map_taking "$archive" >"$work/game.map"
    while IFS='%' read -r list status expected; do
      printf '%s\n' "$list" | tr ';' '\n' >"$work/components"
      got=0
      RACING_COMPONENTS=$work/components "$notices_tool" notices game "$work/notices" \
        "$work/game.map" 2>"$work/err" || got=$?
      [ "$got" -eq "$status" ] ||
        fail "list '$list': status $got, not $status ($(cat "$work/err"))"
      if [ "$status" -eq 0 ]; then
        grep -qxF "$expected" "$work/notices" || fail "list '$list': no line '$expected' in: $(cat "$work/notices")"
      else
        grep -qF "$expected" "$work/err" || fail "list '$list': no '$expected' in: $(cat "$work/err")"
      fi
    done <<ROWS
c | ^/usr/lib/[^/]+-linux-gnu/ | MIT | Copyright c%0%Package: $c_library_dev (= $(dpkg-query -W -f '${Version}' "$c_library_dev"))
c | ^/nowhere/ | MIT | Copyright c%1%$archive is of no component
c | ^/usr/lib/ | MIT | Copyright c;d | libc\.a$ | MIT | Copyright d%1%$archive is of more than one component of cmake/components: c, d
ROWS
    ;;

  sbom)
    # The release's SPDX document: every file a package, CONTAINS each
    # Debian package its notices name; a game's file with none fails it.
    archive=$(dpkg -L "$c_library_dev" | grep '/libc\.a$' | head -1)
    map_taking "$archive" >"$work/game.map"
    mkdir -p "$work/stage/top-linux-x86_64/bin" "$work/stage/top-web" "$work/out"
    "$notices_tool" notices game "$work/stage/top-linux-x86_64/NOTICES" "$work/game.map"
    cp "$work/stage/top-linux-x86_64/NOTICES" "$work/stage/top-web/NOTICES"
    : >"$work/stage/top-linux-x86_64/bin/racing-manager"
    tar -czf "$work/out/top-linux-x86_64.tar.gz" -C "$work/stage" top-linux-x86_64
    (cd "$work/stage" && python3 -m zipfile -c "$work/out/top-web.zip" top-web)
    echo source >"$work/out/BUILDINFO"
    SOURCE_DATE_EPOCH=0 "$notices_tool" sbom 9.9 "$work/out"/* >"$work/sbom.json"
    purl="pkg:deb/debian/${c_library_dev%:*}@$(dpkg-query -W -f '${Version}' "$c_library_dev")?arch=$(dpkg --print-architecture)"
    python3 - "$work/sbom.json" "$purl" >"$work/contains" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
names = {p['SPDXID']: p for p in document['packages']}
for relation in document['relationships']:
    if relation['relationshipType'] == 'CONTAINS':
        part = names[relation['relatedSpdxElement']]
        purls = [r['referenceLocator'] for r in part['externalRefs']]
        print(names[relation['spdxElementId']]['name'], part['name'],
              part['licenseConcluded'], sys.argv[2] in purls)
PY
    printf '%s\n' "top-linux-x86_64.tar.gz glibc LGPL-2.1-or-later True" \
      "top-web.zip glibc LGPL-2.1-or-later True" |
      diff - "$work/contains" || fail "the SBOM's CONTAINS are not each file's glibc (above: < expected, > made)"
    # BUILDINFO tells how the files were made, and holds nothing.
    ! grep -q '"name": "BUILDINFO"' "$work/sbom.json" || fail "the SBOM names BUILDINFO"
    rm "$work/stage/top-linux-x86_64/NOTICES"
    tar -czf "$work/out/top-linux-x86_64.tar.gz" -C "$work/stage" top-linux-x86_64
    ! "$notices_tool" sbom 9.9 "$work/out"/* >/dev/null 2>"$work/err" ||
      fail "a game's tarball without notices made an SBOM"
    grep -qF 'top-linux-x86_64.tar.gz holds no notices' "$work/err" || fail "no such error: $(cat "$work/err")"
    ;;

  source-built)
    # A file that a build made from Debian's source package, in the build
    # tree's debian-source/NAME_VERSION/: the notices name the source
    # package, its debian/copyright and the file by its place in the tree,
    # the same for every build tree; the SBOM names the source package.
    built=$work/build/debian-source/thing_1.0-1
    mkdir -p "$built/built/lib" "$built/debian" "$work/stage/top-linux-x86_64/bin" "$work/out"
    echo archive >"$built/built/lib/libthing.a"
    printf 'Format: a copyright\nUpstream-Name: thing\n' >"$built/debian/copyright"
    echo 'thing | /debian-source/thing_[^/]+/built/lib/ | MIT | Copyright (c) thing' >"$work/components"
    map_taking "$built/built/lib/libthing.a" >"$work/game.map"
    RACING_COMPONENTS=$work/components "$notices_tool" notices game \
      "$work/stage/top-linux-x86_64/NOTICES" "$work/game.map" 2>"$work/err" ||
      fail "no notices of a file built from a source package: $(cat "$work/err")"
    for line in 'Package: src:thing (= 1.0-1)' 'Files: debian-source/thing_1.0-1/built/lib/libthing.a' \
      "== src:thing's debian/copyright" 'Upstream-Name: thing'; do
      grep -qxF "$line" "$work/stage/top-linux-x86_64/NOTICES" ||
        fail "no line '$line' in: $(cat "$work/stage/top-linux-x86_64/NOTICES")"
    done
    ! grep -qF "$work" "$work/stage/top-linux-x86_64/NOTICES" || fail "the notices name the build tree $work"
    : >"$work/stage/top-linux-x86_64/bin/racing-manager"
    tar -czf "$work/out/top-linux-x86_64.tar.gz" -C "$work/stage" top-linux-x86_64
    SOURCE_DATE_EPOCH=0 "$notices_tool" sbom 9.9 "$work/out"/* >"$work/sbom.json"
    grep -qF '"referenceLocator": "pkg:deb/debian/thing@1.0-1?arch=source"' "$work/sbom.json" ||
      fail "the SBOM names no source package thing: $(grep referenceLocator "$work/sbom.json")"
    ;;

  reuse)
    # The tree is REUSE-compliant, its one licence the LICENSE's, with
    # LICENSE's holder.
    command -v reuse >/dev/null || { echo "no reuse: tools/need-packages test installs it"; exit 77; }
    [ -d "$source/.git" ] || [ -f "$source/.git" ] || { echo "reuse reads git's ignores: no checkout"; exit 77; }
    reuse --root "$source" lint >"$work/lint" || { cat "$work/lint"; fail "reuse lint (above)"; }
    holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
    grep -qxF "Copyright: $holder" "$source/.reuse/dep5" ||
      fail ".reuse/dep5 does not name LICENSE's holder, $holder"
    ;;

  *)
    echo "check_notices.sh: no case $case_name" >&2
    exit 2
    ;;
esac
exit 0
