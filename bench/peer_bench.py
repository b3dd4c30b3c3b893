#!/usr/bin/python3
"""The editor side by side with nano and less, measured the same way in one run.

Runs the ttyperf probe (an 80 x 50 pseudo-terminal read back through a terminal
emulator) on the editor's list, form and value prompt, and on nano and less
showing a text file with as many lines as the editor's file has units; three
rounds, medians. Prints one table: key latency, the whole answer (its last
byte), bytes per key, the changed-cell lower bound and their ratio; then the
user CPU each program spends per key (Down and Up through the list or the
text, the run without those keys taken off), and the editor's write calls per
key (with strace, when it is there). Exits non-zero only when it cannot measure.

    bench/peer_bench.py --kestedit build/kestedit [--ttyperf PATH] [--rounds 3]
"""

import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

UNITS = 427
KEYS = 40
CPU_KEYS = 2000  # Down and Up in turn for the user CPU per key: every key moves, in every program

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


def whole_run_options(doc, files):
    """The options of a benchmark that runs the programs whole: each of `files` (option, help), a path made
    absolute, then --ttyperf and --rounds; gives them with the probe found."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for option, help_text in files:
        parser.add_argument(option, required=True, help=help_text)
    parser.add_argument("--ttyperf")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    for option, _ in files:
        name = option[2:].replace("-", "_")
        setattr(args, name, str(Path(getattr(args, name)).resolve()))
    return args, find_ttyperf(args.ttyperf)


def measure(ttyperf, command, options, units=UNITS):
    """The probe's figures for `command` on a file of `units`, run with the probe's `options`."""
    result = subprocess.run([sys.executable, str(ttyperf), "--units", str(units), *options, "--", *command],
                            capture_output=True, text=True, timeout=300)
    for line in result.stdout.splitlines():
        if line.startswith("TTYPERF "):
            return json.loads(line[len("TTYPERF "):])
    sys.exit(f"peer_bench: ttyperf gave no figures for {' '.join(command)}:\n{result.stdout}\n{result.stderr}")


def cpu_runs(kestedit, text):
    """label, command, ttyperf options without the measured keys."""
    return [
        ("kestedit, list", [kestedit, "{}"], ["--pre", "space", "--quit", "esc enter"]),
        ("nano", ["nano", str(text)], ["--quit", "^X"]),
        ("less", ["less", str(text)], ["--quit", "q"]),
    ]


def user_cpu_per_key(ttyperf, command, options):
    """User CPU seconds per key: a run with CPU_KEYS keys less one with a single key, per key."""
    with tempfile.TemporaryDirectory() as folder:
        seconds = []
        for keys in (" ".join(["down", "up"] * (CPU_KEYS // 2)), "down"):
            report = Path(folder) / "cpu"
            wrapped = [sys.executable, __file__, "--user-cpu-of", str(report), "--", *command]
            measure(ttyperf, wrapped, [*options, "--keys", keys, "--quiet-ms", "5", "--idle", "0.1",
                                       "--esc-count", "0"])
            seconds.append(float(report.read_text()))
        return (seconds[0] - seconds[1]) / (CPU_KEYS - 1)


def run_reporting_user_cpu(report, command):
    """Runs `command` on this terminal and writes the user CPU seconds it used to `report`."""
    child = subprocess.run(command)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    Path(report).write_text(f"{usage.ru_utime:.6f}\n")
    sys.exit(child.returncode)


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
    if len(sys.argv) > 3 and sys.argv[1] == "--user-cpu-of" and sys.argv[3] == "--":
        run_reporting_user_cpu(sys.argv[2], sys.argv[4:])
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
        cpu = {}
        for _ in range(args.rounds):  # rounds interleave the programs, so a busy moment hits all alike
            for label, command, options in runs(kestedit, text):
                figures.setdefault(label, []).append(measure(ttyperf, command, options))
            for label, command, options in cpu_runs(kestedit, text):
                cpu.setdefault(label, []).append(user_cpu_per_key(ttyperf, command, options))

    def median(label, key):
        values = [f[key] for f in figures[label] if f.get(key) is not None]
        return statistics.median(values) if values else None

    peers = min(median("nano", "key_latency_ms_median"), median("less", "key_latency_ms_median"))
    print(f"Side by side, {args.rounds} rounds, medians ({UNITS} units; nano and less on {UNITS} lines):")
    print()
    nano_done, less_done = median("nano", "key_done_ms_median"), median("less", "key_done_ms_median")
    print("| program | key latency | vs the faster peer | whole answer | vs nano's | vs less's | bytes per key "
          "| lower bound | bytes / bound |")
    print("|---|---|---|---|---|---|---|---|---|")
    for label in figures:
        latency = median(label, "key_latency_ms_median")
        done = median(label, "key_done_ms_median")
        print(f"| {label} | {latency:.2f} ms | {latency / peers:.2f}× | {done:.2f} ms | {done / nano_done:.2f}× "
              f"| {done / less_done:.2f}× | {median(label, 'bytes_per_key_median'):.0f} B "
              f"| {median(label, 'bound_per_key_median'):.0f} B | {median(label, 'ratio_overall'):.2f}× |")
    print()
    less_cpu = statistics.median(cpu["less"])
    print(f"User CPU per key (Down and Up, {CPU_KEYS} keys): " + ", ".join(
        f"{label} {statistics.median(values) * 1e6:.1f} µs ({statistics.median(values) / less_cpu:.2f}× less)"
        for label, values in cpu.items()))
    writes = writes_per_key(ttyperf, kestedit)
    print()
    print(f"kestedit write calls per key in the list: {writes:.2f}" if writes is not None
          else "kestedit write calls per key: not counted (no strace)")


if __name__ == "__main__":
    main()
