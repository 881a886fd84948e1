"""pane: a job-control shell in a tmux pane, and the steps taken in it. It
waits for the watched process by the one rule that waiting.py states.

  harness.py pane SOCKET start LOG -- COMMAND...
    Starts a tmux server on SOCKET whose one pane, PANE_COLUMNS by
    PANE_ROWS, runs COMMAND (a shell), and sends every byte the pane
    shows to LOG too.
  harness.py pane SOCKET STEP...
    Takes the STEPs in that pane; the watched process is the one the last
    job: or pid: named. Prints "PID OUTCOME" for the last until:.
      within:SECONDS  the steps that follow end within SECONDS (default
                    120), or fail
      type:TEXT     type TEXT into the pane; key:NAME  press the key NAME
                    (tmux's names: Enter, C-z)
      job:NAME      watch the newest process NAME in the pane's session that
                    was not there at the last type: or key:
      pid:PID       watch process PID
      signal:NAME   send it the signal NAME, if it is still there
      cue:FIFO      write a line to FIFO, for a job that waits to read it
      race:MICROSECONDS[:NAME]  send it SIGTSTP, then that much later
                    SIGCONT, or the signal NAME
      until:OUTCOME,...  until it reaches one of them: waiting
                    foreground|background (WAITING, and whether it has the
                    terminal), stopped (and still so a moment later), gone;
                    the job's shell, its parent, must be still too, asleep
                    or stopped, and stay so meanwhile; handling: asleep at
                    every look for HANDLING_SECONDS, whether in one sleep
                    or in steps too short to be still for waiting, as
                    after a signal it has yet to act on; writing: asleep in
                    a write that the terminal holds back (its wchan)
    and steps of the pane itself, each until it holds:
      last-line:REGEX  the pane's last line that is not blank matches REGEX
      shows:TEXT    a line of the pane, its history too, is TEXT
      written:FILE  FILE is not empty
      paused        the pane's terminal takes no output: Ctrl-S has stopped
                    it (it polls without room)
    Every step that waits looks again every LOOK_SECONDS until the within:
    bound; whether the game waits for a reply, it tells by WAITING alone.
"""

import os
import re
import select
import signal
import subprocess
import sys
import time

from .common import PATIENCE_SECONDS, spin
from .waiting import SETTLE_SECONDS, Watch, in_held_write, open_input, session_processes, \
    stat_fields, threads

# The pane's size.
PANE_ROWS = 50
PANE_COLUMNS = 200
# How often a step that waits looks again.
LOOK_SECONDS = 0.005
# How long a sleep after a signal must be seen to be "handling": several
# steps of 2 ms, well inside any bound a case holds the game to.
HANDLING_SECONDS = 0.01


def pane_start(socket_path, log, command):

    tmux = ["tmux", "-S", socket_path]
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", str(PANE_COLUMNS),
                           "-y", str(PANE_ROWS)] + command, check=True)
    subprocess.run(tmux + ["pipe-pane", "-o", "cat >>'%s'" % log], check=True)
    return 0


