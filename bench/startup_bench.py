#!/usr/bin/python3
"""Start-up to the first full screen, the editor beside less, and the editor's stat calls before the first key.

For each size (420 and 32,766 units) runs the ttyperf probe on the editor, on a generated equipment file, and
on less, on a text file of as many lines (the same generator's unit names): the time from starting the
program to its first settled screen, several rounds interleaved, medians. Then counts, with strace, the stat
calls (every call of strace's stat, lstat, fstat and statfs classes) the editor makes before it reads its first key,
on tools/make_demo's files of both sizes. Figures are printed, never judged; exits non-zero only when it
cannot measure.

    bench/startup_bench.py --kestedit build/kestedit --make-demo build/tools/make_demo [--ttyperf PATH] [--rounds 5]
"""

import argparse
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

from peer_bench import find_ttyperf, measure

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
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestedit", required=True)
    parser.add_argument("--make-demo", required=True)
    parser.add_argument("--ttyperf")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    kestedit = str(Path(args.kestedit).resolve())
    make_demo = str(Path(args.make_demo).resolve())
    ttyperf = find_ttyperf(args.ttyperf)
    for program in ("less", "strace"):
        if not shutil.which(program):
            sys.exit(f"startup_bench: {program} is not installed")

    with tempfile.TemporaryDirectory() as folder:
        times = {}
        for units in SIZES:
            text = Path(folder) / f"names{units}.txt"
            text.write_text(subprocess.run([sys.executable, str(ttyperf.parent / "eqpgen.py"), "--list", "--units",
                                            str(units)], capture_output=True, text=True, check=True).stdout)
            runs = [("kestedit", ["--keys", "space", "--quit", "esc enter"], [kestedit, "{}"]),
                    ("less", ["--keys", "down", "--quit", "q"], ["less", str(text)])]
            for _ in range(args.rounds):  # interleaved, so a busy moment hits both alike
                for label, options, command in runs:
                    times.setdefault((label, units), []).append(startup_ms(ttyperf, units, options, command))
        stats = {units: stat_calls_before_first_key(ttyperf, kestedit, make_demo, units, folder) for units in SIZES}

    print(f"Start-up to the first full screen, {args.rounds} rounds, medians (less on as many lines of names):")
    print()
    print("| units | kestedit | less | kestedit / less | kestedit's stat calls before the first key |")
    print("|---|---|---|---|---|")
    for units in SIZES:
        ours, peer = statistics.median(times[("kestedit", units)]), statistics.median(times[("less", units)])
        print(f"| {units:,} | {ours:.1f} ms | {peer:.1f} ms | {ours / peer:.2f}× | {stats[units]} |")


if __name__ == "__main__":
    main()
