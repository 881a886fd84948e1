#!/usr/bin/env bash
# Plays won_level1 with the game as the only file of an empty root, to show
# that it needs no library, loader or file of the system's. Another
# machine's game has its emulator beside it, itself a static program.
# Needs root, or user namespaces for unshare; exits 77 (skipped) without.
#   check_empty_root.sh [--launcher CMD] GAME TRANSCRIPTS_DIR
set -u
. "$(dirname "$0")/lib.sh"
start_check "$@"
parse_game_options 2 "$@"
game=${arguments[0]} transcripts=${arguments[1]}

root=$work/root
mkdir "$root"
cp "$game" "$root/game"
inside=(/game)
if [ ${#launcher[@]} -gt 0 ]; then
  cp "$(command -v "${launcher[0]}")" "$root/emulator"
  inside=(/emulator "${launcher[@]:1}" /game)
fi

if [ "$(id -u)" -eq 0 ]; then
  enter=(chroot "$root")
elif unshare --map-root-user true 2>/dev/null; then
  enter=(unshare --map-root-user --root="$root")
else
  echo "neither root nor user namespaces: skipped"
  exit 77
fi

"${enter[@]}" "${inside[@]}" <"$transcripts/won_level1.in" >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "the game in a root of its own ended with status $status: $(head -c 300 "$work/stderr")"
[ ! -s "$work/stderr" ] || fail "standard error is not empty: $(head -c 300 "$work/stderr")"
cmp -s "$transcripts/won_level1.out" "$work/stdout" ||
  fail "the game in a root of its own played won_level1 wrongly"
exit 0
