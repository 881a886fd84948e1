#!/usr/bin/env python3
"""Runs a command with one of its standard streams a pipe whose open file is
non-blocking, as a parent may hand it over, and is slow on the other end.

  nonblocking_pipe.py stdin INPUT -- COMMAND...
      feeds the replies in INPUT one per line, each after a pause, so the
      command meets an empty pipe at every prompt; its output is inherited
  nonblocking_pipe.py stdout -- COMMAND...
      copies the command's output to this one's, reading slowly, so the
      command meets a full pipe again and again; its input is inherited

Ends with the command's exit status, or 128 + the signal that ended it.
"""
import fcntl
import os
import subprocess
import sys
import time


def non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


def main():
    mode = sys.argv[1]
    separator = sys.argv.index("--")
    command = sys.argv[separator + 1:]
    read_end, write_end = os.pipe()
    if mode == "stdin":
        with open(sys.argv[2], "rb") as replies_file:
            replies = replies_file.read().split()
        non_blocking(read_end)
        child = subprocess.Popen(command, stdin=read_end)
        os.close(read_end)
        try:
            for reply in replies:
                time.sleep(0.05)
                os.write(write_end, reply + b"\n")
        except BrokenPipeError:
            pass  # the command stopped reading: its output will show it
        os.close(write_end)
    elif mode == "stdout":
        non_blocking(write_end)
        child = subprocess.Popen(command, stdout=write_end)
        os.close(write_end)
        time.sleep(0.2)  # long enough for the pipe to fill
        while data := os.read(read_end, 16384):
            sys.stdout.buffer.write(data)
            time.sleep(0.0005)
        sys.stdout.buffer.flush()
    else:
        sys.exit("nonblocking_pipe: no mode " + mode)
    status = child.wait()
    sys.exit(128 - status if status < 0 else status)


main()
