#!/usr/bin/env python3
"""The one driver of the built game in the end-to-end tests: a session over
pipes, over a pseudo-terminal, or over Wine's console in a pseudo-terminal,
played through one step language, and the screens it leaves read back.

  harness.py play [OPTION...] STEP... -- COMMAND...
    Runs COMMAND in a session of its own and takes the STEPs in order; then,
    on pipes, closes its input; reads to its end, writes every byte it was
    sent to --output FILE and prints how it ended: "exit N" or "signal NAME".
    Options:
      --over pipes|pty   its standard streams (default pipes); on a pty,
                         the terminal is its controlling one, echo off
      --wine             the command is a Windows program under Wine: on a
                         pty it gets Wine's console, so keys are not signals
                         (Ctrl-Z is a key) and echo is the console's
      --stdin FILE       standard input from FILE instead
      --stderr FILE      standard error to FILE instead
      --set NAME=VALUE, --unset NAME   its environment
      --ignore "SIG..."  those signals ignored when it starts, as a shell
                         leaves them for a background job
      --nonblocking stdin|stdout  that pipe's open file is non-blocking;
                         stdout is read slowly, so it fills again and again
      --marks FILE       how many bytes had been sent at each `wait`
    STEPs, with Python escapes in TEXT (\\x03 is Ctrl-C, \\r Enter):
      wait          until the game waits for input: it is blocked reading
                    what it was given as input (see waiting below)
      send:TEXT     type TEXT, or write it to the input pipe
      see:TEXT      TEXT shows, escapes and white space aside, after what
                    the last see: found
      signal:NAME   send the signal NAME to the command
      hangup        close the terminal's master side, as a vanishing
                    terminal emulator does; no steps follow
      stays:SECONDS the command is still running SECONDS later
      exits:STATUS  the command ends by itself with exit status STATUS

  harness.py read-points [--wine] INPUT -- COMMAND...
    Plays INPUT's lines over pipes, one at each wait, and prints the bytes
    written before each wait: where the game reads, taken from the game.

  harness.py waits PID
    Waits until process PID reads its standard input or is stopped (T).

  harness.py compare SCREEN EXPECTED [--then TEXT]... [--never TEXT]...
    Every line of the file EXPECTED, then each --then TEXT, shows on SCREEN
    in that order, escapes and white space aside; no --never TEXT shows.

  harness.py colours SCREEN TEXT green|plain
    green: a whole window of cells is painted bright white on green before
    TEXT first shows, and TEXT so too. plain: nothing is painted on green.

  harness.py backgrounds < CAPTURE
    Each line of a capture (tmux capture-pane -e) with the backgrounds its
    text is on, joined by "+": green, default or other; then a tab and the
    text without escapes. A line of spaces only has none.

Ends with status 1 and the reason on a failed step or check, 2 on misuse.
"""

import argparse
import fcntl
import glob
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

from sgr import SGR, SGR_BYTES, codes_of, colours_after

# No step waits longer than this; a slow machine only makes a passing run
# slower.
PATIENCE_SECONDS = 120.0
# The terminal's size, which Wine's console takes for its window.
ROWS = 25
COLUMNS = 80
# Wine's processes wait on its server between any two steps of their own,
# so there a wait must hold, every thread asleep and no CPU time spent, for
# this long before it counts.
WINE_SETTLE_SECONDS = 0.3
SYSCALL_READ = 0  # x86-64 and every host this suite runs on
SYSCALL_POLL = 7
SYSCALL_PPOLL = 271

ESCAPES = re.compile(
    rb"\x1b\[[0-?]*[ -/]*[@-~]"  # CSI: cursor, colours, erasing
    rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"  # OSC: the window's title
    rb"|\x1b[@-Z\\-_]"  # any other two-byte escape
)
WHITE_SPACE = re.compile(rb"\s+")


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def bare(data):
    """The text of DATA as the eye reads it, with no white space at all."""
    text = ESCAPES.sub(b"", data).replace(b"\x07", b"")
    return WHITE_SPACE.sub(b"", text)


# --- What the processes are doing, from /proc.

def stat_fields(pid, task=None):
    path = "/proc/%d/task/%d/stat" % (pid, task) if task else "/proc/%d/stat" % pid
    with open(path) as stat:
        text = stat.read()
    # The name may hold spaces and parentheses: the fields follow the last.
    return text[text.rindex(")") + 2:].split()


