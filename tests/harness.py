#!/usr/bin/env python3
"""The one driver of the built game in the end-to-end tests. Every run of
the game goes through it: on the caller's own streams, over pipes, over a
socket, over a pseudo-terminal, over Wine's console in one, and in a
job-control shell in tmux. It alone decides when the game waits for a
reply (see WAITING below), and it reads back the screens a game leaves.

  harness.py run [OPTION...] -- COMMAND...
    Runs COMMAND on the driver's own standard streams, each as the caller
    gave it (one that is closed stays closed), and ends with COMMAND's
    status as a shell gives it: N, or 128 and the number of the signal that
    ended it. Options:
      --limit NAME=N     a resource limit, soft and hard, as ulimit sets it:
                         fsize or stack, in bytes
      --peak FILE        the peak resident memory of COMMAND, in KiB, as
                         GNU time (/usr/bin/time) measures it
      --reader-gone      standard output a pipe whose reader has already
                         gone
      --why FILE         where the driver says why it failed: a COMMAND
                         still running after --patience SECONDS (default
                         120) is killed, and the driver ends with status 125
      --ignore, --set, --unset as for play

  harness.py play [OPTION...] STEP... -- COMMAND...
    Runs COMMAND in a session of its own and takes the STEPs in order; then
    closes its input, reads to its end, writes every byte it was sent to
    --output FILE and prints how it ended: "exit N" or "signal NAME".
    Options:
      --over pipes|pty|socket  its standard streams (default pipes); on a
                         pty, the terminal is its controlling one, echo off;
                         on a socket, standard output is a loopback TCP
                         connection that the driver reads only at read:
      --wine             the command is a Windows program under Wine: on a
                         pty it gets Wine's console, so keys are not signals
                         (Ctrl-Z is a key) and echo is the console's
      --stdin FILE       standard input from FILE instead
      --stdout FILE      standard output to FILE instead, which is then the
                         transcript
      --stderr FILE      standard error to FILE instead
      --set NAME=VALUE, --unset NAME   its environment
      --ignore "SIG..."  those signals ignored when it starts, as a shell
                         leaves them for a background job
      --nonblocking stdin|stdout  that pipe's open file is non-blocking;
                         stdout is read slowly, so it fills again and again
      --marks FILE       how many bytes had been sent at each `wait`
    STEPs, with Python escapes in TEXT (\\x03 is Ctrl-C, \\r Enter):
      wait          until the game waits for a reply (WAITING below)
      send:TEXT     type TEXT, or write it to the input pipe
      see:TEXT      TEXT shows, escapes and white space aside, after what
                    the last see: found
      read:N        N bytes more of the output are taken
      signal:NAME   send the signal NAME to the command
      pause-after:NAME:MICROSECONDS  send the signal NAME, then that much
                    later stop the terminal's output (tcflow TCOOFF), as
                    Ctrl-S does; on a pty
      ends-within:SECONDS  the command ends, by itself or a signal, within
                    SECONDS of the last signal sent
      hangup        close the reading side of its output: the terminal's
                    master side, as a vanishing terminal emulator does (no
                    steps follow), or the socket, with bytes unread, which
                    resets the connection
      stays:SECONDS the command is still running SECONDS later
      exits:STATUS  the command ends by itself with exit status STATUS

  harness.py read-points [--wine] INPUT -- COMMAND...
    Plays INPUT's lines over pipes, one at each wait, and prints the bytes
    written before each wait: where the game reads, taken from the game.

  harness.py pane SOCKET start LOG -- COMMAND...
    Starts a tmux server on SOCKET whose one pane, PANE_COLUMNS by
    PANE_ROWS below, runs COMMAND (a shell), and sends every byte the pane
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
      signal:NAME   send it the signal NAME
      race:MICROSECONDS[:NAME]  send it SIGTSTP, then that much later
                    SIGCONT, or the signal NAME
      until:OUTCOME,...  until it reaches one of them: waiting
                    foreground|background (WAITING below, and whether it
                    has the terminal), stopped (and still so a moment
                    later), gone; the job's shell, its parent, must be still
                    too, asleep or stopped, and stay so meanwhile

  harness.py compare SCREEN EXPECTED [--then TEXT]... [--never TEXT]...
    Every line of the file EXPECTED, then each --then TEXT, shows on SCREEN
    in that order, escapes and white space aside; no --never TEXT shows.

  harness.py colours SCREEN TEXT COLOURS game|plain
    COLOURS is the game's SGR sequence. game: a whole window of cells is
    painted in its colours before TEXT first shows, and TEXT so too. plain:
    nothing is painted on its background.

  harness.py backgrounds COLOURS < CAPTURE
    Each line of a capture (tmux capture-pane -e) with the backgrounds its
    text is on, joined by "+": game (the background of the SGR sequence
    COLOURS), default or other; then a tab and the text without escapes. A
    line of spaces only has none.

WAITING. The game waits for a reply when nothing is queued for it to read
(FIONREAD on the input: the pipe's write end, the terminal's slave side
that the driver keeps, the pane's terminal through /proc/PID/fd/0), every
thread of it (under Wine, of its session) is asleep, one of them has slept
again since the last send, and all of that still holds a moment later with
no thread having woken meanwhile (SETTLE_SECONDS; under Wine, whose
processes wait on each other between any two steps of their own, longer;
in the pane, the job's shell must be still as well, or it has yet to act on
what the game did).
The driver reads the game's output meanwhile, so a game asleep on a full
output is woken and seen to be. It needs no system call numbers and no
memory but the driver's own, so it holds on every machine and under
qemu-user.

Ends with status 1 and the reason on a failed step or check, 2 on misuse.
"""

