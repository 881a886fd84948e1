#!/usr/bin/env bash
# The hardening of a Linux build's own code, as its compile commands and its
# objects show it: every compile with the stack protector (strong) and
# stack-clash protection, and, for x86-64, control-flow protection; the
# protector's check called by the objects, and on x86-64 each object marked
# for indirect-branch tracking and shadow stacks. (Stack-clash protection
# shows in no object: no function of the game has a frame that needs it.)
#   check_hardening.sh BUILD_DIR READELF NM
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: check_hardening.sh BUILD_DIR READELF NM" >&2; exit 2; }
build=$1 readelf=$2 nm=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

wanted=(-fstack-protector-strong -fstack-clash-protection)
x86_64=0
"$readelf" -h "$build/app/racing-manager" | grep -q 'Machine: *Advanced Micro Devices X86-64' && x86_64=1
[ "$x86_64" = 0 ] || wanted+=(-fcf-protection)

# Each compile: its object, then its command's words, a line each.
/usr/bin/python3 - "$build/compile_commands.json" >"$work/compiles" <<'PY'
import json, shlex, sys, os
for entry in json.load(open(sys.argv[1])):
    words = entry.get('arguments') or shlex.split(entry['command'])
    output = words[words.index('-o') + 1]
    print(os.path.join(entry['directory'], output), ' '.join(words))
PY
[ -s "$work/compiles" ] || fail "$build/compile_commands.json holds no compile"
while read -r object command; do
  for flag in "${wanted[@]}"; do
    # The last of a kind decides: -fno-stack-protector after it undoes it.
    case " $command " in
      *" $flag "*) ;;
      *) fail "$object is compiled without $flag" ;;
    esac
  done
  case " $command " in
    *" -fno-stack-protector "* | *" -fno-stack-clash-protection "* | *" -fcf-protection=none "*)
      fail "$object is compiled with its protection taken back: $command" ;;
  esac
  if [ "$x86_64" = 1 ]; then
    "$readelf" -nW "$object" | grep -q 'x86 feature: IBT, SHSTK' ||
      fail "$object is not marked for IBT and SHSTK"
  fi
done <"$work/compiles"
cut -d ' ' -f 1 "$work/compiles" | xargs "$nm" -u >"$work/undefined"
grep -qE ' __stack_chk_fail(_local)?$' "$work/undefined" ||
  fail "no object calls __stack_chk_fail: the stack protector protects nothing"
if [ "$failed" = 1 ]; then
  echo "repro: bash tests/check_hardening.sh $build $readelf $nm"
  exit 1
fi
echo "hardened: $(wc -l <"$work/compiles") compiles with ${wanted[*]}"