def session_processes(session):
    """The processes of SESSION, each with its threads."""
    found = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        pid = int(stat.split("/")[2])
        try:
            if int(stat_fields(pid)[3]) == session:
                found.append(pid)
        except (OSError, ValueError, IndexError):
            pass  # processes come and go while the list is read
    return found


def threads_of(pid):
    return [int(task) for task in os.listdir("/proc/%d/task" % pid)]


def file_of(pid, fd):
    try:
        return os.readlink("/proc/%d/fd/%d" % (pid, fd))
    except OSError:
        return None


def reads_from(pid, task, inputs):
    """Whether thread TASK of PID is blocked reading one of the files
    INPUTS (their /proc link texts): in read(), or in poll() for input on
    it, as a non-blocking read ends up."""
    try:
        with open("/proc/%d/task/%d/syscall" % (pid, task)) as syscall:
            words = syscall.read().split()
    except OSError:
        return False
    if len(words) < 3 or not words[0].isdigit():
        return False  # running, or not in a system call
    number, arguments = int(words[0]), [int(word, 16) for word in words[1:7]]
    if number == SYSCALL_READ:
        return file_of(pid, arguments[0]) in inputs
    if number in (SYSCALL_POLL, SYSCALL_PPOLL):
        try:
            with open("/proc/%d/mem" % pid, "rb") as memory:
                memory.seek(arguments[0])
                entries = memory.read(8 * arguments[1])
        except OSError:
            return False
        for place in range(0, len(entries), 8):
            fd, events, _ = struct.unpack("iHH", entries[place:place + 8])
            if events & select.POLLIN and file_of(pid, fd) in inputs:
                return True
    return False


def cpu_and_states(pids):
    """The CPU time spent so far by every thread of PIDS, and their states."""
    ticks, states = 0, []
    for pid in pids:
        try:
            for task in threads_of(pid):
                fields = stat_fields(pid, task)
                states.append(fields[0])
                ticks += int(fields[11]) + int(fields[12])
        except (OSError, ValueError, IndexError):
            states.append("gone")
    return ticks, states


