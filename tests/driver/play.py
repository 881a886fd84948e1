"""play and read-points: a session over pipes, a socket or a terminal,
Wine's console in one too. It waits for the game by the one rule that
waiting.py states.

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
from .waiting import SETTLE_SECONDS, WINE_SETTLE_SECONDS, Watch, session_processes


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

