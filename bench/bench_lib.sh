# What bench/game and bench/web share; sourced from the source's top, never
# run. Every target comes from bench/targets, so that a message, a verdict
# and the README's table cannot say different things.

# FIELD's value in a measuring program's line of FIELD=VALUE pairs.
#   field FIELD LINE
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }

# A limit that another file holds: the static game's size as its suite
# checks it, the page's as the build does. Any other VALUE is itself.
#   limit VALUE
limit() {
  local value
  case $1 in
    static-game) value=$(sed -n 's/.*"$size" -le \([0-9]*\) .*/\1/p' tests/check_static_game.sh) ;;
    web-page) value=$(sed -n 's/^set(RACING_WEB_PAGE_BYTES \([0-9]*\) .*/\1/p' cmake/web.cmake) ;;
    *) value=$1 ;;
  esac
  [ -n "$value" ] || { echo "bench: the home of the limit $1 gives none" >&2; return 1; }
  echo "$value"
}

# Sets target_test, target_value (its limit read), target_unit and
# target_figure from NAME's line of bench/targets.
#   read_target NAME
read_target() {
  local line
  line=$(grep "^$1|" bench/targets) || { echo "bench: bench/targets has no $1" >&2; return 1; }
  IFS="|" read -r _ _ target_test target_value target_unit target_figure <<<"$line"
  target_value=$(limit "$target_value") || return 1
}

# Each of these returns its failure itself: a caller's $(...) does not stop
# at one.

# The target read_target last read, in words: "at most 1.1 x".
#   target_words
target_words() {
  local words
  case $target_test in
    '<=') words="at most" ;;
    '<') words="under" ;;
    '=') words="exactly" ;;
    '~') words="about" ;;
    *) echo "bench: a target's test '$target_test' is none of <= < = ~" >&2; return 1 ;;
  esac
  echo "$words $target_value${target_unit:+ $target_unit}"
}

# FIGURE judged by NAME's target: "target at most 1.1 x: met" (or MISSED).
#   judge NAME FIGURE
judge() {
  local text test verdict
  read_target "$1" || return 1
  text=$(target_words) || return 1
  case $target_test in
    '~') echo "target $text: not judged"; return ;;
    '=') test='==' ;;
    *) test=$target_test ;;
  esac
  if awk "BEGIN { exit !($2 $test $target_value) }"; then verdict=met; else verdict=MISSED; fi
  echo "target $text: $verdict"
}

# FIGURE judged by NAME's target for a summary's row: "at most 1.1 x: met".
#   verdict NAME FIGURE
verdict() {
  local text
  text=$(judge "$1" "$2") || return 1
  echo "${text#target }"
}

# The table of BENCH's targets, as doc/BENCHMARKS.md shows it.
#   print_targets BENCH
print_targets() {
  local name text
  echo "| figure | target |"
  echo "|---|---|"
  for name in $(sed -n "s/^\\([a-z0-9-]*\\)|$1|.*/\\1/p" bench/targets); do
    read_target "$name" || return 1
    text=$(target_words) || return 1
    echo "| $target_figure | $text |"
  done
}