class Session:
    def __init__(self, options, command):
        self.options = options
        self.wine = options.wine
        self.output = bytearray()
        self.marks = []
        self.seen_up_to = 0  # in the bare output
        self.master = self.to_game = None
        self.asleep_at_send = None
        env = dict(os.environ)
        for setting in options.set:
            name, _, value = setting.partition("=")
            env[name] = value
        for name in options.unset:
            env.pop(name, None)
        if options.ignore:
            command = ["sh", "-c", "trap '' %s; exec \"$0\" \"$@\"" % options.ignore] + command
        stdin = open(options.stdin, "rb") if options.stdin else None
        stderr = open(options.stderr, "wb") if options.stderr else None
        if options.over == "pty":
            self.start_on_terminal(command, env, stdin, stderr)
        else:
            self.start_on_pipes(command, env, stdin, stderr)
        for stream in (stdin, stderr):
            if stream:
                stream.close()
        if options.nonblocking == "stdout":
            time.sleep(0.2)  # long enough for the pipe to fill

    def start_on_terminal(self, command, env, stdin, stderr):
        master, slave = os.openpty()
        attributes = termios.tcgetattr(slave)
        if self.wine:
            attributes[3] &= ~termios.ISIG  # Wine's console reads the keys
        else:
            attributes[3] &= ~termios.ECHO  # the output is the game's alone
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.inputs = {os.ttyname(slave)}

        def own_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            no_core()

        self.process = subprocess.Popen(
            command, env=env, stdin=stdin or slave, stdout=slave,
            stderr=stderr or slave, preexec_fn=own_terminal)
        os.close(slave)
        self.master = self.from_game = master

    def start_on_pipes(self, command, env, stdin, stderr):
        game_in = game_out = None
        if not stdin:
            game_in, self.to_game = os.pipe()
            self.inputs = {"pipe:[%d]" % os.fstat(game_in).st_ino}
            if self.options.nonblocking == "stdin":
                non_blocking(game_in)
        else:
            self.inputs = {"/proc/self/fd/0"}  # never matched: no waits
        self.from_game, game_out = os.pipe()
        if self.options.nonblocking == "stdout":
            non_blocking(game_out)

        def own_session():
            os.setsid()
            no_core()

        self.process = subprocess.Popen(
            command, env=env, stdin=stdin or game_in, stdout=game_out,
            stderr=stderr, preexec_fn=own_session)
        for fd in (game_in, game_out):
            if fd is not None:
                os.close(fd)

    def pump(self, seconds):
        """Takes what the command wrote in the next SECONDS; False at its end."""
        end = time.monotonic() + seconds
        while self.from_game is not None:
            left = end - time.monotonic()
            ready, _, _ = select.select([self.from_game], [], [], max(left, 0))
            if not ready:
                return True
            try:
                data = os.read(self.from_game, 16384 if self.options.nonblocking else 65536)
            except OSError:  # EIO: every slave side is closed
                data = b""
            if not data:
                if self.master is None:
                    os.close(self.from_game)
                    self.from_game = None
                return False
            self.output.extend(data)
            if self.options.nonblocking == "stdout":
                time.sleep(0.0005)  # slowly, so that the pipe fills
        return False

    def running(self):
        return self.process.poll() is None

    def waiting(self):
        pids = session_processes(self.process.pid) if self.wine else [self.process.pid]
        return any(reads_from(pid, task, self.inputs)
                   for pid in pids for task in self.safe_threads(pid))

    @staticmethod
    def safe_threads(pid):
        try:
            return threads_of(pid)
        except OSError:
            return []

    def switches(self):
        """How often the session's threads have gone to sleep so far."""
        total = 0
        for pid in session_processes(self.process.pid):
            for task in self.safe_threads(pid):
                try:
                    with open("/proc/%d/task/%d/status" % (pid, task)) as status:
                        for line in status:
                            if line.startswith("voluntary_ctxt_switches:"):
                                total += int(line.split()[1])
                except OSError:
                    pass
        return total

    def wait(self):
        deadline = time.monotonic() + PATIENCE_SECONDS
        while True:
            if not self.running():
                return "the command ended instead of waiting for input"
            # A read that the last send has not yet woken is not a new wait.
            woken = self.asleep_at_send is None or self.switches() != self.asleep_at_send
            if woken and self.waiting() and (not self.wine or self.settled()):
                break
            if time.monotonic() > deadline:
                return "the command never waited for input"
            self.pump(0.01)
        # What it wrote before it began to wait is on its way: a pty hands
        # it to the master side a moment later.
        while True:
            before = len(self.output)
            if not self.pump(0.05 if self.master is not None else 0) or \
                    len(self.output) == before:
                break
        self.marks.append(len(self.output))
        return None

    def settled(self):
        """Wine: the whole session asleep, and still so a moment later, its
        reader still reading the input."""
        pids = session_processes(self.process.pid)
        before, states = cpu_and_states(pids)
        if any(state != "S" for state in states):
            return False
        self.pump(WINE_SETTLE_SECONDS)
        after, states = cpu_and_states(pids)
        return after == before and all(s == "S" for s in states) and self.waiting()

    def send(self, data):
        self.asleep_at_send = self.switches()
        if self.master is not None:
            os.write(self.master, data)
            return None
        try:
            os.write(self.to_game, data)
        except BrokenPipeError:
            return "the command stopped reading"
        return None

    def see(self, text):
        wanted = bare(unescape(text))
        deadline = time.monotonic() + PATIENCE_SECONDS
        while True:
            found = bare(bytes(self.output)).find(wanted, self.seen_up_to)
            if found >= 0:
                self.seen_up_to = found + len(wanted)
                return None
            if not self.pump(0.1) and not self.running():
                return "the command ended without showing %r" % text
            if time.monotonic() > deadline:
                return "%r never showed" % text

    def stays(self, seconds):
        self.pump(seconds)
        if not self.running():
            return "the command ended within %s s, with status %d" % (
                seconds, self.process.returncode)
        return None

    def hangup(self):
        os.close(self.master)
        self.master = self.from_game = None

    def finish(self):
        """Reads to the end and waits for the command: None if it never ends."""
        if self.to_game is not None:
            os.close(self.to_game)
            self.to_game = None
        deadline = time.monotonic() + PATIENCE_SECONDS
        while self.pump(1) or self.running():
            if time.monotonic() > deadline:
                self.process.kill()
                self.process.wait()
                return None
            if self.master is not None and not self.running():
                self.pump(0.5)  # what the console had still to show
                break
        return self.process.wait()


