#!/usr/bin/env bash
# The man pages. As the build configures them: each renders without a
# single warning through groff, man and mandoc's lint, and has every
# section a reader looks for, in its language. As their sources are: the
# Polish page has the English page's sections, in the same order, and in
# each the same rules' values, its tables the same cells, as
# racing-rules writes them in (doc/rules_text.h).
#   check_man.sh PAGE [en|pl]               a page as built, English unless pl
#   check_man.sh --agree ENGLISH POLISH     the two pages' sources
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each section and subsection of the English page and the Polish page's
# name for it, in order; a star marks those a reader looks for in any page.
sections='NAME|NAZWA|*
SYNOPSIS|SKŁADNIA|*
DESCRIPTION|OPIS|*
In a browser|W przeglądarce|
Levels|Poziomy|
Upgrades|Ulepszenia|
Championship|Mistrzostwa|
Score|Wynik|
OPTIONS|OPCJE|
INPUT|WEJŚCIE|
EXIT STATUS|KOD ZAKOŃCZENIA|*
ENVIRONMENT|ŚRODOWISKO|
FILES|PLIKI|
EXAMPLES|PRZYKŁADY|*
BUGS|BŁĘDY|*
SEE ALSO|ZOBACZ TAKŻE|*'

# The headings of a page's source, a line each, quotes and all removed.
headings() {  # SOURCE
  sed -n 's/^\.S[HS] //p' "$1" | tr -d '"'
}

# What a page's source names of the rules: for each section by its place,
# a line for each value its prose names, and one for each row of its
# tables with the row's values in order; sorted, so that a translation may
# say them in its own order. The English page's glosses of the game's
# Polish names ({{upgrade.english}}) are its own.
named() {  # SOURCE
  awk '
    /^\.S[HS] / { section++; next }
    /^\.TS/ { table = 1; next }
    /^\.TE/ { table = 0; next }
    {
      row = ""
      line = $0
      while (match(line, /\{\{[^}]*\}\}/)) {
        marker = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        if (marker ~ /\.english\}\}$/) continue
        if (table) row = row " " marker
        else print section "\tprose\t" marker
      }
      if (table && row != "") print section "\ttable\t" row
    }' "$1" | LC_ALL=C sort
}

if [ "${1:-}" = --agree ]; then
  english=$2 polish=$3 status=0
  cut -d'|' -f1 <<<"$sections" >"$work/en.expected"
  cut -d'|' -f2 <<<"$sections" >"$work/pl.expected"
  for language in en pl; do
    source=$english
    [ $language = en ] || source=$polish
    headings "$source" >"$work/$language.headings"
    if ! diff "$work/$language.expected" "$work/$language.headings"; then
      echo "FAIL: $source's sections are not those listed in $0 (above: < listed, > the page's)"
      status=1
    fi
    named "$source" >"$work/$language.named"
  done
  if ! diff "$work/en.named" "$work/pl.named"; then
    echo "FAIL: the pages name other rules' values by section (above: < $english, > $polish," \
      "each line a section's place, then its prose's value or a table's row)"
    status=1
  fi
  [ -s "$work/en.named" ] || { echo "FAIL: $english names none of the rules' values"; status=1; }
  [ $status -eq 0 ] || echo "repro: bash $0 --agree $english $polish"
  exit $status
fi

page=$1 language=${2:-en}
status=0
# groff reads UTF-8 through preconv (-k), as man does, for a terminal; the
# English page for PostScript too, whose fonts have no Polish letters.
devices=(utf8)
[ "$language" != en ] || devices+=(ps)
for device in "${devices[@]}"; do
  if ! groff -k -T"$device" -man -t -ww -z "$page" 2>"$work/groff" || [ -s "$work/groff" ]; then
    echo "FAIL: groff -T$device -man -ww warns about $page:"; cat "$work/groff"; status=1
  fi
done
if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" >"$work/text" 2>"$work/man" ||
   [ -s "$work/man" ]; then
  echo "FAIL: man -l warns about $page:"; cat "$work/man"; status=1
fi
if ! mandoc -Tlint -Wwarning "$page" >"$work/mandoc" 2>&1 || [ -s "$work/mandoc" ]; then
  echo "FAIL: mandoc -Tlint warns about $page:"; cat "$work/mandoc"; status=1
fi
if grep -n '@[A-Za-z_]*@\|{{' "$page"; then
  echo "FAIL: the build left placeholders in $page"; status=1
fi
column=1
[ "$language" = en ] || column=2
while IFS='|' read -r -a names; do
  [ "${names[2]:-}" = '*' ] || continue
  section=${names[$((column - 1))]}
  grep -q "^$section" "$work/text" || { echo "FAIL: no $section section in $page"; status=1; }
done <<<"$sections"
[ $status -eq 0 ] || echo "repro: bash $0 $page $language"
exit $status
