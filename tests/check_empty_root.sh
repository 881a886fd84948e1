#!/usr/bin/env bash
# Plays won_level1 with the game as the only file of an empty root, to show
# that it needs no library, loader or file of the system's. Another
# machine's game has its emulator beside it, itself a static program.
# Needs root, or user namespaces for unshare; exits 77 (skipped) without.
#   check_empty_root.sh TRANSCRIPTS_DIR [EMULATOR...] GAME
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
start_game_check "transcripts" "$@"

root=$work/root
mkdir "$root"
cp "$game" "$root/game"
if [ "$(id -u)" -eq 0 ]; then
  enter=(chroot "$root")
elif unshare --map-root-user true 2>/dev/null; then
  enter=(unshare --map-root-user --root="$root")
else
  echo "neither root nor user namespaces: skipped"
  exit 77
fi
# The root's copy runs, or the emulator's copy beside it runs it.
if [ ${#emulator[@]} -gt 0 ]; then
  cp "$(command -v "${emulator[0]}")" "$root/emulator"
  emulator=("${enter[@]}" /emulator "${emulator[@]:1}")
else
  emulator=("${enter[@]}")
fi
bash "$tests_dir/run_transcript.sh" "$transcripts/won_level1.in" "$transcripts/won_level1.out" \
  "${emulator[@]}" /game || fail "the game in a root of its own played won_level1 wrongly (above)"