def no_core():
    # A SIGQUIT must not leave a core file behind.
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


def ending(status):
    if status < 0:
        return "signal " + signal.Signals(-status).name[3:]
    return "exit %d" % status


def play(options, command):
    session = Session(options, command)
    failure = None
    for step in options.steps:
        kind, _, text = step.partition(":")
        if kind == "wait":
            failure = session.wait()
        elif kind == "send":
            failure = session.send(unescape(text))
        elif kind == "see":
            failure = session.see(text)
        elif kind == "signal":
            os.kill(session.process.pid, getattr(signal, "SIG" + text))
        elif kind == "hangup":
            session.hangup()
        elif kind == "stays":
            failure = session.stays(float(text))
        elif kind == "exits":
            status = session.finish()
            if status != int(text):
                failure = ("the command never ended: it waits" if status is None
                           else "it ended by %s, not exit %s" % (ending(status), text))
        else:
            failure = "no step " + step
        if failure:
            failure = "step %s: %s" % (step, failure)
            break
    status = session.finish() if not failure else None
    if session.running():
        session.process.kill()
        session.process.wait()
    if options.output:
        with open(options.output, "wb") as output:
            output.write(session.output)
    if options.marks:
        with open(options.marks, "w") as marks:
            marks.writelines("%d\n" % mark for mark in session.marks)
    if failure is None and status is None:
        failure = "the command never ended"
    if failure:
        print("harness: %s; the output ends with %r" % (failure, bytes(session.output[-300:])))
        return 1
    print(ending(status))
    return 0


def read_points(options, command):
    with open(options.input, "rb") as replies:
        lines = replies.read().splitlines(keepends=True)
    options.output = options.marks = None
    session = Session(options, command)
    for line in lines:
        failure = session.wait() or session.send(line)
        if failure:
            print("harness: %s; the output ends with %r"
                  % (failure, bytes(session.output[-300:])), file=sys.stderr)
            session.process.kill()
            return 1
    status = session.finish()
    if status is None:
        print("harness: the command never ended", file=sys.stderr)
        return 1
    print("\n".join(str(mark) for mark in session.marks))
    return 0


def waits(pid):
    inputs = {file_of(pid, 0)}
    deadline = time.monotonic() + PATIENCE_SECONDS
    while time.monotonic() < deadline:
        try:
            if stat_fields(pid)[0] == "T" or reads_from(pid, pid, inputs):
                return 0
        except OSError:
            print("harness: process %d has gone" % pid)
            return 1
        time.sleep(0.01)
    print("harness: process %d never read its input" % pid)
    return 1


def compare(options):
    with open(options.screen, "rb") as screen:
        shown = bare(screen.read())
    with open(options.expected, "rb") as expected:
        lines = expected.read().split(b"\n")
    lines += [text.encode("latin-1") for text in options.then]
    status = 0
    position = 0
    for number, line in enumerate(lines, 1):
        wanted = bare(line)
        if not wanted:  # blank and bell lines leave nothing to find
            continue
        found = shown.find(wanted, position)
        if found < 0:
            where = ("line %d of %s" % (number, options.expected)
                     if number <= len(lines) - len(options.then)
                     else "the line after the transcript")
            print("FAIL: %s does not show after what came before: %r"
                  % (where, line.decode("latin-1")))
            print("the screen, bare, from there: %r"
                  % shown[position:position + 200].decode("latin-1"))
            status = 1
            break
        position = found + len(wanted)
    for text in options.never:
        if bare(text.encode("latin-1")) in shown:
            print("FAIL: the screen shows %r" % text)
            status = 1
    return status


BRIGHT_WHITE_ON_GREEN = (97, 42)