import fcntl
import os
import re
import resource
import select
import signal
import struct
import sys
import termios
import time

# No step waits longer than this; a slow machine only makes a passing run
# slower.
PATIENCE_SECONDS = 120.0
# The driver's terminal, whose size Wine's console takes for its window; and
# the pane's.
ROWS = 25
COLUMNS = 80
PANE_ROWS = 50
PANE_COLUMNS = 200
# How long a wait must hold: longer than the game's own short sleeps (its
# handlers settle in steps of a millisecond), and under Wine longer than its
# processes take to answer each other.
SETTLE_SECONDS = 0.02
WINE_SETTLE_SECONDS = 0.3
# The driver's own failure in `run`, which no game's status is.
DRIVER_FAILED = 125

ESCAPES = re.compile(
    rb"\x1b\[[0-?]*[ -/]*[@-~]"  # CSI: cursor, colours, erasing
    rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"  # OSC: the window's title
    rb"|\x1b[@-Z\\-_]"  # any other two-byte escape
)
WHITE_SPACE = re.compile(rb"\s+")
SGR = re.compile(r"\x1b\[([0-9;]*)m")
SGR_BYTES = re.compile(rb"\x1b\[([0-9;]*)m")


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def bare(data):
    """The text of DATA as the eye reads it, with no white space at all."""
    text = ESCAPES.sub(b"", data).replace(b"\x07", b"")
    return WHITE_SPACE.sub(b"", text)


# --- Colours, as SGR sequences set them.

def codes_of(parameters):
    """The codes of an SGR's parameters, as text or bytes: "" is a reset."""
    separator = b";" if isinstance(parameters, bytes) else ";"
    return [int(code) if code else 0 for code in parameters.split(separator)]


def colours_after(state, codes):
    """(text, background, bold) after CODES, from STATE; None is the
    terminal's own colour, and "extended" a 256-colour or RGB background."""
    text, background, bold = state
    codes = list(codes)
    while codes:
        code = codes.pop(0)
        if code == 0:
            text = background = None
            bold = False
        elif code == 1:
            bold = True
        elif code == 22:
            bold = False
        elif 30 <= code <= 37 or 90 <= code <= 97:
            text = code
        elif code == 39:
            text = None
        elif 40 <= code <= 47 or 100 <= code <= 107:
            background = code
        elif code == 49:
            background = None
        elif code in (38, 48) and codes:
            # 5;N or 2;R;G;B follow.
            if code == 48:
                background = "extended"
            del codes[:2 if codes[0] == 5 else 4]
    return text, background, bold


def shown_colours(state):
    """(text, background) as a terminal shows STATE: bold makes the eight
    plain text colours bright."""
    text, background, bold = state
    return (text + 60 if bold and text and text < 38 else text, background)


