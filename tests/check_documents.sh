#!/usr/bin/env bash
# What the documents quote that the project knows, against the file that
# holds it: the version (project()'s, stated nowhere else), the Download
# table (the files dist makes, and what the .debs depend on), each
# tools/need-packages shown, each case they show how to run, the limits
# quoted, the game's lines, the page's controls, the benchmarks' targets,
# the presets and their kinds of checks, and the oldest Windows. No test
# reads a document's sentence otherwise.
#   check_documents.sh [--texts RACING_TEXTS] CASE SOURCE_DIR BUILD_DIR DEB_DIR
#   check_documents.sh --list     the cases, as its `case` statement has them
# BUILD_DIR is the build whose tests these are, whose list the test-examples
# case reads; DEB_DIR a build of the deb preset's package (its
# packages/*.deb), which the download-deb case reads.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/test_lib.sh"
start_game_check "case_name source build deb_dir" "$@"

# Every document a reader reads, the tarball's and the zip's READMEs and the
# man page included; NEWS.md's headings name versions by right.
# Paths given relative to the caller's directory hold from the source's.
build=$(realpath -m "$build") deb_dir=$(realpath -m "$deb_dir")
[ -z "$texts" ] || texts=$(realpath "$texts")
cd "$source"
documents=(README.md CONTRIBUTING.md doc/*.md doc/README-*.txt doc/racing-manager.6
           doc/racing-manager.pl.6)
version=$(sed -n 's/^project(racing-manager VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "CMakeLists.txt's project() gives no version"

# The rows of the README's Download table: "FILE|NEEDS", VERSION as it is.
download_rows() {
  sed -n '/^## Download$/,/^## /p' README.md | sed -n 's/^|[^|]*| `\([^`]*\)` | \(.*\) |$/\1|\2/p'
}

# A number the documents quote with its words around it: each quote's
# number, a line each, in FILE; a failure where none is quoted.
#   quoted REGEX WHAT FILE     REGEX holds the number as its one group
quoted() {
  sed -nE "s/.*$1.*/\\1/p" "${documents[@]}" | tr -d , >"$3"
  [ -s "$3" ] || fail "no document quotes $2 (/$1/)"
}

