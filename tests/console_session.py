#!/usr/bin/env python3
"""Plays a program at a terminal of its own, as a player at the keyboard
would, and compares what the terminal showed with a transcript.

  console_session.py play [--stdin FILE] [--stderr FILE] --screen FILE
      STEP... -- COMMAND...
    Runs COMMAND with a new pseudo-terminal as its controlling terminal and
    its standard streams (but for --stdin and --stderr), signals from keys
    turned off so that Ctrl-Z is a key like any other, and takes the STEPs
    in order. Everything the terminal was sent goes to the --screen FILE.
    STEPs:
      type=KEYS     when the console has shown something and then been still
                    for a moment, types KEYS;
                    \\r is Enter and \\x1a is Ctrl-Z
      see=TEXT      TEXT shows on the screen after what the last see= found
      stays=SECONDS the program is still running SECONDS later
      exits=STATUS  the program ends by itself, with exit status STATUS
    Ends with status 1 and says which step failed, or 0.

  console_session.py compare SCREEN EXPECTED [--then TEXT]... [--never TEXT]...
    Checks that every line of the file EXPECTED, then each --then TEXT,
    shows on SCREEN in that order, and that no --never TEXT shows at all.

  console_session.py colours SCREEN TEXT green|plain
    green: checks that a whole window of cells was painted bright white on
    green before TEXT first shows, and that TEXT is painted so too.
    plain: checks that nothing on SCREEN is painted on green.

A console repaints with cursor movements, wraps at the terminal's width and
echoes what is typed, so texts are compared with escape sequences, the bell
and all white space taken out, each line searched for after the one before.
"""

import argparse
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

from sgr import SGR_BYTES, codes_of, colours_after

# No step waits longer than this for the program; a slow machine only makes
# a passing run slower.
PATIENCE_SECONDS = 60.0
# The terminal's size, which Wine's console takes for its window.
ROWS = 25
COLUMNS = 80
# How long the screen must be still before keys are typed: the program is
# then waiting for them.
STILL_SECONDS = 0.3

ESCAPES = re.compile(
    rb"\x1b\[[0-?]*[ -/]*[@-~]"  # CSI: cursor, colours, erasing
    rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"  # OSC: the window's title
    rb"|\x1b[@-Z\\-_]"  # any other two-byte escape
)
WHITE_SPACE = re.compile(rb"\s+")


def bare(data):
    """The text of DATA as the eye reads it, with no white space at all."""
    text = ESCAPES.sub(b"", data).replace(b"\x07", b"")
    return WHITE_SPACE.sub(b"", text)


