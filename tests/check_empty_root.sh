#!/usr/bin/env bash
# Plays won_level1 with the game as the only file of an empty root, to show
# that it needs no library, loader or file of the system's. Another
# machine's game has its emulator beside it, itself a static program.
# Needs root, or user namespaces for unshare; exits 77 (skipped) without.
#   check_empty_root.sh [--launcher CMD] GAME TRANSCRIPTS_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
start_game_check "built_game transcripts" "$@"

root=$work/root
mkdir "$root"
cp "$built_game" "$root/game"
if [ "$(id -u)" -eq 0 ]; then
  enter=(chroot "$root")
elif unshare --map-root-user true 2>/dev/null; then
  enter=(unshare --map-root-user --root="$root")
else
  echo "neither root nor user namespaces: skipped"
  exit 77
fi
# The driver starts the root's copy, or the emulator's copy beside it.
if [ ${#launcher[@]} -gt 0 ]; then
  cp "$(command -v "${launcher[0]}")" "$root/emulator"
  launcher=("${enter[@]}" /emulator "${launcher[@]:1}")
else
  launcher=("${enter[@]}")
fi
game=/game
status=0
run_game -- <"$transcripts/won_level1.in" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || fail "the game in a root of its own ended with status $status: $(head -c 300 "$work/stderr")"
[ ! -s "$work/stderr" ] || fail "standard error is not empty: $(head -c 300 "$work/stderr")"
expect_same "$transcripts/won_level1.out" "$work/stdout" \
  "the game in a root of its own played won_level1 wrongly"
