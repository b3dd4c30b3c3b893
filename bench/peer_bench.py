#!/usr/bin/python3
"""The editor side by side with nano and less, measured the same way in one run.

Runs the ttyperf probe (an 80 x 50 pseudo-terminal read back through a terminal
emulator) on the editor's list, form and value prompt, and on nano and less
showing a text file with as many lines as the editor's file has units; three
rounds, medians. Prints one table: key latency, bytes per key, the changed-cell
lower bound and their ratio, and the editor's write calls per key (with strace,
when it is there). Exits non-zero only when it cannot measure.

    bench/peer_bench.py --kestedit build/kestedit [--ttyperf PATH] [--rounds 3]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

UNITS = 427
KEYS = 40

# label, the program's command, ttyperf options
def runs(kestedit, text):
    return [
        ("kestedit, list", [kestedit, "{}"], ["--pre", "space", "--keys", f"{KEYS}*down", "--quit", "esc enter"]),
        ("kestedit, form", [kestedit, "{}"],
         ["--pre", "space enter", "--keys", f"{KEYS // 2}*down", "--quit", "esc esc enter"]),
        ("kestedit, value prompt", [kestedit, "{}"],
         ["--pre", "space enter down enter", "--keys", f"{KEYS // 2}*up", "--quit", "esc esc esc enter"]),
        ("nano", ["nano", str(text)], ["--keys", f"{KEYS}*down", "--quit", "^X"]),
        ("less", ["less", str(text)], ["--keys", f"{KEYS}*down", "--quit", "q"]),
    ]


def find_ttyperf(given):
    candidates = [given] if given else []
    if os.environ.get("TTYPERF"):
        candidates.append(os.environ["TTYPERF"])
    root = Path(__file__).resolve().parent.parent
    candidates += [root.parent / "shared/probes/ttyperf", root.parent.parent / "shared/probes/ttyperf"]
    for candidate in candidates:
        if candidate and Path(candidate).is_file():
            return Path(candidate)
    sys.exit("peer_bench: the ttyperf probe was not found (give --ttyperf PATH or set TTYPERF)")


def measure(ttyperf, command, options):
    result = subprocess.run([sys.executable, str(ttyperf), "--units", str(UNITS), *options, "--", *command],
                            capture_output=True, text=True, timeout=300)
    for line in result.stdout.splitlines():
        if line.startswith("TTYPERF "):
            return json.loads(line[len("TTYPERF "):])
    sys.exit(f"peer_bench: ttyperf gave no figures for {' '.join(command)}:\n{result.stdout}\n{result.stderr}")


def writes_per_key(ttyperf, kestedit):
    """The editor's write calls per Down in the list, counted by strace (None without it)."""
    strace = shutil.which("strace")
    if not strace:
        return None
    with tempfile.TemporaryDirectory() as folder:
        log = Path(folder) / "writes"
        counts = []
        for keys in (0, KEYS):
            if log.exists():
                log.unlink()
            key_options = ["--keys", f"{keys}*down"] if keys else ["--keys", "space"]
            measure(ttyperf, [strace, "-f", "-e", "trace=write", "-e", "signal=none", "-o", str(log), kestedit, "{}"],
                    ["--pre", "space", *key_options, "--quit", "esc enter", "--idle", "0.1", "--esc-count", "0"])
            counts.append(sum(1 for line in log.read_text().splitlines() if "write(1," in line))
        return (counts[1] - counts[0]) / KEYS


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestedit", required=True)
    parser.add_argument("--ttyperf")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    kestedit = str(Path(args.kestedit).resolve())
    ttyperf = find_ttyperf(args.ttyperf)
    for program in ("nano", "less"):
        if not shutil.which(program):
            sys.exit(f"peer_bench: {program} is not installed")

    with tempfile.TemporaryDirectory() as folder:
        text = Path(folder) / "names.txt"
        listing = subprocess.run([sys.executable, str(ttyperf.parent / "eqpgen.py"), "--list", "--units", str(UNITS)],
                                 capture_output=True, text=True, check=True).stdout
        text.write_text(listing)
        figures = {}
        for _ in range(args.rounds):  # rounds interleave the programs, so a busy moment hits all alike
            for label, command, options in runs(kestedit, text):
                figures.setdefault(label, []).append(measure(ttyperf, command, options))

    def median(label, key):
        values = [f[key] for f in figures[label] if f.get(key) is not None]
        return statistics.median(values) if values else None

    peers = min(median("nano", "key_latency_ms_median"), median("less", "key_latency_ms_median"))
    print(f"Side by side, {args.rounds} rounds, medians ({UNITS} units; nano and less on {UNITS} lines):")
    print()
    print("| program | key latency | vs the faster peer | bytes per key | lower bound | bytes / bound |")
    print("|---|---|---|---|---|---|")
    for label in figures:
        latency = median(label, "key_latency_ms_median")
        print(f"| {label} | {latency:.2f} ms | {latency / peers:.2f}× | {median(label, 'bytes_per_key_median'):.0f} B "
              f"| {median(label, 'bound_per_key_median'):.0f} B | {median(label, 'ratio_overall'):.2f}× |")
    writes = writes_per_key(ttyperf, kestedit)
    print()
    print(f"kestedit write calls per key in the list: {writes:.2f}" if writes is not None
          else "kestedit write calls per key: not counted (no strace)")


if __name__ == "__main__":
    main()
