#!/usr/bin/python3
"""eqptool's whole runs: import beside export, and show, set and copy of one unit at two sizes.

On tools/make_demo's files of 420 and 32,766 units, runs each command several times, interleaved, and prints
the median wall time, and the peak resident memory of one more run under GNU time (a child of this script
would report the script's own memory, which it inherits at the fork): export and import of the whole file in
each format it reads (csv, json, jsonl; the import reads back the export, so it checks every row and changes
nothing), show of one unit, and dry runs of set and copy of one unit. Figures are printed, never judged;
exits non-zero only when it cannot measure.

    bench/eqptool_bench.py --eqptool build/eqptool/eqptool --make-demo build/tools/make_demo [--rounds 21]
"""

import argparse
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

FORMATS = ("csv", "json", "jsonl")


def run(command):
    """Wall time in milliseconds of one run; exits when it fails."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    elapsed = (time.perf_counter() - start) * 1000
    if done.returncode != 0:
        sys.exit(f"eqptool_bench: {' '.join(command)} exited {done.returncode}: {done.stderr.decode()}")
    return elapsed


def peak_mib(command):
    """Peak resident memory of one run in MiB, as GNU time reads it."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True)
    return int(done.stderr.decode().split()[-1]) / 1024


def measure(commands, rounds):
    """The median time of each command, the rounds interleaved, and its peak memory."""
    times = {name: [] for name in commands}
    for _ in range(rounds):
        for name, command in commands.items():
            times[name].append(run(command))
    return {name: (statistics.median(times[name]), peak_mib(command)) for name, command in commands.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--eqptool", required=True)
    parser.add_argument("--make-demo", required=True)
    parser.add_argument("--rounds", type=int, default=21)
    args = parser.parse_args()
    eqptool = str(Path(args.eqptool).resolve())
    folder = Path(tempfile.mkdtemp(prefix="eqptool_bench_"))
    try:
        files = {}
        for units in (420, 32766):
            files[units] = folder / f"UNITS{units}.EQP"
            subprocess.run([args.make_demo, str(files[units]), str(units)], check=True, stdout=subprocess.DEVNULL)
        big = str(files[32766])
        commands = {}
        for name in FORMATS:
            text = str(folder / f"units.{name}")
            subprocess.run([eqptool, "export", big, "--format", name, "-o", text], check=True)
            commands[f"export {name}"] = [eqptool, "export", big, "--format", name, "-o", str(folder / f"out.{name}")]
            commands[f"import {name}"] = [eqptool, "import", big, text]
        for units, path in files.items():
            commands[f"show of one unit, {units} units"] = [eqptool, "show", str(path), "5"]
        for units, path in files.items():
            commands[f"set of one unit -n, {units} units"] = [eqptool, "set", str(path), "5", "Cost+=1", "-n"]
            commands[f"copy onto one -n, {units} units"] = [eqptool, "copy", str(path), "5", "7", "-n"]
        figures = measure(commands, args.rounds)
        print(f"{args.rounds} rounds, median times; peak resident memory of one run")
        for name, (elapsed, peak) in figures.items():
            print(f"{name:32} {elapsed:8.2f} ms {peak:8.1f} MiB")
        for name in FORMATS:
            ratio = figures[f"import {name}"][0] / figures[f"export {name}"][0]
            print(f"import / export, {name:5}          {ratio:8.2f} x")
        show = figures["show of one unit, 32766 units"][0] / figures["show of one unit, 420 units"][0]
        print(f"show at 32,766 / at 420          {show:8.2f} x")
        for command in ("set of one unit -n", "copy onto one -n"):
            ratio = figures[f"{command}, 32766 units"][0] / figures[f"{command}, 420 units"][0]
            print(f"{command + ' at 32,766 / at 420':32} {ratio:8.2f} x")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
