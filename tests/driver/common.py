"""What every way of running the game shares: the driver's patience, its
terminal's size, the child's start, and how a run ended."""

import fcntl
import os
import resource
import signal
import termios
import time

# No step waits longer than this; a slow machine only makes a passing run
# slower.
PATIENCE_SECONDS = 120.0
# How a launcher may start the game, each leaving it a parent of its own
# (harness.py play --help).
STARTS = ("direct", "job", "thread", "lingering-thread", "setsid", "setsid-fork", "pid-1")
# The driver's terminal, whose size Wine's console takes for its window.
ROWS = 25
COLUMNS = 80


def child_setup(ignored=(), new_session=False, terminal=None, group=False):
    """A function for the child between fork and exec: in a session of its
    own (NEW_SESSION), TERMINAL its controlling one, or in a process group of
    its own (GROUP), as a shell's job."""
    def setup():
        if new_session:
            os.setsid()
        elif group:
            os.setpgid(0, 0)
        if terminal is not None:
            fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
        # A SIGQUIT must not leave a core file behind.
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        for name in ignored:
            signal.signal(getattr(signal, name if name.startswith("SIG") else "SIG" + name),
                          signal.SIG_IGN)
    return setup


def environment(options):
    env = dict(os.environ)
    for setting in options.set:
        name, _, value = setting.partition("=")
        env[name] = value
    for name in options.unset:
        env.pop(name, None)
    return env


def ending(status):
    if status < 0:
        return "signal " + signal.Signals(-status).name[3:]
    return "exit %d" % status


def spin(microseconds):
    """Waits that long, closer than any sleep can."""
    start = time.perf_counter_ns()
    while time.perf_counter_ns() - start < microseconds * 1000:
        pass


def non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)