class Session:
    def __init__(self, command, stdin, stderr):
        master, slave = os.openpty()
        attributes = termios.tcgetattr(slave)
        attributes[3] &= ~termios.ISIG
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        fcntl.ioctl(slave, termios.TIOCSWINSZ,
                    struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        inputs = open(stdin, "rb") if stdin else slave
        errors = open(stderr, "wb") if stderr else slave

        def own_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            command, stdin=inputs, stdout=slave, stderr=errors,
            preexec_fn=own_terminal, close_fds=True)
        for stream in (inputs, errors):
            if stream is not slave:
                stream.close()
        os.close(slave)
        self.master = master
        self.screen = b""
        self.seen_up_to = 0  # in the bare screen
        self.last_output = time.monotonic()

    def pump(self, seconds):
        """Takes what the terminal was sent in the next SECONDS."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], min(left, 0.05))
            if not ready:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:  # every writer has gone
                data = b""
            if not data:
                time.sleep(min(left, 0.05))
                continue
            self.screen += data
            self.last_output = time.monotonic()

    def running(self):
        return self.process.poll() is None

    def type(self, keys):
        # Until the console has shown something, the terminal is not yet in
        # the console's hands: its line discipline would echo the keys and
        # turn Enter into a line feed.
        deadline = time.monotonic() + PATIENCE_SECONDS
        while (not self.screen or
               time.monotonic() - self.last_output < STILL_SECONDS):
            if time.monotonic() > deadline:
                return "the screen never came to rest"
            self.pump(0.05)
        if not self.running():
            return "the program ended before %r could be typed" % keys
        os.write(self.master, keys)
        return None

    def see(self, text):
        wanted = bare(text)
        deadline = time.monotonic() + PATIENCE_SECONDS
        while True:
            found = bare(self.screen).find(wanted, self.seen_up_to)
            if found >= 0:
                self.seen_up_to = found + len(wanted)
                return None
            if not self.running():
                self.pump(0.5)  # what the console had still to show
                if bare(self.screen).find(wanted, self.seen_up_to) < 0:
                    return "the program ended without showing %r" % text
            elif time.monotonic() > deadline:
                return "%r never showed" % text
            self.pump(0.1)

    def stays(self, seconds):
        self.pump(seconds)
        if not self.running():
            return ("the program ended within %s s, with status %d"
                    % (seconds, self.process.returncode))
        return None

    def exits(self, status):
        deadline = time.monotonic() + PATIENCE_SECONDS
        while self.running():
            if time.monotonic() > deadline:
                return "the program is still running: it waits for a key"
            self.pump(0.1)
        self.pump(0.5)
        if self.process.returncode != status:
            return ("the program ended with status %d, not %d"
                    % (self.process.returncode, status))
        return None

    def close(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        os.close(self.master)


def play(arguments):
    steps = []
    for step in arguments.steps:
        name, _, value = step.partition("=")
        if name not in ("type", "see", "stays", "exits"):
            sys.exit("console_session.py: unknown step %s" % step)
        steps.append((name, value))
    session = Session(arguments.command, arguments.stdin, arguments.stderr)
    failure = None
    try:
        for name, value in steps:
            if name == "type":
                failure = session.type(
                    value.encode("latin-1").decode("unicode_escape")
                    .encode("latin-1"))
            elif name == "see":
                failure = session.see(value.encode("latin-1"))
            elif name == "stays":
                failure = session.stays(float(value))
            else:
                failure = session.exits(int(value))
            if failure:
                failure = "step %s=%s: %s" % (name, value, failure)
                break
    finally:
        session.close()
        with open(arguments.screen, "wb") as screen:
            screen.write(session.screen)
    if failure:
        print("FAIL: " + failure)
        print("the screen, bare, ends with: %r"
              % bare(session.screen)[-300:].decode("latin-1"))
        return 1
    return 0


def compare(arguments):
    with open(arguments.screen, "rb") as screen:
        shown = bare(screen.read())
    with open(arguments.expected, "rb") as expected:
        lines = expected.read().split(b"\n")
    lines += [text.encode("latin-1") for text in arguments.then]
    status = 0
    position = 0
    for number, line in enumerate(lines, 1):
        wanted = bare(line)
        if not wanted:  # blank and bell lines leave nothing to find
            continue
        found = shown.find(wanted, position)
        if found < 0:
            where = ("line %d of %s" % (number, arguments.expected)
                     if number <= len(lines) - len(arguments.then)
                     else "the line after the transcript")
            print("FAIL: %s does not show after what came before: %r"
                  % (where, line.decode("latin-1")))
            print("the screen, bare, from there: %r"
                  % shown[position:position + 200].decode("latin-1"))
            status = 1
            break
        position = found + len(wanted)
    for text in arguments.never:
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


def colours(arguments):
    with open(arguments.screen, "rb") as screen:
        data = screen.read()
    if arguments.mode_of_colours == "plain":
        green = sum(1 for _, byte, (_, background) in painted(data)
                    if 32 <= byte < 127 and background in (42, 102))
        if green:
            print("FAIL: %d bytes are painted on green" % green)
            return 1
        return 0
    first = data.find(arguments.text.encode("latin-1"))
    if first < 0:
        print("FAIL: %r never shows" % arguments.text)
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
              "not the whole window of %d" % (cells, arguments.text,
                                              ROWS * COLUMNS))
        status = 1
    if at_text != BRIGHT_WHITE_ON_GREEN:
        print("FAIL: %r is painted in %r, not bright white on green %r"
              % (arguments.text, at_text, BRIGHT_WHITE_ON_GREEN))
        status = 1
    return status


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser = argparse.ArgumentParser(prog="console_session.py")
    commands = parser.add_subparsers(dest="mode", required=True)
    player = commands.add_parser("play")
    player.add_argument("--stdin")
    player.add_argument("--stderr")
    player.add_argument("--screen", required=True)
    player.add_argument("steps", nargs="*")
    comparer = commands.add_parser("compare")
    comparer.add_argument("screen")
    comparer.add_argument("expected")
    comparer.add_argument("--then", action="append", default=[])
    comparer.add_argument("--never", action="append", default=[])
    painter = commands.add_parser("colours")
    painter.add_argument("screen")
    painter.add_argument("text")
    painter.add_argument("mode_of_colours", choices=("green", "plain"))
    argv = sys.argv[1:]
    command = []
    if "--" in argv:
        split = argv.index("--")
        argv, command = argv[:split], argv[split + 1:]
    arguments = parser.parse_args(argv)
    if arguments.mode == "play":
        if not command:
            parser.error("play needs -- COMMAND")
        arguments.command = command
        return play(arguments)
    if arguments.mode == "colours":
        return colours(arguments)
    return compare(arguments)


if __name__ == "__main__":
    sys.exit(main())
