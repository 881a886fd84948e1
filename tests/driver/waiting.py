"""What processes are doing, from /proc (the driver's one reader of it),
and the one rule of waiting.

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

Every mode that waits for the game waits by this rule, through Watch.
"""

import fcntl
import os
import struct
import termios

# How long a wait must hold, so that a short sleep between two of the
# game's own steps is not taken for one; under Wine longer than its
# processes take to answer each other.
SETTLE_SECONDS = 0.02
WINE_SETTLE_SECONDS = 0.3


def stat_fields(pid):
    with open("/proc/%d/stat" % pid) as stat:
        text = stat.read()
    # The name may hold spaces and parentheses: the fields follow the last.
    return text[text.index("(") + 1:text.rindex(")")], text[text.rindex(")") + 2:].split()


def processes_where(field, value):
    """The processes whose stat FIELD (after the name: 1 is the parent,
    3 the session) is VALUE."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if int(stat_fields(int(name))[1][field]) == value:
                found.append(int(name))
        except (OSError, ValueError, IndexError):
            pass  # processes come and go while the list is read
    return found


def session_processes(session):
    """The processes of SESSION."""
    return processes_where(3, session)


def children(pid):
    """The processes whose parent is PID, those that have ended and wait
    for it too."""
    return processes_where(1, pid)


# Where a process sleeps whose write the terminal holds back, by the
# kernel's names: in the write itself, or for the terminal's write lock.
WRITE_WAITS = ("tty_write", "wait_woken")


def in_held_write(pid):
    """Whether PID sleeps in a write that its terminal holds back (its
    wchan)."""
    try:
        with open("/proc/%d/wchan" % pid) as where:
            sleeps_in = where.read().strip()
    except OSError:
        return False
    return any(name in sleeps_in for name in WRITE_WAITS)


def open_input(pid):
    """PID's standard input opened anew, read-only and non-blocking, for
    FIONREAD; None where it cannot be."""
    try:
        return os.open("/proc/%d/fd/0" % pid, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return None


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

