#!/usr/bin/python3
"""Start-up to the first full screen, the editor beside less, and the editor's stat calls before the first key.

For each size (420 and 32,766 units) runs the ttyperf probe on the editor, on a generated equipment file, and
on less, on a text file of as many lines (the same generator's unit names): the time from starting the
program to its first settled screen, several rounds interleaved, medians. The probe's time includes its
terminal emulator's reading of each screen, which grows with the cells drawn (the editor's title is 4,000
shaded cells, less's first screen a few hundred characters), so each round also times both programs in a
bare pseudo-terminal read by no emulator: from the start to the last byte of the first screen. Then counts, with strace, the stat
calls (every call of strace's stat, lstat, fstat and statfs classes) the editor makes before it reads its first key,
on tools/make_demo's files of both sizes. Figures are printed, never judged; exits non-zero only when it
cannot measure.

    bench/startup_bench.py --kestedit build/kestedit --make-demo build/tools/make_demo [--ttyperf PATH] [--rounds 5]
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

from peer_bench import measure, whole_run_options

SIZES = (420, 32766)
# A stat call of any kind as strace prints it, with or without the pid that -f puts first.
STAT_CALL = re.compile(r"^(\d+\s+)?(newfstatat|fstatat64|stat|lstat|fstat|stat64|lstat64|fstat64|statx|statfs|fstatfs)"
                       r"\(")
FIRST_KEY = re.compile(r"^(\d+\s+)?read\(0,")


def startup_ms(ttyperf, units, options, command):
    """The probe's time from start to the first settled screen, in milliseconds."""
    figures = measure(ttyperf, command, ["--esc-count", "0", "--idle", "0.1", *options], units)
    if figures.get("startup_ms") is None:
        sys.exit(f"startup_bench: ttyperf gave no start-up time for {' '.join(command)}: {figures}")
    return figures["startup_ms"]


def bare_startup_ms(command, cwd, quiet=0.1):
    """From starting `command` in a bare 80 x 50 pseudo-terminal to the last byte it writes before `quiet` s of silence."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
        os.execvp(command[0], command)
    try:
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 80, 0, 0))
        start = time.perf_counter()
        last = None
        while True:
            ready, _, _ = select.select([master], [], [], quiet if last is not None else 5)
            if not ready:
                break
            try:
                if not os.read(master, 1 << 16):
                    break
            except OSError:
                break
            last = time.perf_counter()
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(master)
    if last is None:
        sys.exit(f"startup_bench: {' '.join(command)} wrote nothing")
    return (last - start) * 1000


def stat_calls_before_first_key(ttyperf, kestedit, make_demo, units, folder):
    """The editor's stat calls from its start to its first read of a key, on make_demo's file of `units`."""
    work = Path(folder) / f"demo{units}"
    work.mkdir()
    demo = work / "DEMO.EQP"
    subprocess.run([make_demo, str(demo), str(units)], check=True, capture_output=True)
    log = work / "trace"
    subprocess.run([sys.executable, str(ttyperf), "--keys", "space", "--esc-count", "0", "--idle", "0.1",
                    "--quit", "esc enter", "--", "strace", "-f",
                    "-e", "trace=%stat,%lstat,%fstat,%statfs,%fstatfs,read", "-e", "signal=none",
                    "-o", str(log), kestedit, str(demo)],
                   capture_output=True, text=True, timeout=300, check=True, cwd=work)
    count = 0
    for line in log.read_text().splitlines():
        if FIRST_KEY.match(line):
            return count
        if STAT_CALL.match(line):
            count += 1
    sys.exit(f"startup_bench: the editor read no key under strace ({log})")


def main():
    args, ttyperf = whole_run_options(__doc__, [("--kestedit", "the editor"), ("--make-demo", "the demo generator")])
    kestedit, make_demo = args.kestedit, args.make_demo
    for program in ("less", "strace"):
        if not shutil.which(program):
            sys.exit(f"startup_bench: {program} is not installed")

    with tempfile.TemporaryDirectory() as folder:
        times = {}
        for units in SIZES:
            text = Path(folder) / f"names{units}.txt"
            text.write_text(subprocess.run([sys.executable, str(ttyperf.parent / "eqpgen.py"), "--list", "--units",
                                            str(units)], capture_output=True, text=True, check=True).stdout)
            demo = Path(folder) / f"bare{units}" / "DEMO.EQP"
            demo.parent.mkdir()
            subprocess.run([make_demo, str(demo), str(units)], check=True, capture_output=True)
            runs = [("kestedit", ["--keys", "space", "--quit", "esc enter"], [kestedit, "{}"]),
                    ("less", ["--keys", "down", "--quit", "q"], ["less", str(text)])]
            bare = [("kestedit", [kestedit, str(demo)]), ("less", ["less", str(text)])]
            for _ in range(args.rounds):  # interleaved, so a busy moment hits both alike
                for label, options, command in runs:
                    times.setdefault((label, units), []).append(startup_ms(ttyperf, units, options, command))
                for label, command in bare:
                    times.setdefault((label, units, "bare"), []).append(bare_startup_ms(command, demo.parent))
        stats = {units: stat_calls_before_first_key(ttyperf, kestedit, make_demo, units, folder) for units in SIZES}

    print(f"Start-up to the first full screen, {args.rounds} rounds, medians (less on as many lines of names):")
    print()
    print("| units | kestedit | less | kestedit / less | bare: kestedit | bare: less | bare: kestedit / less "
          "| kestedit's stat calls before the first key |")
    print("|---|---|---|---|---|---|---|---|")
    for units in SIZES:
        ours, peer = statistics.median(times[("kestedit", units)]), statistics.median(times[("less", units)])
        bare_ours = statistics.median(times[("kestedit", units, "bare")])
        bare_peer = statistics.median(times[("less", units, "bare")])
        print(f"| {units:,} | {ours:.1f} ms | {peer:.1f} ms | {ours / peer:.2f}× | {bare_ours:.2f} ms | "
              f"{bare_peer:.2f} ms | {bare_ours / bare_peer:.2f}× | {stats[units]} |")


if __name__ == "__main__":
    main()