def colours_of(sequence):
    """(text, background) that the SGR SEQUENCE sets on a plain terminal."""
    match = SGR.fullmatch(sequence)
    if not match:
        raise SystemExit("harness: %r is no SGR sequence" % sequence)
    return shown_colours(colours_after((None, None, False), codes_of(match.group(1))))


# --- What processes are doing, from /proc; the one rule of waiting.

def stat_fields(pid):
    with open("/proc/%d/stat" % pid) as stat:
        text = stat.read()
    # The name may hold spaces and parentheses: the fields follow the last.
    return text[text.index("(") + 1:text.rindex(")")], text[text.rindex(")") + 2:].split()


def session_processes(session):
    """The processes of SESSION."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if int(stat_fields(int(name))[1][3]) == session:
                found.append(int(name))
        except (OSError, ValueError, IndexError):
            pass  # processes come and go while the list is read
    return found


def threads(pids):
    """{(pid, thread): (state letter, voluntary switches)} for every thread
    of PIDS; a switch is counted each time a thread goes to sleep."""
    found = {}
    for pid in pids:
        try:
            tasks = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                    fields = dict(line.split(":", 1) for line in status if ":" in line)
                found[(pid, int(task))] = (fields["State"].split()[0],
                                           int(fields["voluntary_ctxt_switches"]))
            except (OSError, KeyError, ValueError):
                pass
    return found


def queued(fd):
    """The bytes waiting to be read on the pipe or terminal FD."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]


class Watch:
    """The one rule of "the game waits for a reply" (WAITING above) for the
    processes PIDS() returns, whose input FIONREAD reads on the descriptor
    INPUT() returns (None: a file, which never waits). SHELL() returns the
    processes that must be still too, asleep or stopped, such as the shell
    that runs the game as its job: a shell that has yet to take in a stop or
    a continue has yet to act on it."""

    def __init__(self, pids, input_fd, settle, shell=lambda: []):
        self.pids = pids
        self.input_fd = input_fd
        self.settle = settle
        self.shell = shell
        self.at_send = None

    def sent(self):
        """A send, or a signal, is about to wake the game."""
        self.at_send = self.switches(threads(self.pids()))

    @staticmethod
    def switches(found):
        return {task: count for task, (_, count) in found.items()}

    def input_queued(self):
        fd = self.input_fd()
        try:
            return fd is not None and queued(fd) > 0
        except OSError:
            return False  # a terminal hung up, a pipe closed: nothing comes

    def still(self, states):
        """Every thread of the game in one of STATES and the shell's asleep
        or stopped: the threads of both, or None."""
        game, shell = threads(self.pids()), threads(self.shell())
        if not game or any(state not in states for state, _ in game.values()) or \
                any(state not in "ST" for state, _ in shell.values()):
            return None
        return game, shell

    def waiting(self, pause):
        """PAUSE(SECONDS) lets the time of the settle pass."""
        before = self.still("S")
        if before is None or self.input_queued():
            return False
        # A sleep that the last send has not yet woken is no new wait.
        if self.at_send is not None and self.switches(before[0]) == self.at_send:
            return False
        pause(self.settle)
        return self.still("S") == before and not self.input_queued()

    def stopped(self, pause):
        """Every thread of the game stopped, and still so, the shell too,
        a moment later."""
        before = self.still("T")
        if before is None:
            return False
        pause(self.settle)
        return self.still("T") == before


# --- The child's start: what every way of running it shares.

def child_setup(ignored=(), limits=(), closed=(), new_session=False, terminal=None):
    """A function for the child between fork and exec."""
    def setup():
        if new_session:
            os.setsid()
        if terminal is not None:
            fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
        # A SIGQUIT must not leave a core file behind.
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        for name, value in limits:
            resource.setrlimit(getattr(resource, "RLIMIT_" + name.upper()), (value, value))
        for name in ignored:
            signal.signal(getattr(signal, name if name.startswith("SIG") else "SIG" + name),
                          signal.SIG_IGN)
        for fd in closed:
            os.close(fd)
    return setup


def environment(options):
    env = dict(os.environ)
    for setting in options.set:
        name, _, value = setting.partition("=")
        env[name] = value
    for name in options.unset:
        env.pop(name, None)
    return env


