#!/usr/bin/env bash
# Plays the game in a real job-control shell, bash in a tmux pane, and reads
# the screen back with its colours: Ctrl-Z and `fg`, Ctrl-Z, `bg` and `fg`,
# a start in the background and `fg`, then Ctrl-C, Ctrl-\ and `kill`, each
# at the level prompt; each ending or stopping signal with the terminal's
# output paused by Ctrl-S; and a SIGTSTP followed by a SIGCONT from outside
# at every delay from 0 to 200 microseconds. Whatever the shell
# writes after the game is stopped or killed must be on the terminal's own
# background, and the game on green; the continued game must finish with
# every line and nothing extra, and a killed one must end by its signal.
#   check_job_control.sh GAME TRANSCRIPTS_DIR
set -euo pipefail
here=$(dirname "$0")
. "$here/lib.sh"
start_check "$@"
game=$1 transcripts=$2
socket=$work/tmux.socket
tmux_() { tmux -S "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

failure_context() {
  echo "the screen, with each line's background:"
  screen | sed 's/^/  /'
}

# The game's lines, as the golden game has them and as the game itself shows
# where it reads: up to its first read, the level prompt, and the rest.
golden=$transcripts/won_level1.out
read_points "$transcripts/won_level1.in" "$game" >"$work/read-points"
first_read=$(head -n 1 "$work/read-points")
head -c "$first_read" "$golden" >"$work/prompt"
prompt_lines=$(wc -l <"$work/prompt")
# Each as a pattern for a line of the pane, which shows no trailing spaces.
line_pattern() {  # TEXT
  printf '^%s$' "$(printf '%s' "$1" | sed 's/ *$//; s/[][\.*^$+?(){}|/]/\\&/g')"
}
first_line=$(line_pattern "$(head -n 1 "$golden")")
last_prompt_line=$(line_pattern "$(tail -n 1 "$work/prompt")")
replies=$(tr '\n' ' ' <"$transcripts/won_level1.in")

# The whole pane, history too, each line tagged with its background.
screen() { tmux_ capture-pane -e -p -S - | python3 "$here/harness.py" backgrounds; }

# The pane's last line that is not blank.
last_line() { tmux_ capture-pane -p -S - | grep -v '^ *$' | tail -n 1; }

# Waits until the pane's last line that is not blank matches the extended
# regex PATTERN; the shell's prompt is '^READY\$$'.
wait_for() {  # PATTERN
  local tries
  for ((tries = 0; tries < 600; tries++)); do
    last_line | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  fail "the pane's last line never matched /$1/"
}

# Checks that every line that is not blank, from the last one whose text
# matches PATTERN on, is shown on the terminal's own background; with
# AFTER, from the line after it, and but for the terminal's echo of the key
# that was pressed (^C, ^\), which comes before the game can act.
expect_default_from_last() {  # PATTERN WHAT [AFTER]
  local from
  from=$(screen | cut -f2- | { grep -nE -- "$1" || true; } | tail -n 1 | cut -d: -f1)
  [ -n "$from" ] || fail "no line /$1/"
  [ $# -lt 3 ] || from=$((from + 1))
  screen | tail -n "+$from" >"$work/after"
  if grep -vE $'^green(\\+default)?\t\\^[C\\\\]' "$work/after" |
      grep -vE $'^(default\t|\t)' >/dev/null; then
    fail "$2: the lines from /$1/ on are not all on the terminal's own background"
  fi
}

prompt='^READY\$$'
# A shell of its own: no start-up files, a prompt to wait for, no core file
# from SIGQUIT. The game gets TERM as any program in tmux does.
tmux_ -f /dev/null new-session -d -x 200 -y 50 \
  env -i PATH="$PATH" HOME="$work" TERM=screen HISTFILE=/dev/null \
  bash --norc --noprofile -c \
  'ulimit -c 0; export PS1="READY$ "; exec bash --norc --noprofile -i'
wait_for "$prompt"

# Brings the stopped game back with `fg` and types the rest of won_level1's
# replies; then, from the typed replies to the farewell, every line must be
# on green and be the golden transcript's from the confirmation on, exactly,
# and the shell's prompt after it on its own background.
finish_in_foreground() {  # WHAT
  tmux_ send-keys fg Enter
  wait_for "^$game\$"
  tmux_ send-keys "$replies" Enter
  wait_for "$prompt"
  screen >"$work/screen"
  local start
  start=$(cut -f2- "$work/screen" | { grep -nxF -- "${replies% }" || true; } | tail -n 1 | cut -d: -f1)
  [ -n "$start" ] || fail "$1: the typed replies are not on the screen"
  tail -n "+$((start + 1))" "$work/screen" |
    head -n "$(($(wc -l <"$golden") - prompt_lines))" >"$work/continued"
  if grep -qvE $'^(green\t|\t)' "$work/continued"; then
    fail "$1: the continued game is not all on green"
  fi
  cut -f2- "$work/continued" >"$work/continued.text"
  tail -n "+$((prompt_lines + 1))" "$golden" | tr -d '\a' | sed 's/ *$//' >"$work/expected"
  diff -u "$work/expected" "$work/continued.text" >"$work/diff" ||
    fail "$1: the continued game differs from the golden transcript: $(cat "$work/diff")"
  expect_default_from_last "$prompt" "$1: after the game"
}

# Starts the game as the shell's job, with SUFFIX (" &") after its name,
# sets `pid` to its process, and waits until it reads its first reply or is
# stopped for reading it in the background.
start_game() {  # [SUFFIX]
  local session stat fields tries
  tmux_ send-keys "$game${1:-}" Enter
  # The pane's first process leads the session the game runs in.
  session=$(tmux_ display-message -p '#{pane_pid}')
  pid=
  for ((tries = 0; tries < 600; tries++)); do
    for stat in /proc/[0-9]*/stat; do
      # Processes come and go while the list is read.
      read -r -a fields 2>/dev/null <"$stat" || continue
      [ "${fields[1]}" = "(racing-manager)" ] && [ "${fields[5]}" = "$session" ] &&
        pid=${fields[0]}
    done
    [ -n "$pid" ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "the game's process never showed in the pane's session"
  python3 "$here/harness.py" waits "$pid" || fail "the game never waited for its first reply"
}

new_round() {
  tmux_ send-keys clear Enter
  wait_for "$prompt"
  tmux_ clear-history
}

# --- Ctrl-Z at the level prompt, then fg.
start_game
tmux_ send-keys C-z
wait_for "$prompt"
screen >"$work/screen"
grep -qE $'^green\t'"${first_line#^}" "$work/screen" ||
  fail "the game's first line is not on green"
expect_default_from_last 'Stopped' "after Ctrl-Z"
finish_in_foreground "Ctrl-Z, fg"

# --- Ctrl-Z, then bg: the game runs on in the background until it reads,
# which stops it again; nothing of the shell's may turn green meanwhile.
new_round
start_game
tmux_ send-keys C-z
wait_for "$prompt"
tmux_ send-keys bg Enter
wait_for "$prompt"
tmux_ send-keys Enter
wait_for "$prompt"
tmux_ send-keys jobs Enter
wait_for "$prompt"
tmux_ capture-pane -p -S - | sed -n '/^READY\$ bg$/,$p' >"$work/after-bg"
grep -q 'Stopped' "$work/after-bg" ||
  fail "the game in the background did not stop to read"
expect_default_from_last '^READY\$ bg$' "Ctrl-Z, bg"
finish_in_foreground "Ctrl-Z, bg, fg"

# --- Started in the background: no colour while the shell has the terminal,
# though the game writes its opening there and stops when it reads; its
# colours come with `fg`.
new_round
start_game " &"
tmux_ send-keys Enter
wait_for "$prompt"
tmux_ send-keys jobs Enter
wait_for "$prompt"
grep -q 'Stopped' <(tmux_ capture-pane -p -S -) ||
  fail "the game in the background did not stop to read"
expect_default_from_last '^READY\$ .*&$' "started in the background"
finish_in_foreground "started in the background, fg"

# --- Signals at the level prompt: the shell's lines after them on its own
# background, and the status the signal gives.
expect_killed() {  # WHAT STATUS
  tmux_ send-keys 'echo "status $?"' Enter
  wait_for "$prompt"
  local got
  got=$(tmux_ capture-pane -p -S - | grep -E '^status [0-9]+$' | tail -n 1)
  [ "$got" = "status $2" ] || fail "$1: $got, expected status $2"
  expect_default_from_last "$last_prompt_line" "$1" after
}

# The game's state letter (S sleeping, T stopped) and whether it has the
# terminal; nothing once it has gone.
game_state() {  # PID
  awk '{ print $3, ($5 == $8 ? "foreground" : "background") }' "/proc/$1/stat" 2>/dev/null || true
}

# Whether the game reaches STATE within 5 seconds and stays in it for a
# moment longer than it waits before colouring a continued game.
in_state() {  # PID STATE
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    if [ "$(game_state "$1")" = "$2" ]; then
      sleep 0.1
      [ "$(game_state "$1")" = "$2" ] && return 0
    fi
    sleep 0.05
  done
  return 1
}

for keys in C-c 'C-\' kill; do
  new_round
  start_game
  case $keys in
    kill) kill -TERM "$pid"; status=143 ;;
    C-c) tmux_ send-keys C-c; status=130 ;;
    *) tmux_ send-keys "$keys"; status=131 ;;
  esac
  wait_for "$prompt"
  expect_killed "$keys" "$status"