def painted(data):
    """Yields the place in DATA of each byte that is painted, the byte, and
    the (text, background) colours it is painted in; None is the terminal's
    own colour."""
    state = (None, None, False)
    position = 0

    def shown():
        text, background, bold = state
        return (text + 60 if bold and text and text < 38 else text, background)

    for escape in ESCAPES.finditer(data):
        for place in range(position, escape.start()):
            yield place, data[place], shown()
        position = escape.end()
        sgr = SGR_BYTES.fullmatch(escape.group())
        if sgr:
            state = colours_after(state, codes_of(sgr.group(1)))
    for place in range(position, len(data)):
        yield place, data[place], shown()


def colours(options):
    with open(options.screen, "rb") as screen:
        data = screen.read()
    if options.mode_of_colours == "plain":
        green = sum(1 for _, byte, (_, background) in painted(data)
                    if 32 <= byte < 127 and background in (42, 102))
        if green:
            print("FAIL: %d bytes are painted on green" % green)
            return 1
        return 0
    first = data.find(options.text.encode("latin-1"))
    if first < 0:
        print("FAIL: %r never shows" % options.text)
        return 1
    cells = 0
    at_text = None
    for place, byte, colour in painted(data[:first + 1]):
        if place == first:
            at_text = colour
        elif 32 <= byte < 127 and colour == BRIGHT_WHITE_ON_GREEN:
            cells += 1
    status = 0
    if cells < ROWS * COLUMNS:
        print("FAIL: %d cells painted bright white on green before %r, "
              "not the whole window of %d" % (cells, options.text, ROWS * COLUMNS))
        status = 1
    if at_text != BRIGHT_WHITE_ON_GREEN:
        print("FAIL: %r is painted in %r, not bright white on green %r"
              % (options.text, at_text, BRIGHT_WHITE_ON_GREEN))
        status = 1
    return status


BACKGROUNDS = {None: "default", 42: "green"}


def backgrounds():
    state = (None, None, False)
    background = "default"
    for line in sys.stdin.read().split("\n"):
        text = []
        shown_on = []
        position = 0

        def show(chars):
            for char in chars:
                if char != " " and shown_on[-1:] != [background]:
                    shown_on.append(background)
                text.append(char)

        for match in SGR.finditer(line):
            show(line[position:match.start()])
            state = colours_after(state, codes_of(match.group(1)))
            background = BACKGROUNDS.get(state[1], "other")
            position = match.end()
        show(line[position:])
        print("%s\t%s" % ("+".join(shown_on), "".join(text)))
    return 0


def session_options(parser):
    parser.add_argument("--over", choices=("pipes", "pty"), default="pipes")
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--stdin")
    parser.add_argument("--stderr")
    parser.add_argument("--set", action="append", default=[])
    parser.add_argument("--unset", action="append", default=[])
    parser.add_argument("--ignore")
    parser.add_argument("--nonblocking", choices=("stdin", "stdout"))


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser = argparse.ArgumentParser(prog="harness.py")
    commands = parser.add_subparsers(dest="mode", required=True)
    player = commands.add_parser("play")
    session_options(player)
    player.add_argument("--output")
    player.add_argument("--marks")
    player.add_argument("steps", nargs="*")
    reader = commands.add_parser("read-points")
    session_options(reader)
    reader.add_argument("input")
    waiter = commands.add_parser("waits")
    waiter.add_argument("pid", type=int)
    comparer = commands.add_parser("compare")
    comparer.add_argument("screen")
    comparer.add_argument("expected")
    comparer.add_argument("--then", action="append", default=[])
    comparer.add_argument("--never", action="append", default=[])
    painter = commands.add_parser("colours")
    painter.add_argument("screen")
    painter.add_argument("text")
    painter.add_argument("mode_of_colours", choices=("green", "plain"))
    commands.add_parser("backgrounds")
    argv = sys.argv[1:]
    command = []
    if "--" in argv:
        split = argv.index("--")
        argv, command = argv[:split], argv[split + 1:]
    options = parser.parse_args(argv)
    if options.mode in ("play", "read-points") and not command:
        parser.error(options.mode + " needs -- COMMAND")
    if options.mode == "play":
        return play(options, command)
    if options.mode == "read-points":
        return read_points(options, command)
    if options.mode == "waits":
        return waits(options.pid)
    if options.mode == "colours":
        return colours(options)
    if options.mode == "backgrounds":
        return backgrounds()
    return compare(options)


if __name__ == "__main__":
    sys.exit(main())
