#!/usr/bin/env bash
# Runs every case of the scripts that play the game with PLANTED, a game
# that exits at once, and checks that each fails as a check must: status 1,
# its FAIL line and a repro: line that runs it again, whatever step it was
# in. Under Wine (--wine), the cases of the Windows console's.
#   check_planted_failure.sh [--wine] --texts PROGRAM TRANSCRIPTS_DIR [EMULATOR...] PLANTED
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
start_game_check "transcripts" "$@"
planted=("${emulator[@]}" "$game")

# SCRIPT and its ARGs, which plant the game, end with status 1 and say so.
expect_planted_failure() {  # SCRIPT ARG...
  local status=0
  bash "$tests_dir/$1" "${@:2}" >"$work/said" 2>&1 || status=$?
  case_name="$1 ${*:2}"
  # A case whose prerequisite is missing here skips before it plays.
  if [ "$status" = 77 ] && grep -q '^SKIP' "$work/said"; then
    echo "skipped here: $case_name: $(grep -m1 '^SKIP' "$work/said")"
    return
  fi
  [ "$status" = 1 ] || fail "ended with status $status: $(tail -n 5 "$work/said")"
  grep -q '^FAIL' "$work/said" || fail "failed with no FAIL line: $(tail -n 5 "$work/said")"
  grep -q '^repro: bash ' "$work/said" || fail "failed with no repro: line: $(tail -n 5 "$work/said")"
}

if [ -n "$wine_option" ]; then
  for name in $(bash "$tests_dir/check_windows_console.sh" --list); do
    expect_planted_failure check_windows_console.sh --wine --texts "$texts" "$name" \
      "$transcripts" "${planted[@]}"
  done
  exit 0
fi

for script in check_faults.sh check_stream_conditions.sh; do
  for name in $(bash "$tests_dir/$script" --list); do
    expect_planted_failure "$script" --texts "$texts" "$name" "$transcripts" "${planted[@]}"
  done
done
# The job-control check in bash, at its first case.
mapfile -t job_control_cases < <(bash "$tests_dir/check_job_control.sh" --list bash)
expect_planted_failure check_job_control.sh --texts "$texts" bash "${job_control_cases[0]}" \
  "$transcripts" "${planted[@]}"
expect_planted_failure run_transcript.sh "$transcripts/won_level1.in" \
  "$transcripts/won_level1.out" "${planted[@]}"
expect_planted_failure check_command_line.sh --texts "$texts" 0 "$transcripts" "${planted[@]}"
expect_planted_failure check_terminal_colours.sh --texts "$texts" "$transcripts/won_level1.in" \
  "${planted[@]}"
