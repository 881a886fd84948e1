#!/usr/bin/env bash
# Plays the game in a real job-control shell, bash, dash or zsh in a tmux
# pane, and reads the screen back with its colours. Whatever the shell
# writes after the game is stopped or killed must be on the terminal's own
# background, and the game's lines on green; the continued game must finish
# with every line and nothing extra, its colours set once a line, and a
# killed one must end by its signal. The cases, each at the level prompt:
#   ctrl-z, ctrl-z-bg, started-in-background: Ctrl-Z and `fg`; Ctrl-Z, `bg`
#     and `fg`; a start with `&` and `fg`
#   ending-keys: Ctrl-C, Ctrl-\ and `kill`
#   signals-while-paused: each ending or stopping signal with the terminal's
#     output paused by Ctrl-S: it takes effect within a second
#   killed-in-handler: SIGTERM with the output paused, then SIGKILL, SIGSTOP
#     or SIGALRM (where a handler once waited for the paused terminal):
#     the terminal's open file, the shell's too, is as it was: a background
#     job's line waits for Ctrl-Q, and `cat` waits for input
#   stops-in-a-row: three stop signals, of two kinds, with the output
#     paused; one `fg`
#   sigstop: SIGSTOP, which the game cannot catch, and `fg`
#   hang-up: the game stopped in an inner shell that goes away, so the system
#     hangs it up while the terminal lives on: it writes nothing more, and
#     ends with status 0
#   stop-and-continue-race: a SIGTSTP followed by a SIGCONT from outside at
#     every delay from 0 to 200 microseconds
#   inner-shell-dies: the game waits in an inner shell killed by SIGHUP or
#     SIGKILL: the next line typed is the outer shell's, and the game writes
#     nothing more on its screen
#   stop-overtaken, stop-race: a SIGSTOP after SIGTSTP with the output
#     paused, or 0 to 100 microseconds after it; one `fg`
#   continue-then-end: with the output paused, SIGCONT and then SIGTERM:
#     the game ends within 250 ms of SIGTERM
#   pipe-ctrl-z-bg: a game reading a pipe, Ctrl-Z and `bg`: no colour on the
#     shell's lines
#   read-refused: a game in the background whose terminal refuses its read
#     (SIGTTIN ignored), with no hang-up: it ends quietly, status 0
#   check_job_control.sh --texts PROGRAM SHELL CASE TRANSCRIPTS_DIR GAME
#   check_job_control.sh --list [SHELL]
# The SHELL's cases are every case in bash; in the others, those where what
# the shell does around the game matters. --list without a SHELL prints
# every shell's, each as SHELL.CASE, a test of CMake's each.
# The game's colour sequences are the golden files of tests/terminal. The
# driver starts the shell, finds the game's process in the pane's session
# and tells when it waits for a reply.
set -euo pipefail
. "$(dirname "$0")/test_lib.sh"
every_shell=(ctrl-z killed-in-handler stops-in-a-row sigstop hang-up
  inner-shell-dies stop-overtaken continue-then-end)
bash_only=(ctrl-z-bg started-in-background ending-keys signals-while-paused
  stop-and-continue-race stop-race pipe-ctrl-z-bg read-refused)
shell_cases() {  # SHELL
  if [ "$1" = bash ]; then printf '%s\n' "${every_shell[@]}" "${bash_only[@]}"
  else printf '%s\n' "${every_shell[@]}"; fi
}
if [ "${1:-}" = --list ]; then
  if [ $# -gt 1 ]; then shell_cases "$2"; else
    for shell in bash dash zsh; do shell_cases "$shell" | sed "s/^/$shell./"; done
  fi
  exit 0
fi
start_game_check "shell case_name transcripts" "$@"
case $shell in
  bash) shell_command='bash --norc --noprofile -i' ;;
  dash) shell_command='dash -i' ;;
  zsh) shell_command='zsh -f -i' ;;
  *) echo "check_job_control.sh: no shell $shell" >&2; exit 2 ;;
