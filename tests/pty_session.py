#!/usr/bin/env python3
"""Runs a command on a new pseudo-terminal, as its controlling terminal, and
plays a script against it, the way a player at a terminal would.

  pty_session.py TRANSCRIPT [--set NAME=VALUE]... [--unset NAME]... \
      STEP... -- COMMAND...

Echo is off, so the transcript holds only what the command wrote. STEPs, in
order, with Python escapes (\\x03 is Ctrl-C):
  expect:TEXT   wait until TEXT has been written since the last expect
  send:TEXT     type TEXT
  signal:NAME   send the signal NAME (INT, TERM, HUP...) to the command
  hangup        close the terminal's master side, as a vanishing terminal
                emulator or a dropped line does
Then it reads to the end, writes everything the command wrote to
TRANSCRIPT, and prints how it ended: "exit N" or "signal NAME".
"""
import os
import pty
import resource
import select
import signal
import sys
import termios

WAIT_SECONDS = 60


def decode(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def main():
    args = sys.argv[1:]
    transcript_path = args.pop(0)
    env = dict(os.environ)
    steps = []
    while args and args[0] != "--":
        arg = args.pop(0)
        if arg == "--set":
            name, _, value = args.pop(0).partition("=")
            env[name] = value
        elif arg == "--unset":
            env.pop(args.pop(0), None)
        else:
            steps.append(arg)
    command = args[1:]

    pid, master = pty.fork()
    if pid == 0:
        attributes = termios.tcgetattr(0)
        attributes[3] &= ~termios.ECHO
        termios.tcsetattr(0, termios.TCSANOW, attributes)
        # A SIGQUIT must not leave a core file behind.
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        os.execvpe(command[0], command, env)

    output = bytearray()
    seen = 0  # where the next expect starts looking

    def read_some(timeout):
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            return None
        try:
            data = os.read(master, 65536)
        except OSError:  # EIO: every slave side is closed
            data = b""
        output.extend(data)
        return data

    for step in steps:
        kind, _, text = step.partition(":")
        if kind == "expect":
            wanted = decode(text)
            while (found := output.find(wanted, seen)) < 0:
                data = read_some(WAIT_SECONDS)
                if not data:
                    sys.exit("pty_session: never saw %r; got %r" %
                             (wanted, bytes(output[-300:])))
            seen = found + len(wanted)
        elif kind == "send":
            os.write(master, decode(text))
        elif kind == "signal":
            os.kill(pid, getattr(signal, "SIG" + text))
        elif kind == "hangup":
            os.close(master)
            master = None
            break
        else:
            sys.exit("pty_session: no step " + step)

    while master is not None:
        data = read_some(WAIT_SECONDS)
        if data is None:
            os.kill(pid, signal.SIGKILL)
            sys.exit("pty_session: the command never finished; got %r" %
                     bytes(output[-300:]))
        if not data:
            break
    _, status = os.waitpid(pid, 0)
    with open(transcript_path, "wb") as transcript:
        transcript.write(output)
    if os.WIFSIGNALED(status):
        print("signal " + signal.Signals(os.WTERMSIG(status)).name[3:])
    else:
        print("exit %d" % os.WEXITSTATUS(status))


main()
