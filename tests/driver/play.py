"""play and read-points: a session over pipes, a socket or a terminal (its
slave side, or its master side as one stream), Wine's console in one too,
the game started directly or as a launcher would (--start). It waits for
the game by the one rule that waiting.py states.

  harness.py play [OPTION...] STEP... -- COMMAND...
    Runs COMMAND in a session of its own and takes the STEPs in order; then
    closes its input, reads to its end, writes every byte it was sent to
    --output FILE and prints how it ended: "exit N" or "signal NAME".
    Its options: harness.py play --help.
    STEPs, with Python escapes in TEXT (\\x03 is Ctrl-C, \\r Enter):
      wait          until the game waits for a reply (WAITING)
      send:TEXT     type TEXT, or write it to the input pipe
      see:TEXT      TEXT shows, escapes and white space aside, after what
                    the last see: found
      read:N        N bytes more of the output are taken
      signal:NAME   send the signal NAME to the command
      signal-after:NAME:MICROSECONDS  that much after the step before,
                    send the signal NAME
      signal-and-send:NAME:TEXT  send the signal NAME and TEXT right
                    behind it, so that the command finds both as it wakes:
                    a line typed just as the terminal hangs up
      stopped       until the command is stopped (and still so a moment
                    later), its output taken meanwhile; then mark how many
                    bytes it had written, as wait does
      stall         leave the output unread until the command sleeps in a
                    write that the terminal holds back, part of it taken
                    (where it waits for room instead, take a few bytes, so
                    that it writes on); then mark, as wait does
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

  harness.py read-points [OPTION...] INPUT -- COMMAND...
    Plays INPUT's lines over pipes, one at each wait, and prints the bytes
    written before each wait: where the game reads, taken from the game.
"""

import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time

from .common import COLUMNS, PATIENCE_SECONDS, ROWS, ending, environment, \
    child_setup, non_blocking, spin
from .screen import bare, unescape
from .waiting import SETTLE_SECONDS, WINE_SETTLE_SECONDS, Watch, children, in_held_write, \
    session_processes

# prctl's option that makes the driver the parent of any descendant whose
# own parent ends.
PR_SET_CHILD_SUBREAPER = 36


