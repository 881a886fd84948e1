#!/usr/bin/env python3
"""The driver of the built game's sessions in the end-to-end tests: a game
played step by step over pipes, a socket, a pseudo-terminal, Wine's console
in one, or in a job-control shell in tmux (a plain run of the game is the
scripts' own, in bash). It alone decides when the game waits for a reply,
by the one rule that driver/waiting.py states (WAITING), and it reads back
the screens a game leaves. Its modes, each in its own module of driver/,
whose docstring tells its steps; `harness.py MODE --help` its options:

  harness.py play [OPTION...] STEP... -- COMMAND...         driver/play.py
  harness.py read-points [OPTION...] INPUT -- COMMAND...    driver/play.py
  harness.py pane SOCKET start LOG -- COMMAND...            driver/pane.py
  harness.py pane SOCKET STEP...                            driver/pane.py
  harness.py compare SCREEN EXPECTED [--then TEXT]... [--never TEXT]...
  harness.py colours SCREEN TEXT COLOURS game|plain
  harness.py backgrounds [--runs] COLOURS < CAPTURE         driver/screen.py

Ends with status 1 and the reason on a failed step or check, 2 on misuse.
"""

import argparse
import os
import signal
import sys

# The driver's modules stay out of the source tree's way: they are small.
sys.dont_write_bytecode = True

from driver.common import STARTS  # noqa: E402 (after the line above)


def stream_options(parser):
    """The options of every mode that starts the game in a session."""
    parser.add_argument("--wine", action="store_true",
                        help="the command is a Windows program under Wine: on a pty it gets "
                        "Wine's console, so keys are not signals (Ctrl-Z is a key) and echo "
                        "is the console's")
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                        help="its environment")
    parser.add_argument("--unset", action="append", default=[], metavar="NAME",
                        help="its environment")
    parser.add_argument("--ignore", metavar='"SIG..."',
                        help="those signals ignored when it starts, as a shell leaves them "
                        "for a background job")
    parser.add_argument("--over", choices=("pipes", "pty", "socket", "pty-master-stdin",
                                           "pty-master-stdout"), default="pipes",
                        help="its standard streams: on a pty, the terminal is its "
                        "controlling one, echo off; on a socket, standard output is a "
                        "loopback TCP connection that the driver reads only at read:; "
                        "pty-master-*: that stream a pty's master side, whose slave side, "
                        "raw, the driver writes the replies on or reads the output from, "
                        "the other a pipe")
    parser.add_argument("--start", choices=STARTS, default="direct",
                        help="as a launcher starts it: as a job-control shell's job "
                        "(on a pty), in a process group of its own that a stop stops; "
                        "from a worker thread that ends at "
                        "once, or lingers until the command first waits; in a session of "
                        "its own by setsid -w as a shell's job, killed once the command "
                        "first waits, or by setsid -f, which ends at once (the driver, a "
                        "subreaper, takes the command over); as PID 1 of a PID namespace "
                        "of its own (unshare, as root)")
    parser.add_argument("--stdin", metavar="FILE", help="standard input from FILE instead")
    parser.add_argument("--write-only-stdin", action="store_true",
                        help="standard input, FILE or the pty, open for writing only, as "
                        "nohup leaves a terminal")
    parser.add_argument("--stdout", metavar="FILE",
                        help="standard output to FILE instead, which is then the transcript")
    parser.add_argument("--stderr", metavar="FILE", help="standard error to FILE instead")
    parser.add_argument("--nonblocking", choices=("stdin", "stdout"),
                        help="that pipe's open file is non-blocking; stdout is read slowly, "
                        "so it fills again and again")


def parsers():
    """Each mode's parser."""
    def mode(name, usage, module):
        return argparse.ArgumentParser(prog="harness.py " + name, usage=usage,
                                       allow_abbrev=False,
                                       epilog="What it does, and its steps: driver/%s.py."
                                       % module)

    play = mode("play", "%(prog)s [OPTION...] STEP... -- COMMAND...", "play")
    stream_options(play)
    play.add_argument("--output", metavar="FILE", help="every byte the command was sent")
    play.add_argument("--marks", metavar="FILE",
                      help="how many bytes had been sent at each wait")
    play.add_argument("steps", nargs="*", metavar="STEP")

    read_points = mode("read-points", "%(prog)s [OPTION...] INPUT -- COMMAND...", "play")
    stream_options(read_points)
    read_points.add_argument("input", metavar="INPUT")

    pane = mode("pane", "%(prog)s SOCKET start LOG -- COMMAND... | SOCKET STEP...",
                "pane")
    pane.add_argument("socket", metavar="SOCKET")
    pane.add_argument("steps", nargs="*", metavar="STEP")

    compare = mode("compare", "%(prog)s SCREEN EXPECTED [--then TEXT]... [--never TEXT]...",
                   "screen")
    compare.add_argument("screen")
    compare.add_argument("expected")
    compare.add_argument("--then", action="append", default=[], metavar="TEXT")
    compare.add_argument("--never", action="append", default=[], metavar="TEXT")

    colours = mode("colours", "%(prog)s SCREEN TEXT COLOURS game|plain", "screen")
    for name in ("screen", "text", "colours"):
        colours.add_argument(name)
    colours.add_argument("mode_of_colours", choices=("game", "plain"), metavar="game|plain")

    backgrounds = mode("backgrounds", "%(prog)s [--runs] COLOURS < CAPTURE", "screen")
    backgrounds.add_argument("colours")
    backgrounds.add_argument("--runs", action="store_true")
    return {"play": play, "read-points": read_points, "pane": pane,
            "compare": compare, "colours": colours, "backgrounds": backgrounds}


def parse(argv):
    """MODE, its options and arguments, then -- and the COMMAND."""
    modes = parsers()
    if not argv or argv[0] not in modes:
        print("harness.py: no mode %s; one of %s (see the top of harness.py)"
              % ((argv[:1] or ["given"])[0], ", ".join(modes)), file=sys.stderr)
        raise SystemExit(2)
    command = []
    if "--" in argv:
        split = argv.index("--")
        argv, command = argv[:split], argv[split + 1:]
    parser = modes[argv[0]]
    # Options and steps in any order, as the scripts give them.
    options = parser.parse_intermixed_args(argv[1:])
    options.mode = argv[0]
    options.command = command
    if options.mode in ("play", "read-points") and not command:
        parser.error("needs -- COMMAND")
    if options.mode == "pane" and options.steps[:1] == ["start"] and \
            (len(options.steps) != 2 or not command):
        parser.error("pane SOCKET start LOG -- COMMAND...")
    return options


def hold_closed_streams():
    """Holds each standard stream the driver was started without on the
    null device, so that no file the driver opens takes its place."""
    for fd in (0, 1, 2):
        try:
            os.fstat(fd)
        except OSError:
            os.dup2(os.open(os.devnull, os.O_RDWR), fd)


def main():
    hold_closed_streams()
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    options = parse(sys.argv[1:])
    # Only the mode's own module: the driver starts often.
    if options.mode == "play":
        from driver.play import play
        return play(options, options.command)
    if options.mode == "read-points":
        from driver.play import read_points
        return read_points(options, options.command)
    if options.mode == "pane":
        from driver.pane import pane
        return pane(options)
    from driver import screen
    return getattr(screen, options.mode)(options)


if __name__ == "__main__":
    sys.exit(main())