case $case_name in
  version)
    # One home for the version: a document that types it is wrong at the
    # next release.
    if grep -nF "$version" "${documents[@]}" >"$work/typed"; then
      fail "the documents type project()'s version $version; write VERSION: $(cat "$work/typed")"
    fi
    ;;

  download)
    # The Download table names every file dist makes, one row each, and
    # its machines' rows are those tools/machines writes.
    tools/dist --names VERSION | sort >"$work/made"
    download_rows | cut -d'|' -f1 | sort >"$work/table"
    diff "$work/made" "$work/table" ||
      fail "the Download table is not the files dist makes (above: < made, > table)"
    cp README.md "$work/README.md"
    tools/machines --readme "$work/README.md"
    diff README.md "$work/README.md" ||
      fail "the Download table's machine rows are not cmake/linux-machines' (above: > its): tools/machines --readme README.md writes them"
    ;;

  download-deb)
    # Each .deb's row says the libc6 its package depends on; the arm64 one is
    # the same build's, cross-compiled.
    deb=$(echo "$deb_dir"/packages/*.deb)
    [ -f "$deb" ] || fail "no .deb in $deb_dir/packages"
    depends=$(dpkg-deb -f "$deb" Depends)
    download_rows | sed -n 's/^racing-manager_VERSION_[a-z0-9]*\.deb|//p' >"$work/needs"
    [ -s "$work/needs" ] || fail "the Download table has no .deb"
    while read -r needs; do
      [[ $needs == "\`$depends\`"* ]] ||
        fail "a .deb's row of the Download table needs '$needs', but the package depends on '$depends'"
    done <"$work/needs"
    ;;

  need-packages)
    # Each tools/need-packages a document shows names purposes or packages
    # of tools/packages.
    grep -ho 'tools/need-packages [a-z0-9+. -]*[a-z0-9+]' "${documents[@]}" >"$work/commands" ||
      fail "no document shows a tools/need-packages"
    while read -r _ words; do
      words=${words#--list }
      # shellcheck disable=SC2086 # the words, split
      tools/need-packages --list $words >/dev/null 2>"$work/err" ||
        fail "a document's 'tools/need-packages $words': $(cat "$work/err")"
    done <"$work/commands"
    ;;

  limits)
    # The page's size as the build checks it, the static game's as its suite
    # does, and the lines the page's log keeps as its glue has them.
    # The limits' one reader, which the benchmarks judge by too.
    . bench/bench_lib.sh
    page_bytes=$(limit web-page) game_bytes=$(limit static-game)
    log_lines=$(cat web/*.js | sed -n 's/.*const kLogLines = \([0-9]*\);.*/\1/p')
    [ -n "$page_bytes" ] && [ -n "$game_bytes" ] && [ -n "$log_lines" ] ||
      fail "a limit's home gives none: page '$page_bytes', game '$game_bytes', log '$log_lines'"
    quoted 'of at most ([0-9]+) KB, which the build checks' "the page's limit" "$work/page"
    quoted 'at most ([0-9]+) KB stripped, which its suite' "the static game's limit" "$work/game"
    quoted 'newest ([0-9,]+) lines' "the lines the log keeps" "$work/log"
    quoted 'najnowsze ([0-9]+) wierszy' "the lines the log keeps, in Polish" "$work/log-pl"
    while read -r said; do
      [ "$((said * 1024))" = "$page_bytes" ] ||
        fail "a document gives the page as at most $said KB; the build checks $page_bytes bytes"
    done <"$work/page"
    while read -r said; do
      [ "$((said * 1024))" = "$game_bytes" ] ||
        fail "a document gives a static game as at most $said KB; its suite checks $game_bytes bytes"
    done <"$work/game"
    while read -r said; do
      [ "$said" = "$log_lines" ] ||
        fail "a document says the log keeps the newest $said lines; web/view.js keeps $log_lines"
    done < <(cat "$work/log" "$work/log-pl")
    ;;

  game-lines)
    # The README's console shows the head and the tail of a game: they must
    # be the golden transcript's of that input, byte for byte.
    awk -v dir="$work" '
      /^```console$/ { inside = 1; next }
      /^```$/ { inside = 0; next }
      inside && /^\$ / { n++; print substr($0, 3) >(dir "/command" n); next }
      inside { print >(dir "/shown" n) }
    ' README.md
    [ -e "$work/command1" ] || fail "the README shows no game in a console"
    for command in "$work"/command*; do
      n=${command##*command}
      re="^printf '([0-9 ]*)\\\\n' \\| build/release/app/racing-manager \\| (head|tail) -n ([0-9]+)$"
      [[ $(cat "$command") =~ $re ]] || fail "the README's command '$(cat "$command")' is not a game's head or tail"
      replies=${BASH_REMATCH[1]} end=${BASH_REMATCH[2]} count=${BASH_REMATCH[3]}
      # Replies on one line play as on lines of their own (transcripts/twins).
      golden=
      for input in tests/transcripts/*.in; do
        [ "$(tr -s ' \n' '  ' <"$input" | sed 's/ $//')" != "$replies" ] || golden=${input%.in}.out
      done
      [ -n "$golden" ] && [ -f "$golden" ] || fail "no golden transcript plays '$replies'"
      "$end" -n "$count" "$golden" >"$work/golden"
      expect_same "$work/golden" "$work/shown$n" "the README's '$end -n $count' of '$replies' against $golden"
    done
    # The Windows README's quoted lines are lines of the game's: a golden's,
    # or a text of racing-texts (the wait for Enter, a write error's start).
    cat tests/transcripts/*.out >"$work/lines"
    game_text press-enter >>"$work/lines"
    echo >>"$work/lines"
    game_text write-error reason >>"$work/lines"
    # In English between "", in Polish between „”; a quote with a bar in it
    # is a command's.
    for readme in doc/README-windows.txt doc/README-windows.pl.txt; do
      grep -o '"[^"|]*"\|„[^”|]*”' "$readme" | sed 's/^["„]//; s/["”]$//' >"$work/quotes"
      [ -s "$work/quotes" ] || fail "$readme quotes no line of the game's"
      while IFS= read -r quote; do
        grep -qF -- "$quote" "$work/lines" || fail "$readme quotes \"$quote\", which the game never writes"
      done <"$work/quotes"
    done
    ;;

  page-terms)
    # The man pages name the page's controls as the page does: each term a
    # page's section on the browser sets in bold is the text of one of
    # web/page.html's buttons, and the Polish page names each control the
    # English page names.
    grep -o '<button[^>]*>[^<]*</button>' web/page.html | sed 's/<[^>]*>//g' | sort -u >"$work/terms"
    [ -s "$work/terms" ] || fail "web/page.html has no button"
    for page in "doc/racing-manager.6|In a browser" "doc/racing-manager.pl.6|W przeglądarce"; do
      source=${page%%|*} heading=${page#*|}
      sed -n "/^\.SS $heading\$/,/^\.S[SH] /p" "$source" |
        sed -n 's/^\.BR\{0,1\} "\{0,1\}\([^"]*[^" ]\)"\{0,1\}\( [.,;:]\)\{0,1\}$/\1/p' |
        sort -u >"$work/$(basename "$source").terms"
      [ -s "$work/$(basename "$source").terms" ] || fail "$source's section $heading names none of the page's controls"
      comm -23 "$work/$(basename "$source").terms" "$work/terms" >"$work/strangers"
      [ ! -s "$work/strangers" ] ||
        fail "$source's section $heading names controls web/page.html has no button for: $(paste -sd, "$work/strangers")"
    done
    comm -23 "$work/racing-manager.6.terms" "$work/racing-manager.pl.6.terms" >"$work/unnamed"
    [ ! -s "$work/unnamed" ] ||
      fail "doc/racing-manager.pl.6 does not name the controls the English page does: $(paste -sd, "$work/unnamed")"
    ;;

  test-examples)
    # Each case a document or ./test's usage shows how to run is a test of
    # the build: a renamed case would leave the example running nothing.
    grep -ho "\./test debug -R '[^']*'" "${documents[@]}" test >"$work/examples" ||
      fail "no document shows how to run one case"
    while read -r _ _ _ regex; do
      regex=${regex#\'} regex=${regex%\'}
      # Into a file, since grep -q leaving early would end ctest with SIGPIPE.
      ctest --test-dir "$build" -N -R "$regex" >"$work/listed"
      grep -q '^ *Test *#' "$work/listed" ||
        fail "a document runs './test debug -R '$regex'', which no test of $build matches"
    done <"$work/examples"
    ;;

  bench-targets)
    # doc/BENCHMARKS.md's target tables are those bench/game --targets prints
    # from bench/targets and the limits' homes, in order, byte for byte.
    bench/game --targets >"$work/targets"
    awk '/^\| figure \| target \|$/ { inside = 1; if (n++) print "" }
      inside && /^\|/ { print; next }
      { inside = 0 }' doc/BENCHMARKS.md >"$work/shown"
    diff "$work/targets" "$work/shown" ||
      fail "doc/BENCHMARKS.md's target tables are not bench/game --targets' (above: < its, > the doc's): paste its output"
    ;;

  presets)
    # BUILDING's table has a row for each preset of CMakePresets.json that
    # is not hidden, and a row's kinds of RACING_CHECKS (those its tests'
    # cell names) are the preset's: its own or an inherited value,
    # CMakeLists.txt's default without one, none for a build without tests
    # (BUILD_TESTING off, or dist).
    /usr/bin/python3 - >"$work/presets" <<'EOF'
import json
import re
presets = {p["name"]: p for p in json.load(open("CMakePresets.json"))["configurePresets"]}
default = re.search(r"^set\(RACING_CHECKS ([a-z ]*) CACHE", open("CMakeLists.txt").read(), re.M)[1]


def value(name, variable):
    preset = presets[name]
    if variable in preset.get("cacheVariables", {}):
        return preset["cacheVariables"][variable]
    inherits = preset.get("inherits", [])
    for parent in [inherits] if isinstance(inherits, str) else inherits:
        if value(parent, variable) is not None:
            return value(parent, variable)
    return None


for name, preset in presets.items():
    if preset.get("hidden"):
        continue
    checks = value(name, "RACING_CHECKS")
    kinds = (default if checks is None else checks).replace(";", " ").split()
    if value(name, "BUILD_TESTING") == "OFF" or value(name, "RACING_DIST") == "ON":
        kinds = []
    print(" ".join([name] + sorted(kinds)))
EOF
    sed -n '/^| preset | what it builds | the tests it registers |/,/^$/p' doc/BUILDING.md |
      tail -n +3 | sed '/^$/d' >"$work/rows"
    [ -s "$work/rows" ] || fail "doc/BUILDING.md has no table of the presets"
    while IFS='|' read -r _ name _ tests _; do
      name=${name//[ \`]/}
      kinds=$(grep -oE '`(terminal|tools)`' <<<"$tests" | tr -d '`' | sort | paste -sd ' ' || true)
      echo "$name${kinds:+ $kinds}"
    done <"$work/rows" >"$work/table"
    diff <(sort "$work/presets") <(sort "$work/table") ||
      fail "BUILDING's table of the presets is not CMakePresets.json's presets and their RACING_CHECKS (above: < the presets, > the table)"
    ;;

  windows-versions)
    # The oldest Windows the documents name is the oldest the .exe's
    # manifest says it supports, by Microsoft's ids of each version.
    manifest=app/racing-manager.manifest.in
    oldest=$(sed -n 's/.*<supportedOS Id="\([^"]*\)".*/\1/p' "$manifest" | while read -r id; do
      case $id in
        '{e2011457-1546-43c5-a5fe-008deee3d3f0}') echo 6.0 ;;  # Vista
        '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}') echo 7 ;;
        '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}') echo 8 ;;
        '{1f676c76-80e1-4239-95bb-83d0f6d0da78}') echo 8.1 ;;
        '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}') echo 10 ;;  # and 11
        *) echo "unknown:$id" ;;
      esac
    done | sort -g | head -n 1)
    [[ $oldest =~ ^[0-9.]+$ ]] || fail "$manifest names no supportedOS this check knows ('$oldest')"
    grep -onE 'Windows [0-9][0-9.]*( (or|and) [0-9]+)?' "${documents[@]}" >"$work/named" ||
      fail "no document names the Windows the game runs on"
    while IFS=: read -r file line named; do
      first=${named#Windows } first=${first%% *}
      [ "$first" = "$oldest" ] ||
        fail "$file:$line names '$named', but $manifest says Windows $oldest and later"
    done <"$work/named"
    ;;

  *)
    echo "check_documents.sh: no case $case_name" >&2
    exit 2
    ;;
esac
exit 0