class Adopted:
    """A command whose launcher has ended: the driver, a subreaper, took it
    over. Answers as subprocess.Popen does."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self):
        if self.returncode is None:
            self.returncode = os.waitstatus_to_exitcode(os.waitpid(self.pid, 0)[1])
        return self.returncode

    def kill(self):
        if self.returncode is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


# A job-control shell's part, for --start job: the game in a process group
# of its own that has the terminal, so that a stop stops it (a stop of a
# group that no shell of its session could continue is discarded); this
# shell waits through its stops and ends as the game does.
JOB_SHELL = r"""
import os, signal, sys
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    terminal = os.open("/dev/tty", os.O_RDWR)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(terminal, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.close(terminal)
    os.execvp(sys.argv[1], sys.argv[1:])
while True:
    status = os.waitpid(pid, os.WUNTRACED)[1]
    if not os.WIFSTOPPED(status):
        break
code = os.waitstatus_to_exitcode(status)
if code < 0:
    signal.signal(-code, signal.SIG_DFL)
    os.kill(os.getpid(), -code)
sys.exit(code)
"""


def raw(fd):
    """A terminal that passes every byte as it is, both ways."""
    import tty
    tty.setraw(fd)


class Session:
    def __init__(self, options, command):
        self.options = options
        self.wine = options.wine
        self.output = bytearray()
        self.marks = []
        self.seen_up_to = 0  # in the bare output
        self.signalled = time.monotonic()
        self.master = self.to_game = self.from_game = self.slave = self.reader = None
        self.input_fd = None  # whose FIONREAD is the game's unread input
        self.delayed_output = False  # a terminal hands what was written on later
        self.launcher_thread = self.launcher = None
        self.master_kept = None
        env = environment(options)
        # A write-only FILE, as under nohup; opened so, it is not emptied.
        read_mode = os.O_WRONLY if options.write_only_stdin else os.O_RDONLY
        stdin = os.open(options.stdin, read_mode) if options.stdin else None
        stdout = os.open(options.stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644) \
            if options.stdout else None
        stderr = os.open(options.stderr, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644) \
            if options.stderr else None
        ignored = (options.ignore or "").split()
        starts = {"pty": self.start_on_terminal, "pty-master-stdin": self.start_on_master,
                  "pty-master-stdout": self.start_on_master}
        starts.get(options.over, self.start_on_pipes)(command, env, stdin, stdout, stderr,
                                                      ignored)
        for stream in (stdin, stdout, stderr):
            if stream is not None:
                os.close(stream)
        # The command's process, which signals go to, and those that waiting
        # takes in: under Wine its session's, as PID 1 unshare's too.
        self.pid = self.process.pid
        pids = lambda: [self.pid]  # noqa: E731
        if options.start in ("pid-1", "job", "setsid"):
            self.pid = self.only_child(self.process.pid)
        if self.wine or options.start == "pid-1":
            pids = lambda: session_processes(self.process.pid)  # noqa: E731
        self.watch = Watch(pids, lambda: self.input_fd,
                           WINE_SETTLE_SECONDS if self.wine else SETTLE_SECONDS)
        if options.nonblocking == "stdout":
            time.sleep(0.2)  # long enough for the pipe to fill

    @staticmethod
    def only_child(pid):
        """PID's child, once it has one."""
        deadline = time.monotonic() + PATIENCE_SECONDS
        while not children(pid):
            if time.monotonic() > deadline:
                raise SystemExit("harness: process %d never started its child" % pid)
            time.sleep(0.001)
        return children(pid)[0]

    def launch(self, command, env, streams, session_leader, terminal=None, ignored=()):
        """Starts COMMAND as --start says, with STREAMS (stdin, stdout,
        stderr); as SESSION_LEADER, with TERMINAL its controlling one, where
        the launcher leaves it so."""
        import subprocess  # here: the driver starts often, and needs it seldom
        start = self.options.start
        group = False
        if start in ("setsid", "setsid-fork"):
            # setsid forks where it leads its process group, as a shell's
            # job, and with -f always; its process waits for the command
            # with -w, until it is killed, or else ends at once. The driver,
            # a subreaper, then takes the command over.
            import ctypes
            ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1)
            command = ["setsid", "-w" if start == "setsid" else "-f"] + command
            session_leader, terminal, group = False, None, start == "setsid"
        elif start == "pid-1":
            command = ["unshare", "--pid", "--fork"] + command
        elif start == "job":
            command = [sys.executable, "-S", "-c", JOB_SHELL] + command
        stdin, stdout, stderr = streams

        def popen():
            return subprocess.Popen(
                command, env=env, stdin=stdin, stdout=stdout, stderr=stderr,
                preexec_fn=child_setup(ignored=ignored, new_session=session_leader,
                                       terminal=terminal, group=group))

        if start in ("thread", "lingering-thread"):
            # As a launcher's worker thread runs it: the thread that forks
            # ends at once, or lingers until the command first waits.
            import threading
            started, release = [], threading.Event()

            def launcher():
                started.append(popen())
                if start == "lingering-thread":
                    release.wait()

            thread = threading.Thread(target=launcher)
            thread.start()
            while not started and thread.is_alive():
                time.sleep(0.001)
            if not started:
                raise SystemExit("harness: the launcher's thread could not start the command")
            self.process = started[0]
            if start == "lingering-thread":
                self.launcher_thread = (thread, release)
            else:
                thread.join()
        else:
            self.process = popen()
        if start == "setsid-fork":
            self.process.wait()
            self.process = Adopted(self.only_child(os.getpid()))
        elif start == "setsid":
            self.launcher = self.process

    def end_launcher(self):
        """Ends what launched the command, where it lingers: the worker
        thread, or setsid, which is killed."""
        if self.launcher_thread:
            thread, release = self.launcher_thread
            release.set()
            thread.join()
            self.launcher_thread = None
        if self.launcher:
            self.launcher.kill()
            self.launcher.wait()
            self.process = Adopted(self.pid)
            self.launcher = None

    def start_on_terminal(self, command, env, stdin, stdout, stderr, ignored):
        master, slave = os.openpty()
        attributes = termios.tcgetattr(slave)
        if self.wine:
            attributes[3] &= ~termios.ISIG  # Wine's console reads the keys
        else:
            attributes[3] &= ~termios.ECHO  # the output is the game's alone
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        game_in = stdin
        if game_in is None and self.options.write_only_stdin:
            game_in = os.open(os.ttyname(slave), os.O_WRONLY | os.O_NOCTTY)
        self.launch(command, env, (slave if game_in is None else game_in,
                                   slave if stdout is None else stdout,
                                   slave if stderr is None else stderr),
                    session_leader=True, terminal=slave, ignored=ignored)
        if game_in is not None and stdin is None:
            os.close(game_in)
        # The driver keeps a slave side open, to read its input queue.
        self.slave = slave
        self.input_fd = None if stdin is not None else slave
        self.master = self.from_game = master
        self.delayed_output = True

    def start_on_master(self, command, env, stdin, stdout, stderr, ignored):
        """A pty's master side as the command's standard input or output:
        the driver writes the replies on the slave side, or reads the output
        there, each raw, so that the bytes pass as they are."""
        master, slave = os.openpty()
        raw(slave)
        game_out = None
        if self.options.over == "pty-master-stdin":
            game_in = master
            self.to_game = slave
            self.input_fd = os.dup(master)  # FIONREAD: what waits for the command
            if stdout is None:
                self.from_game, game_out = os.pipe()
        else:
            game_out = master
            self.from_game = slave
            self.delayed_output = True
            # Kept open, so that the command's end does not hang the slave
            # side up, which would drop what it has yet to hand over.
            self.master_kept = os.dup(master)
            non_blocking(slave)
            game_in = stdin
            if stdin is None:
                game_in, self.to_game = os.pipe()
                self.input_fd = self.to_game
        self.launch(command, env, (game_in if stdin is None else stdin,
                                   game_out if stdout is None else stdout, stderr),
                    session_leader=True, ignored=ignored)
        os.close(master)
        for fd in (game_in, game_out):
            if fd is not None and fd not in (master, stdin, stdout):
                os.close(fd)

    def start_on_pipes(self, command, env, stdin, stdout, stderr, ignored):
        game_in = game_out = None
        if stdin is None:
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
        elif stdout is not None:
            game_out = os.dup(stdout)
            self.from_game = None
        else:
            self.from_game, game_out = os.pipe()
            if self.options.nonblocking == "stdout":
                non_blocking(game_out)
        self.launch(command, env, (game_in if stdin is None else stdin, game_out, stderr),
                    session_leader=True, ignored=ignored)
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
        return self.until(self.watch.waiting, "waiting for input", "waited for input")

    def stopped(self):
        return self.until(self.watch.stopped, "stopping", "stopped")

    def until(self, reached, doing, done):
        """Until REACHED(pause) holds, taking the output meanwhile; then
        what the command wrote before is taken too, and marked."""
        deadline = time.monotonic() + PATIENCE_SECONDS
        while not reached(self.pass_time):
            if not self.running():
                return "the command ended instead of " + doing
            if time.monotonic() > deadline:
                return "the command never " + done
            self.pass_time(0.005)
        self.drain()
        return None

    def drain(self):
        """Takes what the command wrote before it began to wait or was
        stopped, which a terminal hands on a moment later, and marks it."""
        while True:
            before = len(self.output)
            if not self.pump(0.05 if self.delayed_output else 0) or \
                    len(self.output) == before:
                break
        self.marks.append(len(self.output))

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

    def signal(self, name, then=None):
        self.watch.sent()
        os.kill(self.pid, getattr(signal, "SIG" + name))
        if then is not None:
            os.write(self.master if self.master is not None else self.to_game, then)
        self.signalled = time.monotonic()

    def stall(self):
        """Until the command sleeps in a write that its terminal holds
        back, its output left unread; where it sleeps elsewhere, waiting
        for room, a few bytes are taken so that it writes on, and it is
        looked at again."""
        deadline = time.monotonic() + PATIENCE_SECONDS
        while True:
            if not self.running():
                return "the command ended before its output filled"
            if time.monotonic() > deadline:
                return "the command never slept in a write its terminal held back"
            if self.watch.still("S"):
                if in_held_write(self.pid):
                    break
                time.sleep(SETTLE_SECONDS)
                if self.watch.still("S") and not in_held_write(self.pid):
                    self.output.extend(os.read(self.from_game, 16))
            time.sleep(0.001)
        self.marks.append(len(self.output))
        return None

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

    def take_the_rest(self):
        """What a command that has ended wrote on a pty's master side: a
        read of the raw slave side that finds nothing first waits for
        what the pty has yet to hand over, so that it has all once one
        would wait."""
        while True:
            try:
                data = os.read(self.from_game, 65536)
            except BlockingIOError:
                return
            self.output.extend(data)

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
                if self.master_kept is not None:
                    self.take_the_rest()
                    break
                if self.delayed_output:
                    self.pump(0.5)  # what the terminal had still to show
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
        self.end_launcher()
        if self.running():
            self.process.kill()
            self.process.wait()
        if self.reader:
            self.reader.close()



def play(options, command):
    session = Session(options, command)
    failure = None
    for step in options.steps:
        kind, _, text = step.partition(":")
        if kind == "wait":
            failure = session.wait()
            session.end_launcher()
        elif kind == "send":
            failure = session.send(unescape(text))
        elif kind == "see":
            failure = session.see(text)
        elif kind == "read":
            failure = session.read(int(text))
        elif kind == "signal":
            session.signal(text)
        elif kind == "signal-and-send":
            name, _, data = text.partition(":")
            session.signal(name, then=unescape(data))
        elif kind == "signal-after":
            name, _, delay = text.partition(":")
            spin(int(delay))
            session.signal(name)
        elif kind == "stopped":
            failure = session.stopped()
        elif kind == "stall":
            failure = session.stall()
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