esac
command -v "$shell" >/dev/null || { echo "SKIP: $shell is not installed"; exit 77; }
socket=$work/tmux.socket
tmux_() { tmux -S "$socket" "$@"; }
# The driver's steps in the pane: see driver/pane.py. Keys, signals and
# every wait of a case are its steps.
pane() { "${driver[@]}" pane "$socket" "$@"; }
# The same, where a step that does not hold fails the check.
in_pane() { pane "$@" >/dev/null || fail "the steps in the pane did not hold: $*"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

failure_context() {
  [ -S "$socket" ] || return 0
  echo "the screen, with each line's background:"
  screen | sed 's/^/  /'
}
# The game's colours.
colours=$(terminal_bytes game-colours)

# The game's lines, as the golden game has them and as the game itself shows
# where it reads: up to its first read, the level prompt, and the rest.
golden=$transcripts/won_level1.out
head -n 1 "$transcripts/won_level1.in" >"$work/level.in"
first_read=$(read_points "$work/level.in")
head -c "$first_read" "$golden" >"$work/prompt"
prompt_lines=$(wc -l <"$work/prompt")
# Each as a pattern for a line of the pane, which shows no trailing spaces.
line_pattern() {  # TEXT
  printf '^%s$' "$(printf '%s' "$1" | sed 's/ *$//; s/[][\.*^$+?(){}|/]/\\&/g')"
}
first_line=$(line_pattern "$(head -n 1 "$golden")")
last_prompt_line=$(line_pattern "$(tail -n 1 "$work/prompt")")
replies=$(tr '\n' ' ' <"$transcripts/won_level1.in")

# The whole pane, history too, each line tagged with its background: game
# (the game's own), default or other; or each stretch of text on one
# background, with its line's number.
screen() { tmux_ capture-pane -e -p -S - | "${driver[@]}" backgrounds "$colours"; }
runs() { tmux_ capture-pane -e -p -S - | "${driver[@]}" backgrounds --runs "$colours"; }
# The game's lines as the pane shows them, to tell them from the shell's.
tr -d '\a' <"$golden" | sed 's/^ *//; s/ *$//; /^$/d' >"$work/game-lines"

# Waits until the pane's last line that is not blank matches the regex
# PATTERN; the shell's prompt is '^READY\$$'.
wait_for() { in_pane within:30 "last-line:$1"; }  # PATTERN

# Checks that from the last line whose text matches PATTERN on (with
# AFTER, from the line after it), all the shell's text is shown on the
# terminal's own background, and any line of the game's, which a game in
# the background may write there, on the game's.
expect_default_from_last() {  # PATTERN WHAT [AFTER]
  local from
  from=$(screen | cut -f2- | { grep -nE -- "$1" || true; } | tail -n 1 | cut -d: -f1)
  [ -n "$from" ] || fail "no line /$1/"
  [ $# -lt 3 ] || from=$((from + 1))
  runs >"$work/runs"
  if ! awk -F'\t' -v from="$from" 'NR == FNR { game[$0] = 1; next }
      $1 >= from && ($2 == "other" || ($2 == "game") != ($3 in game)) { wrong = 1 }
      END { exit wrong }' \
      "$work/game-lines" "$work/runs"; then
    fail "$2: from /$1/ on, not all the shell's text is on the terminal's own background and the game's on the game's"
  fi
}

prompt='^READY\$$'
# What the shells say of a stopped job, and of one that `fg` continues.
stopped='Stopped|suspended'
continued="(^|continued +)$game\$"
# A shell of its own: no start-up files, a prompt to wait for, no core file
# from SIGQUIT. The game gets TERM as any program in tmux does. Every byte
# the pane is sent goes to $work/bytes too.
pane start "$work/bytes" -- \
  env -i PATH="$PATH" HOME="$work" TERM=screen HISTFILE=/dev/null \
  bash --norc --noprofile -c "ulimit -c 0; exec $shell_command"
# The prompt is set by hand, which the shells take alike.
in_pane "type:PS1='READY\$ '" key:Enter within:30 "last-line:$prompt"

# Types `fg` and sets `outcome` to what became of the game within 5
# seconds: "waiting foreground" once it waits for its reply with the
# terminal; else where it is.
bring_to_foreground() {
  outcome=$(pane within:5 "pid:$pid" type:fg key:Enter until:waiting,stopped,gone) || true
  outcome=${outcome#* }
}

# Brings the stopped game back with one `fg` and types the rest of
# won_level1's replies; then, from the typed replies to the farewell, every
# line must be on the game's background and be the golden transcript's from
# the confirmation on, exactly, the colours set once since the `fg`, and the
# shell's prompt after it on its own background.
finish_in_foreground() {  # WHAT
  local sent
  sent=$(stat -c %s "$work/bytes")
  bring_to_foreground
  [ "$outcome" = "waiting foreground" ] ||
    fail "$1: after one fg the game is '$outcome', not waiting in the foreground"
  wait_for "$continued"
  in_pane "type:$replies" key:Enter within:30 "last-line:$prompt"
  screen >"$work/screen"
  local start
  start=$(cut -f2- "$work/screen" | { grep -nxF -- "${replies% }" || true; } | tail -n 1 | cut -d: -f1)
  [ -n "$start" ] || fail "$1: the typed replies are not on the screen"
  tail -n "+$((start + 1))" "$work/screen" |
    head -n "$(($(wc -l <"$golden") - prompt_lines))" >"$work/continued"
  if grep -qvE $'^(game\t|\t)' "$work/continued"; then
    fail "$1: the continued game is not all on the game's background"
  fi
  cut -f2- "$work/continued" >"$work/continued.text"
  tail -n "+$((prompt_lines + 1))" "$golden" | tr -d '\a' | sed 's/ *$//' >"$work/expected"
  diff -u "$work/expected" "$work/continued.text" >"$work/diff" ||
    fail "$1: the continued game differs from the golden transcript: $(cat "$work/diff")"
  local times lines
  times=$(tail -c "+$((sent + 1))" "$work/bytes" | { grep -aoF -- "$colours" || true; } | wc -l)
  lines=$(wc -l <"$work/expected")
  [ "$times" = "$lines" ] ||
    fail "$1: the colours were set $times times after fg, not once for each of the game's $lines lines"
  expect_default_from_last "$prompt" "$1: after the game"
}

# Types COMMAND_LINE (the game alone without one) as the shell's job, sets
# `pid` to the game's process, and waits until it waits for its first reply
# or is stopped for reading it in the background.
start_game() {  # [COMMAND_LINE]
  local started
  started=$(pane within:30 "type:${1:-$game}" key:Enter "job:$(basename "$game")" \
    until:waiting,stopped) || fail "the game never waited for its first reply: $started"
  pid=${started%% *}
}

new_round() {
  in_pane type:clear key:Enter within:30 "last-line:$prompt"
  tmux_ clear-history
}


# Signals at the level prompt: the shell's lines after them on its own
# background, and the status the signal gives.
expect_killed() {  # WHAT STATUS
  in_pane 'type:echo "status $?"' key:Enter within:30 "last-line:$prompt"
  local got
  got=$(tmux_ capture-pane -p -S - | grep -E '^status [0-9]+$' | tail -n 1)
  [ "$got" = "status $2" ] || fail "$1: $got, expected status $2"
  expect_default_from_last "$last_prompt_line" "$1" after
}

# Whether FILE is written within 5 seconds.
written_within() { pane within:5 "written:$1" 2>/dev/null; }  # FILE

# Whether the pane shows the line TEXT within 5 seconds.
shows_within() { pane within:5 "shows:$1" 2>/dev/null; }  # TEXT

# Presses Ctrl-S and waits until the terminal's output is paused.
pause_output() { in_pane key:C-s within:5 paused; }

new_round
case $case_name in
  ctrl-z)
    start_game
    in_pane key:C-z within:30 "last-line:$prompt"
    screen >"$work/screen"
    grep -qE $'^game\t'"${first_line#^}" "$work/screen" ||
      fail "the game's first line is not on the game's background"
    expect_default_from_last "$stopped" "after Ctrl-Z"
    finish_in_foreground "Ctrl-Z, fg"
    ;;

  ctrl-z-bg)
    # The game runs on in the background until it reads, which stops it
    # again; nothing of the shell's may turn green meanwhile.
    start_game
    in_pane key:C-z within:30 "last-line:$prompt"
    in_pane type:bg key:Enter within:30 "last-line:$prompt"
    in_pane key:Enter within:30 "last-line:$prompt"
    in_pane type:jobs key:Enter within:30 "last-line:$prompt"
    tmux_ capture-pane -p -S - | sed -n '/^READY\$ bg$/,$p' >"$work/after-bg"
    grep -qE "$stopped" "$work/after-bg" ||
      fail "the game in the background did not stop to read"
    expect_default_from_last '^READY\$ bg$' "Ctrl-Z, bg"
    finish_in_foreground "Ctrl-Z, bg, fg"
    ;;

  started-in-background)
    # No colour while the shell has the terminal, though the game writes its
    # opening there and stops when it reads; its colours come with `fg`.
    start_game "$game &"
    in_pane key:Enter within:30 "last-line:$prompt"
    in_pane type:jobs key:Enter within:30 "last-line:$prompt"
    tmux_ capture-pane -p -S - | grep -qE "$stopped" ||
      fail "the game in the background did not stop to read"
    expect_default_from_last '^READY\$ .*&$' "started in the background"
    finish_in_foreground "started in the background, fg"
    ;;

  ending-keys)
    for keys in C-c 'C-\' kill; do
      new_round
      start_game
      case $keys in
        kill) step=signal:TERM status=143 ;;
        C-c) step=key:C-c status=130 ;;
        *) step="key:$keys" status=131 ;;
      esac
      in_pane "pid:$pid" "$step" within:30 "last-line:$prompt"
      expect_killed "$keys" "$status"
    done
    ;;

  signals-while-paused)
    # The paused terminal holds nothing back: the game, at its prompt, has
    # no line going out.
    for signal in INT TERM QUIT TSTP; do
      new_round
      start_game
      pause_output
      ends=gone
      [ "$signal" != TSTP ] || ends=stopped
      outcome=$(pane within:1 "pid:$pid" "signal:$signal" "until:$ends") ||
        fail "SIG$signal with the output paused: the game is still there (${outcome#* }) after a second"
      in_pane key:C-q within:30 "last-line:$prompt"
      expect_default_from_last "$last_prompt_line" "SIG$signal with the output paused" after
      [ "$signal" != TSTP ] || in_pane "pid:$pid" signal:KILL
    done
    ;;

  killed-in-handler)
    # SIGTERM while the output is paused; a background job writes to the
    # terminal, and a signal ends or stops the game, should it still be
    # there. Then `cat` reads the terminal, as the shell runs it next. The
    # job waits for its cue on a FIFO.
    for signal in KILL STOP ALRM; do
      new_round
      rm -f "$work/go" "$work/job" "$work/cat"
      mkfifo "$work/go"
      start_game "(read cue <'$work/go'; echo JOBLINE; echo \"job \$?\" >'$work/job') & $game; cat; echo \"cat \$?\" >'$work/cat'"
      pause_output
      # Until the handler waits for the terminal (on a slow machine SIGTERM
      # may have ended the game already); then the job, the newest process
      # of the shell's name, is cued, and until its line waits for the
      # paused terminal, or it has ended, before the signal.
      in_pane within:5 "pid:$pid" signal:TERM until:handling,gone "job:$shell" \
        "cue:$work/go" until:writing,gone "pid:$pid" "signal:$signal" key:C-q
      what="SIG$signal during SIGTERM's wait for the paused terminal"
      written_within "$work/job" || fail "$what: the background job never finished its line"
      [ "$(cat "$work/job")" = "job 0" ] ||
        fail "$what: the background job could not write its line: $(cat "$work/job")"
      shows_within JOBLINE || fail "$what: the background job's line never showed"
      # cat waits for input until Ctrl-D, or has ended.
      reader=$(pane within:5 job:cat until:waiting,gone) || true
      [ ! -e "$work/cat" ] || fail "$what: cat did not wait for input: $(cat "$work/cat")"
      [[ $reader == *" waiting "* ]] || fail "$what: cat never waited for input: '$reader'"
      in_pane key:C-d
      written_within "$work/cat" || fail "$what: cat never ended after Ctrl-D"
      [ "$(cat "$work/cat")" = "cat 0" ] || fail "$what: $(cat "$work/cat") after Ctrl-D"
      wait_for "$prompt"
      expect_default_from_last "$last_prompt_line" "$what" after
      [ "$signal" != STOP ] || in_pane "pid:$pid" signal:KILL
    done
    ;;

  stops-in-a-row)
    # With the output paused, a stop and two more, of two kinds.
    start_game
    pause_output
    in_pane within:5 "pid:$pid" signal:TSTP until:handling,stopped signal:TSTP \
      until:handling,stopped signal:TTIN key:C-q within:30 "last-line:$prompt"
    expect_default_from_last "$stopped" "three stop signals in a row"
    finish_in_foreground "three stop signals in a row"
    ;;

  sigstop)
    # A stop the game cannot catch finds the terminal in its own colours,
    # as between any two of the game's lines.
    start_game
    in_pane "pid:$pid" signal:STOP within:30 "last-line:$prompt"
    expect_default_from_last "$stopped" "after SIGSTOP"
    finish_in_foreground "SIGSTOP, fg"
    ;;

  hang-up)
    # The game, stopped in an inner shell, is orphaned when that shell is
    # killed, and so hung up by the system, with SIGCONT. A wrapper that
    # outlives the hang-up keeps its status.
    inner=$(pane within:30 "type:$shell_command" key:Enter "job:$shell" until:waiting) ||
      fail "the inner $shell never waited at its prompt: $inner"
    inner=${inner%% *}
    in_pane "type:PS1='INNER\$ '" key:Enter within:30 'last-line:^INNER\$$'
    rm -f "$work/status"
    start_game "sh -c 'trap : HUP; \"\$0\"; echo \"game \$?\" >\"\$1\"' $game '$work/status'"
    in_pane key:C-z within:30 'last-line:^INNER\$$' "pid:$inner" signal:KILL
    written_within "$work/status" || fail "the hung-up game never ended"
    # A line typed now shows after all that the game wrote.
    in_pane within:30 "last-line:$prompt" 'type:: after' key:Enter 'shows:READY$ : after'
    farewell=$(tail -n 1 "$golden")
    ! tmux_ capture-pane -p -S - | grep -qF -- "$farewell" ||
      fail "the hung-up game wrote on to the terminal"
    [ "$(cat "$work/status")" = "game 0" ] ||
      fail "the hung-up game ended with $(cat "$work/status"), not status 0"
    wait_for "$prompt"
    ;;

  stop-and-continue-race)
    # However the two fall around the stop, a game that ends up stopped, or
    # in the background, leaves the shell its own colours.
    start_game
    for ((delay = 0; delay <= 200; delay++)); do
      outcome=$(pane within:5 "pid:$pid" "race:$delay" until:waiting,stopped) ||
        fail "SIGTSTP, then SIGCONT ${delay} us later: the game is '${outcome#* }'"
      outcome=${outcome#* }
      [ "$outcome" = "waiting foreground" ] && continue
      # A stop the shell reports late (the game continued in the background,
      # then stopped by its next read there) can take the terminal back from
      # one `fg`: the shell's lines are checked again, and `fg` given again.
      for ((tries = 0; tries < 5; tries++)); do
        wait_for "$prompt"
        expect_default_from_last "$stopped" "SIGTSTP, then SIGCONT ${delay} us later ($outcome)"
        tmux_ clear-history
        bring_to_foreground
        [ "$outcome" = "waiting foreground" ] && break
      done
      [ "$tries" -lt 5 ] || fail "the game never waited in the foreground again; it is '$outcome'"
    done
    in_pane key:C-z within:30 "last-line:$prompt"
    finish_in_foreground "SIGTSTP then SIGCONT, 201 times"
    ;;

  inner-shell-dies)
    # Whether the inner shell passes the hang-up on (some do, some do not)
    # or is killed outright, the game is gone with its shell.
    farewell=$(tail -n 1 "$golden")
    for killer in HUP KILL; do
      new_round
      what="the game's shell killed by SIG$killer"
      inner=$(pane within:30 "type:$shell_command" key:Enter "job:$shell" until:waiting) ||
        fail "the inner $shell never waited at its prompt: $inner"
      inner=${inner%% *}
      in_pane "type:PS1='INNER\$ '" key:Enter within:30 'last-line:^INNER\$$'
      start_game
      in_pane "pid:$inner" "signal:$killer" within:30 "last-line:$prompt"
      in_pane 'type:echo one' key:Enter
      shows_within one || fail "$what: the line typed next, 'echo one', never reached the outer shell"
      outcome=$(pane within:5 "pid:$pid" until:gone) ||
        fail "$what: the game is still there: ${outcome#* }"
      wait_for "$prompt"
      ! tmux_ capture-pane -p -S - | grep -qF -- "$farewell" ||
        fail "$what: the game wrote on to the outer shell's screen"
      expect_default_from_last '^one$' "$what: after the outer shell's line"
    done
    ;;

  stop-overtaken)
    # SIGTSTP with the output paused, then SIGSTOP: the `fg` that continues
    # the game continues it from both.
    start_game
    pause_output
    in_pane within:5 "pid:$pid" signal:TSTP until:handling,stopped signal:STOP key:C-q \
      within:30 "last-line:$prompt"
    expect_default_from_last "$stopped" "SIGTSTP, then SIGSTOP with the output paused"
    finish_in_foreground "SIGTSTP, then SIGSTOP with the output paused"
    ;;

  stop-race)
    start_game
    for ((delay = 0; delay <= 100; delay += 5)); do
      outcome=$(pane within:5 "pid:$pid" "race:$delay:STOP" until:stopped) ||
        fail "SIGTSTP, then SIGSTOP ${delay} us later: the game is '${outcome#* }'"
      wait_for "$prompt"
      expect_default_from_last "$stopped" "SIGTSTP, then SIGSTOP ${delay} us later"
      tmux_ clear-history
      bring_to_foreground
      [ "$outcome" = "waiting foreground" ] ||
        fail "SIGTSTP, then SIGSTOP ${delay} us later: after one fg the game is '$outcome'"
      wait_for "$continued"
    done
    in_pane key:C-z within:30 "last-line:$prompt"
    finish_in_foreground "SIGTSTP then SIGSTOP, 21 times"
    ;;

  continue-then-end)
    # With the output paused, a continue only wakes the game's wait for its
    # reply, and SIGTERM, which nothing holds back there, ends it at once.
    start_game
    pause_output
    outcome=$(pane within:5 "pid:$pid" signal:CONT until:handling \
      within:0.25 signal:TERM until:gone) ||
      fail "SIGCONT, then SIGTERM with the output paused: the game is still there (${outcome#* }) 250 ms after SIGTERM"
    in_pane key:C-q within:30 "last-line:$prompt"
    expect_default_from_last "$last_prompt_line" "SIGCONT, then SIGTERM with the output paused" after
    ;;

  pipe-ctrl-z-bg)
    # Its input a pipe on which nothing comes: continued with `bg`, the game
    # waits in the background, where its colours must not come back.
    start_game "sleep 600 | $game"
    in_pane key:C-z within:30 "last-line:$prompt"
    in_pane type:bg key:Enter within:30 "last-line:$prompt"
    in_pane key:Enter within:30 "last-line:$prompt"
    expect_default_from_last '^READY\$ bg$' "a game reading a pipe, Ctrl-Z, bg"
    in_pane 'type:kill %1' key:Enter within:30 "last-line:$prompt"
    ;;

  read-refused)
    # Started in the background with SIGTTIN ignored, the game's read of the
    # terminal fails with EIO, and nothing hangs it up.
    rm -f "$work/status"
    in_pane "type:sh -c 'trap \"\" TTIN; \"\$0\"; echo \"game \$?\" >\"\$1\"' $game '$work/status' &" key:Enter
    written_within "$work/status" || fail "the game whose read was refused never ended"
    [ "$(cat "$work/status")" = "game 0" ] ||
      fail "the game whose read was refused ended with $(cat "$work/status"), not status 0"
    in_pane key:Enter within:30 "last-line:$prompt"
    tmux_ capture-pane -p -S - >"$work/screen"
    # Its opening comes while the shell writes its prompt, maybe on one line.
    grep -qF -- "$(head -n 1 "$golden")" "$work/screen" || fail "the game never showed its first line"
    ! grep -qF -- "$(tail -n 1 "$golden")" "$work/screen" ||
      fail "the game whose read was refused wrote on to the terminal"
    ;;

  *) echo "check_job_control.sh: no case $case_name" >&2; exit 2 ;;
esac
exit 0