def shell_status(status):
    """A wait status as a shell gives it: N, or 128 and the signal."""
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


def ending(status):
    if status < 0:
        return "signal " + signal.Signals(-status).name[3:]
    return "exit %d" % status


# --- run: the game on the caller's own streams.

def run(options, command, closed):
    def fail(why):
        if options.why:
            with open(options.why, "w") as file:
                file.write(why + "\n")
        else:
            os.write(2, ("harness: %s\n" % why).encode())
        return DRIVER_FAILED

    limits = []
    for limit in options.limit:
        name, _, value = limit.partition("=")
        limits.append((name, int(value)))
    if options.peak:
        # GNU time, small, forks the command: the driver's own peak, which
        # a fork of it starts with, would hide a small game's.
        command = ["/usr/bin/time", "-f", "%M", "-o", options.peak] + command
    setup = child_setup(ignored=(options.ignore or "").split(), limits=limits, closed=closed)
    env = environment(options)
    gone = None
    if getattr(options, "reader-gone"):
        reader, gone = os.pipe()
        os.close(reader)
    pid = os.fork()
    if pid == 0:
        try:
            if gone is not None:
                os.dup2(gone, 1)
            # A group of its own, so that a launcher's children go with it.
            os.setpgid(0, 0)
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            setup()
            os.execvpe(command[0], command, env)
        except BaseException:  # whatever it was, the child must not go on as the driver
            os._exit(127)  # as a shell says of a command it cannot run
    # The game alone holds its input and output, so that their ends come
    # when it ends them.
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1):
        os.dup2(null, fd)

    def expire(_signal, _frame):
        raise TimeoutError
    signal.signal(signal.SIGALRM, expire)
    signal.setitimer(signal.ITIMER_REAL, options.patience)
    try:
        _, status = os.waitpid(pid, 0)
    except TimeoutError:
        os.killpg(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        return fail("%s was still running after %s s, and was killed"
                    % (" ".join(command), options.patience))
    except KeyboardInterrupt:
        os.killpg(pid, signal.SIGKILL)  # its group hears no Ctrl-C of its own
        raise
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
    if options.peak:
        with open(options.peak) as peak:
            figures = peak.read().split()
        with open(options.peak, "w") as peak:
            peak.write(figures[-1] + "\n" if figures else "")
    return shell_status(status)


# --- play and read-points: a session over pipes, a socket or a terminal.

class Session:
    def __init__(self, options, command):
        self.options = options
        self.wine = options.wine
        self.output = bytearray()
        self.marks = []
        self.seen_up_to = 0  # in the bare output
        self.signalled = time.monotonic()
        self.master = self.to_game = self.slave = self.reader = None
        self.input_fd = None  # whose FIONREAD is the game's unread input
        env = environment(options)
        stdin = open(options.stdin, "rb") if options.stdin else None
        stdout = open(options.stdout, "wb") if options.stdout else None
        stderr = open(options.stderr, "wb") if options.stderr else None
        ignored = (options.ignore or "").split()
        if options.over == "pty":
            self.start_on_terminal(command, env, stdin, stdout, stderr, ignored)
        else:
            self.start_on_pipes(command, env, stdin, stdout, stderr, ignored)
        for stream in (stdin, stdout, stderr):
            if stream:
                stream.close()
        pids = ((lambda: session_processes(self.process.pid)) if self.wine
                else (lambda: [self.process.pid]))
        self.watch = Watch(pids, lambda: self.input_fd,
                           WINE_SETTLE_SECONDS if self.wine else SETTLE_SECONDS)
        if options.nonblocking == "stdout":
            time.sleep(0.2)  # long enough for the pipe to fill

    def start_on_terminal(self, command, env, stdin, stdout, stderr, ignored):
        import subprocess  # here: the driver starts often, and needs it seldom
        master, slave = os.openpty()
        attributes = termios.tcgetattr(slave)
        if self.wine:
            attributes[3] &= ~termios.ISIG  # Wine's console reads the keys
        else:
            attributes[3] &= ~termios.ECHO  # the output is the game's alone
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.process = subprocess.Popen(
            command, env=env, stdin=stdin or slave, stdout=stdout or slave,
            stderr=stderr or slave,
            preexec_fn=child_setup(ignored=ignored, new_session=True, terminal=slave))
        # The driver keeps a slave side open, to read its input queue.
        self.slave = slave
        self.input_fd = None if stdin else slave
        self.master = self.from_game = master

    def start_on_pipes(self, command, env, stdin, stdout, stderr, ignored):
        import subprocess
        game_in = game_out = None
        if not stdin:
            game_in, self.to_game = os.pipe()
            self.input_fd = self.to_game
            if self.options.nonblocking == "stdin":
                non_blocking(game_in)
        if self.options.over == "socket":
            import socket
            listener = socket.create_server(("127.0.0.1", 0))
            game_out = socket.create_connection(listener.getsockname())
            self.reader, _ = listener.accept()
            listener.close()
            self.from_game = None  # read only at read:
        elif stdout:
            game_out = os.dup(stdout.fileno())
            self.from_game = None
        else:
            self.from_game, game_out = os.pipe()
            if self.options.nonblocking == "stdout":
                non_blocking(game_out)
        self.process = subprocess.Popen(
            command, env=env, stdin=stdin or game_in, stdout=game_out, stderr=stderr,
            preexec_fn=child_setup(ignored=ignored, new_session=True))
        if game_in is not None:
            os.close(game_in)
        if self.reader:
            game_out.close()
        else:
            os.close(game_out)

    def pump(self, seconds):
        """Takes what the command wrote in the next SECONDS; False once its
        output has ended, or is not read here."""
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

    def pass_time(self, seconds):
        """Takes the output for SECONDS, whatever becomes of it."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not self.pump(end - time.monotonic()):
                time.sleep(min(0.005, max(end - time.monotonic(), 0)))

    def running(self):
        return self.process.poll() is None

    def wait(self):
        deadline = time.monotonic() + PATIENCE_SECONDS
        while not self.watch.waiting(self.pass_time):
            if not self.running():
                return "the command ended instead of waiting for input"
            if time.monotonic() > deadline:
                return "the command never waited for input"
            self.pass_time(0.005)
        # What it wrote before it began to wait is on its way: a pty hands
        # it to the master side a moment later.
        while True:
            before = len(self.output)
            if not self.pump(0.05 if self.master is not None else 0) or \
                    len(self.output) == before:
                break
        self.marks.append(len(self.output))
        return None

    def send(self, data):
        self.watch.sent()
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

    def read(self, count):
        source = self.reader.fileno() if self.reader else self.from_game
        wanted = len(self.output) + count
        deadline = time.monotonic() + PATIENCE_SECONDS
        while len(self.output) < wanted:
            ready, _, _ = select.select([source], [], [], 0.1)
            data = os.read(source, wanted - len(self.output)) if ready else None
            if data == b"":
                return "the output ended %d bytes short" % (wanted - len(self.output))
            if data:
                self.output.extend(data)
            if time.monotonic() > deadline:
                return "%d bytes never came" % count
        return None

    def stays(self, seconds):
        self.pass_time(seconds)
        if not self.running():
            return "the command ended within %s s, with status %d" % (
                seconds, self.process.returncode)
        return None

    def signal(self, name):
        self.watch.sent()
        os.kill(self.process.pid, getattr(signal, "SIG" + name))
        self.signalled = time.monotonic()

    def ends_within(self, seconds):
        while self.running():
            if time.monotonic() - self.signalled > seconds:
                return "the command still runs %s s after the signal" % seconds
            time.sleep(0.001)
        return None

    def hangup(self):
        if self.reader:
            # More is there, unread, so that the close resets the connection.
            import socket
            self.reader.recv(1, socket.MSG_PEEK)
            self.reader.close()
            self.reader = None
            return
        self.close_slave()
        os.close(self.master)
        self.master = self.from_game = None

    def close_slave(self):
        if self.slave is not None:
            os.close(self.slave)
            self.slave = self.input_fd = None

    def finish(self):
        """Reads to the end and waits for the command: None if it never ends."""
        if self.to_game is not None:
            os.close(self.to_game)
            self.to_game = self.input_fd = None
        self.close_slave()
        deadline = time.monotonic() + PATIENCE_SECONDS
        while True:
            more = self.pump(0.05)
            if not self.running():
                if self.master is not None:
                    self.pump(0.5)  # what the console had still to show
                    break
                if not more:
                    break
            elif not more:
                time.sleep(0.01)
            if time.monotonic() > deadline:
                self.process.kill()
                self.process.wait()
                return None
        return self.process.wait()

    def end(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        if self.reader:
            self.reader.close()


def spin(microseconds):
    """Waits that long, closer than any sleep can."""
    start = time.perf_counter_ns()
    while time.perf_counter_ns() - start < microseconds * 1000:
        pass


def non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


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
        elif kind == "read":
            failure = session.read(int(text))
        elif kind == "signal":
            session.signal(text)
        elif kind == "pause-after":
            name, _, delay = text.partition(":")
            session.signal(name)
            spin(int(delay))
            termios.tcflow(session.slave, termios.TCOOFF)
        elif kind == "ends-within":
            failure = session.ends_within(float(text))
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
    session.end()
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
            session.end()
            return 1
    status = session.finish()
    session.end()
    if status is None:
        print("harness: the command never ended", file=sys.stderr)
        return 1
    print("\n".join(str(mark) for mark in session.marks))
    return 0


# --- pane: the job-control shell in tmux.

def pane_start(socket_path, log, command):
    import subprocess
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

    def session_processes(self):
        if self.session is None:
            import subprocess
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
        try:
            self.terminal = os.open("/proc/%d/fd/0" % pid,
                                    os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            self.terminal = None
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

    def outcome(self):
        state = self.state()
        if state is None:
            return "gone"
        if state[0] == "T":
            return "stopped" if self.watch.stopped(time.sleep) else None
        if self.watch.waiting(time.sleep):
            state = self.state()  # whether it has the terminal, read again now
            return "gone" if state is None else "waiting " + state[1]
        return None

    def until(self, wanted):
        while True:
            reached = self.outcome()
            if reached and reached.split()[0] in wanted:
                return reached
            if time.monotonic() > self.deadline:
                return None
            time.sleep(0.005)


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
            import subprocess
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
        elif session.pid is None:
            raise SystemExit("harness: %s before a job: or pid:" % step)
        elif kind == "signal":
            session.sending()
            os.kill(session.pid, getattr(signal, "SIG" + text))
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
    print("%d %s" % (session.pid, reached or " ".join(session.state() or ["gone"])))
    return 0


# --- The screens a game leaves.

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


def painted(data):
    """Yields the place in DATA of each byte that is painted, the byte, and
    the (text, background) colours it is painted in; None is the terminal's
    own colour."""
    state = (None, None, False)
    position = 0
    for escape in ESCAPES.finditer(data):
        for place in range(position, escape.start()):
            yield place, data[place], shown_colours(state)
        position = escape.end()
        sgr = SGR_BYTES.fullmatch(escape.group())
        if sgr:
            state = colours_after(state, codes_of(sgr.group(1)))
    for place in range(position, len(data)):
        yield place, data[place], shown_colours(state)


def same_colour(one, other):
    """Whether two SGR colour codes are one colour, bright or not."""
    return isinstance(one, int) and isinstance(other, int) and one % 10 == other % 10 \
        and abs(one - other) in (0, 60)


def colours(options):
    game = colours_of(options.colours)
    with open(options.screen, "rb") as screen:
        data = screen.read()
    if options.mode_of_colours == "plain":
        painted_on = sum(1 for _, byte, (_, background) in painted(data)
                         if 32 <= byte < 127 and same_colour(background, game[1]))
        if painted_on:
            print("FAIL: %d bytes are painted on the game's background" % painted_on)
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
        elif 32 <= byte < 127 and colour == game:
            cells += 1
    status = 0
    if cells < ROWS * COLUMNS:
        print("FAIL: %d cells painted in the game's colours %r before %r, "
              "not the whole window of %d" % (cells, game, options.text, ROWS * COLUMNS))
        status = 1
    if at_text != game:
        print("FAIL: %r is painted in %r, not in the game's colours %r"
              % (options.text, at_text, game))
        status = 1
    return status


def backgrounds(options):
    game_background = colours_of(options.colours)[1]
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
            background = ("default" if state[1] is None else
                          "game" if state[1] == game_background else "other")
            position = match.end()
        show(line[position:])
        print("%s\t%s" % ("+".join(shown_on), "".join(text)))
    return 0


# Each mode's options, with their defaults: a flag, a value, or a list.
OPTIONS = {"--wine": False, "--set": [], "--unset": [], "--ignore": None}
STREAMS = dict(OPTIONS, **{"--over": "pipes", "--stdin": None, "--stdout": None,
                          "--stderr": None, "--nonblocking": None})
MODES = {
    "run": (dict(OPTIONS, **{"--limit": [], "--peak": None, "--why": None,
                             "--patience": PATIENCE_SECONDS, "--reader-gone": False}),
            ["steps"]),
    "play": (dict(STREAMS, **{"--output": None, "--marks": None}), ["steps"]),
    "read-points": (STREAMS, ["input"]),
    "pane": ({}, ["socket", "steps"]),
    "compare": ({"--then": [], "--never": []}, ["screen", "expected"]),
    "colours": ({}, ["screen", "text", "colours", "mode_of_colours"]),
    "backgrounds": ({}, ["colours"]),
}
CHOICES = {"over": ("pipes", "pty", "socket"), "nonblocking": (None, "stdin", "stdout"),
           "mode_of_colours": ("game", "plain")}


class Options:
    pass


def parse(argv):
    """MODE, its options and arguments, then -- and the COMMAND."""
    def misuse(why):
        print("harness.py: %s (see the top of harness.py)" % why, file=sys.stderr)
        raise SystemExit(2)

    if not argv or argv[0] not in MODES:
        misuse("no mode %s" % (argv[:1] or ["given"])[0])
    options = Options()
    options.mode = argv[0]
    known, names = MODES[argv[0]]
    for name, default in known.items():
        setattr(options, name[2:], list(default) if isinstance(default, list) else default)
    command = []
    if "--" in argv:
        split = argv.index("--")
        argv, command = argv[:split], argv[split + 1:]
    positional = []
    words = iter(argv[1:])
    for word in words:
        if word not in known:
            if word.startswith("--"):
                misuse("%s takes no option %s" % (options.mode, word))
            positional.append(word)
            continue
        default = known[word]
        if default is False:
            setattr(options, word[2:], True)
            continue
        value = next(words, None)
        if value is None:
            misuse("%s needs a value" % word)
        if isinstance(default, list):
            getattr(options, word[2:]).append(value)
        else:
            setattr(options, word[2:], float(value) if isinstance(default, float) else value)
    # The last name takes what is left: the steps.
    if names[-1] == "steps":
        fixed, options.steps = positional[:len(names) - 1], positional[len(names) - 1:]
    else:
        fixed = positional
    if len(fixed) != len([name for name in names if name != "steps"]):
        misuse("%s takes %s" % (options.mode, " ".join(name.upper() for name in names)))
    for name, value in zip(names, fixed):
        setattr(options, name, value)
    for name, choices in CHOICES.items():
        if getattr(options, name, choices[0]) not in choices:
            misuse("--%s is one of %s" % (name, ", ".join(map(str, choices))))
    if options.mode in ("run", "play", "read-points") and not command:
        misuse(options.mode + " needs -- COMMAND")
    options.command = command
    return options


def closed_streams():
    """The standard streams the driver was started without, each held on
    the null device from now on, so that no file the driver opens takes
    its place."""
    closed = []
    for fd in (0, 1, 2):
        try:
            os.fstat(fd)
        except OSError:
            closed.append(fd)
    for fd in closed:
        os.dup2(os.open(os.devnull, os.O_RDWR), fd)
    return closed


def main():
    closed = closed_streams()
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    options = parse(sys.argv[1:])
    if options.mode == "run":
        return run(options, options.command, closed)
    if options.mode == "play":
        return play(options, options.command)
    if options.mode == "read-points":
        return read_points(options, options.command)
    if options.mode == "pane":
        return pane(options)
    if options.mode == "colours":
        return colours(options)
    if options.mode == "backgrounds":
        return backgrounds(options)
    return compare(options)


if __name__ == "__main__":
    sys.exit(main())