class Pane:
    def __init__(self, socket_path):
        self.tmux = ["tmux", "-S", socket_path]
        self.within = PATIENCE_SECONDS
        self.deadline = time.monotonic() + self.within
        self.session = None
        self.before_send = set()
        self.pid = None
        self.watch = None
        self.terminal = None
        self.pane_terminal = None
        self.asleep_since = None

    def session_processes(self):
        if self.session is None:
            # The pane's first process leads the session the jobs run in.
            self.session = int(subprocess.run(
                self.tmux + ["display-message", "-p", "#{pane_pid}"], check=True,
                capture_output=True, text=True).stdout)
        return session_processes(self.session)

    def sending(self, keys=False):
        """Keys, or a signal, are about to go to the pane."""
        if keys:
            self.before_send = set(self.session_processes())
        if self.watch:
            self.watch.sent()

    def watch_process(self, pid):
        self.pid = pid
        if self.terminal is not None:
            os.close(self.terminal)
        self.terminal = open_input(pid)
        try:
            shell = [int(stat_fields(pid)[1][1])]  # the job's parent
        except (OSError, ValueError):
            shell = []
        self.watch = Watch(lambda: [pid], lambda: self.terminal, SETTLE_SECONDS,
                           lambda: shell)

    def job(self, name):
        while True:
            found = []
            for pid in self.session_processes():
                try:
                    comm, fields = stat_fields(pid)
                except (OSError, ValueError):
                    continue
                # The kernel keeps the first 15 bytes of a program's name.
                if comm == name[:15] and fields[0] != "Z" and pid not in self.before_send:
                    found.append((int(fields[19]), pid))
            if found:
                return max(found)[1]
            if time.monotonic() > self.deadline:
                return None
            time.sleep(0.01)

    def state(self):
        """Its state letter and whether its group has the terminal; None
        once it has gone."""
        try:
            _, fields = stat_fields(self.pid)
        except OSError:
            return None
        if fields[0] == "Z":
            return None
        return fields[0], "foreground" if fields[2] == fields[5] else "background"

    def outcome(self, wanted):
        state = self.state()
        if state is None:
            return "gone"
        if state[0] == "T":
            self.asleep_since = None
            return "stopped" if self.watch.stopped(time.sleep) else None
        if "handling" in wanted and self.handling(state[0]):
            return "handling"
        if "writing" in wanted and state[0] == "S" and in_held_write(self.pid):
            return "writing"
        if "waiting" in wanted and self.watch.waiting(time.sleep):
            state = self.state()  # whether it has the terminal, read again now
            return "gone" if state is None else "waiting " + state[1]
        return None

    def handling(self, state):
        """Asleep at every look since the first, HANDLING_SECONDS ago or
        more."""
        if state != "S" or any(letter != "S" for letter, _ in threads([self.pid]).values()):
            self.asleep_since = None
            return False
        if self.asleep_since is None:
            self.asleep_since = time.monotonic()
        return time.monotonic() - self.asleep_since >= HANDLING_SECONDS

    def until(self, wanted):
        self.asleep_since = None
        return self.holds(lambda: self.reached(wanted))

    def reached(self, wanted):
        reached = self.outcome(wanted)
        return reached if reached and reached.split()[0] in wanted else None

    def holds(self, condition):
        """CONDITION's first true answer, looking again until the within:
        bound; None after it."""
        while True:
            answer = condition()
            if answer:
                return answer
            if time.monotonic() > self.deadline:
                return None
            time.sleep(LOOK_SECONDS)

    def lines(self):
        """The pane's lines, its history too, with no trailing spaces."""
        shown = subprocess.run(self.tmux + ["capture-pane", "-p", "-S", "-"], check=True,
                               capture_output=True).stdout
        return [line.rstrip() for line in shown.decode("utf-8", "replace").split("\n")]

    def last_line(self, pattern):
        shown = [line for line in self.lines() if line.strip()]
        return bool(shown) and re.search(pattern, shown[-1]) is not None

    def paused(self):
        """Whether the pane's terminal takes no output: a stopped pty has
        no room, and so polls without POLLOUT."""
        if self.pane_terminal is None:
            name = subprocess.run(self.tmux + ["display-message", "-p", "#{pane_tty}"],
                                  check=True, capture_output=True, text=True).stdout.strip()
            self.pane_terminal = os.open(name, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        poll = select.poll()
        poll.register(self.pane_terminal, select.POLLOUT)
        return not poll.poll(0)


def written(path):
    try:
        return os.path.getsize(path) > 0
    except OSError:
        return False


# The pane's own steps, each a condition that holds, or comes to.
PANE_STEPS = {
    "last-line": (lambda pane, text: pane.last_line(text),
                  "the pane's last line never matched /%s/"),
    "shows": (lambda pane, text: text in pane.lines(), "the pane never showed the line %r"),
    "written": (lambda _, text: written(text), "%s was never written"),
    "paused": (lambda pane, _: pane.paused(), "the pane's terminal never paused%s"),
}


def pane(options):
    if options.steps[:1] == ["start"]:
        if len(options.steps) != 2 or not options.command:
            raise SystemExit("harness: pane SOCKET start LOG -- COMMAND...")
        return pane_start(options.socket, options.steps[1], options.command)
    session = Pane(options.socket)
    reached = None
    for step in options.steps:
        kind, _, text = step.partition(":")
        if kind == "within":
            session.within = float(text)
            session.deadline = time.monotonic() + session.within
        elif kind in ("type", "key"):
            session.sending(keys=True)
            subprocess.run(session.tmux + ["send-keys"] + (["-l"] if kind == "type" else [])
                           + [text], check=True)
        elif kind == "job":
            pid = session.job(text)
            if pid is None:
                print("harness: no new process %s showed in the pane's session" % text,
                      file=sys.stderr)
                return 1
            session.watch_process(pid)
        elif kind == "pid":
            session.watch_process(int(text))
        elif kind in PANE_STEPS:
            condition, failure = PANE_STEPS[kind]
            if not session.holds(lambda: condition(session, text)):
                print("harness: step %s: %s within %s s"
                      % (step, failure % text, session.within), file=sys.stderr)
                return 1
        elif session.pid is None:
            raise SystemExit("harness: %s before a job: or pid:" % step)
        elif kind == "signal":
            session.sending()
            try:
                os.kill(session.pid, getattr(signal, "SIG" + text))
            except ProcessLookupError:
                pass  # it ended already: what comes next says whether it should have
        elif kind == "cue":
            with open(text, "w") as fifo:
                fifo.write("go\n")
        elif kind == "race":
            session.sending()
            delay, _, second = text.partition(":")
            os.kill(session.pid, signal.SIGTSTP)
            spin(int(delay))
            os.kill(session.pid, getattr(signal, "SIG" + (second or "CONT")))
        elif kind == "until":
            reached = session.until(text.split(","))
            if reached is None:
                state = " ".join(session.state() or ["gone"])
                print("%d %s" % (session.pid, state))
                print("harness: process %d reached none of %s within %s s; it is %s"
                      % (session.pid, text, session.within, state), file=sys.stderr)
                return 1
        else:
            raise SystemExit("harness: no step " + step)
    if session.pid is not None:
        print("%d %s" % (session.pid, reached or " ".join(session.state() or ["gone"])))
    return 0