done

# --- Each signal while the terminal's output is paused: the reset cannot be
# written, so it is dropped, and the game still ends or stops within a
# second. The colours stay, so they are put back by hand after each.
for signal in INT TERM QUIT TSTP; do
  new_round
  start_game
  tmux_ send-keys C-s
  sleep 0.2
  kill -"$signal" "$pid"
  for ((tries = 0; tries < 20; tries++)); do
    state=$(game_state "$pid")
    [ -z "$state" ] || [ "${state%% *}" = Z ] && break
    [ "$signal" = TSTP ] && [ "${state%% *}" = T ] && break
    sleep 0.05
  done
  [ "$tries" -lt 20 ] || fail "SIG$signal with the output paused: the game is still there ($state) after a second"
  tmux_ send-keys C-q
  wait_for "$prompt"
  [ "$signal" = TSTP ] && kill -KILL "$pid"
  tmux_ send-keys "printf '\\033[0m'" Enter
  wait_for "$prompt"
done

# --- SIGTSTP, then SIGCONT from outside a few microseconds later: however the
# two fall around the stop, a game that ends up stopped, or in the
# background, leaves the shell its own colours.
new_round
start_game
for ((delay = 0; delay <= 200; delay++)); do
  python3 -c '
import os, signal, sys, time
pid, delay = int(sys.argv[1]), int(sys.argv[2]) * 1000
os.kill(pid, signal.SIGTSTP)
start = time.perf_counter_ns()
while time.perf_counter_ns() - start < delay:
    pass
os.kill(pid, signal.SIGCONT)' "$pid" "$delay"
  # Longer than the game waits before it colours a continued game again.
  sleep 0.1
  state=$(game_state "$pid")
  [ "$state" = "S foreground" ] && continue
  # A stop the shell reports late (the game continued in the background,
  # then stopped by its next read there) can take the terminal back from
  # one `fg`: the shell's lines are checked again, and `fg` given again.
  for ((tries = 0; tries < 5; tries++)); do
    wait_for "$prompt"
    expect_default_from_last 'Stopped' "SIGTSTP, then SIGCONT ${delay} us later ($state)"
    tmux_ clear-history
    tmux_ send-keys fg Enter
    in_state "$pid" "S foreground" && break
  done
  [ "$tries" -lt 5 ] || fail "the game never reached the state 'S foreground'; it is '$(game_state "$pid")'"
done
tmux_ send-keys C-z
wait_for "$prompt"
finish_in_foreground "SIGTSTP then SIGCONT, 201 times"
exit 0
