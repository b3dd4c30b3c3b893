#!/usr/bin/python3
"""Compares kestedit builds by memory and size: each runs in an 80x50
pseudo-terminal on a generated 420-unit file, moves through the list, opens a
unit and steps a value, and then its memory is read from /proc.

    bench/runtime_memory.py --make-demo build/tools/make_demo build/kestedit build-shared/kestedit

Peak resident memory counts every page the program touched, shared library
pages included; PSS shares each page among the processes that map it; private
dirty is what the program alone holds and nobody else can use. Figures are
printed, never asserted; the script fails only when it cannot measure.
"""

import argparse
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 50, 80
DOWN, UP, ENTER = b"\x1b[B", b"\x1b[A", b"\r"


def drain(fd, seconds):
    """Reads whatever the program sends within `seconds`."""
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def proc_kib(pid, name, field):
    with open(f"/proc/{pid}/{name}") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def measure(binary, demo):
    """Runs `binary` on `demo`, walks the screens, returns its memory figures in KiB."""
    pid, fd = os.forkpty()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.execve(binary, [binary, demo], dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8"))
    try:
        drain(fd, 0.5)
        for key in [ENTER] + [DOWN] * 30 + [ENTER, DOWN, ENTER] + [UP] * 10 + [ENTER]:
            os.write(fd, key)
            drain(fd, 0.02)
        drain(fd, 0.3)
        return {
            "peak resident": proc_kib(pid, "status", "VmHWM"),
            "PSS": proc_kib(pid, "smaps_rollup", "Pss"),
            "private dirty": proc_kib(pid, "smaps_rollup", "Private_Dirty"),
            "shared clean": proc_kib(pid, "smaps_rollup", "Shared_Clean"),
        }
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(fd)


def stripped_size(binary):
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "stripped")
        subprocess.run(["strip", "-o", copy, binary], check=True)
        return os.path.getsize(copy)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--make-demo", required=True, help="the make_demo binary")
    parser.add_argument("--runs", type=int, default=3, help="runs of each build; the median is shown")
    parser.add_argument("binaries", nargs="+", help="kestedit builds to compare")
    args = parser.parse_args()
    subprocess.run(["sync"], check=False)  # fresh binaries' pages would count as dirty until written back
    with tempfile.TemporaryDirectory() as folder:
        demo = os.path.join(folder, "DEMO.EQP")
        subprocess.run([args.make_demo, demo, "420", "1"], check=True)
        for binary in args.binaries:
            runs = [measure(os.path.abspath(binary), demo) for _ in range(args.runs)]
            if any(value is None for run in runs for value in run.values()):
                sys.exit(f"runtime_memory: could not read the memory of {binary}")
            figures = {key: sorted(run[key] for run in runs)[len(runs) // 2] for key in runs[0]}
            print(f"{binary}: {stripped_size(binary) / 1e6:.2f} MB stripped, "
                  + ", ".join(f"{key} {value / 1024:.2f} MiB" for key, value in figures.items()))


if __name__ == "__main__":
    main()
