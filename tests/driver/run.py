"""run: the game on the caller's own standard streams.

  harness.py run [OPTION...] -- COMMAND...
    Runs COMMAND on the driver's own standard streams, each as the caller
    gave it (one that is closed stays closed), and ends with COMMAND's
    status as a shell gives it: N, or 128 and the number of the signal that
    ended it; or DRIVER_FAILED, 125, when the driver itself fails, such as
    when COMMAND still runs after its patience. Its options: harness.py run
    --help.
"""

import os
import signal

from .common import child_setup, environment, shell_status

# The driver's own failure, which no game's status is.
DRIVER_FAILED = 125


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
    if options.reader_gone:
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

