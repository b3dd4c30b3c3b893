#!/usr/bin/python3
"""Saving one change, the editor beside nano, measured the same way in one run.

Runs the ttyperf probe (an 80 x 50 pseudo-terminal read back through a terminal
emulator) on the editor with a generated file of 32,766 units (and of 420), one
unit pasted onto the next, then the save answered Yes on leaving; and on nano
with a text file of 32,766 lines, one character typed, then Write Out answered
with Enter. The time is from the key that saves to the last byte of the screen's
answer (the quit prompt; nano's "Wrote N lines"); rounds interleaved, medians.
Then each run once more under strace: from the read of that key to the next
read of a key, the bytes written to files (not the terminal), the calls that
write them, the syncs, and the bytes read from files. Exits non-zero only when
it cannot measure.

    bench/save_bench.py --kestedit build/kestedit [--before OTHER/kestedit] [--ttyperf PATH] [--rounds 5]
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

LARGEST = 32766

# label, the program's command, ttyperf options, the units of its generated file; the measured key saves
def runs(editors, text):
    return [
        *((f"{name}, {units:,} units", [program, "{}"],
           ["--pre", "space c down p esc", "--keys", "enter", "--quit", "enter"], units)
          for name, program in editors for units in (LARGEST, 420)),
        (f"nano, {LARGEST:,} lines", ["nano", "--ignorercfiles", str(text)],
         ["--pre", "lit:x ^O", "--keys", "enter", "--quit", "^X"], 2),
    ]


def probe(ttyperf, command, options, units):
    """The probe's figures for one save; the run must have answered it and ended well."""
    figures = measure(ttyperf, command, ["--esc-count", "0", "--idle", "0", *options], units=units)
    if figures["keys_responded"] != 1 or figures["exit"] != 0:
        sys.exit(f"{command}: the save was not answered, or the program did not end well: {figures}")
    return figures


CALL = re.compile(r'^\d+\s+(\w+)\((\d+)<([^>]*)>(.*)\)\s+=\s+(-?\d+)')


def traced(ttyperf, command, options, units, log):
    """The save's file work, read from strace: what it wrote, in how many calls, its syncs, what it read."""
    strace = ["strace", "-f", "-y", "-qq", "-s", "4", "-o", str(log),
              "-e", "trace=read,pread64,readv,write,pwrite64,writev,pwritev,fsync,fdatasync"]
    probe(ttyperf, strace + command, options, units)
    saving = False
    figures = {"written": 0, "writes": 0, "syncs": 0, "read": 0}
    for line in log.read_text(errors="replace").splitlines():
        match = CALL.match(line)
        if match is None:
            continue
        call, _, path, rest, result = match.groups()
        terminal = path.startswith("/dev/pts") or path.startswith("/dev/tty") or path.startswith("pipe:")
        if terminal and call == "read":
            if saving:
                break  # the next key: the save and its answer are done
            saving = rest.startswith(', "\\r"')
            continue
        if not saving or terminal or int(result) < 0:
            continue
        if call in ("fsync", "fdatasync"):
            figures["syncs"] += 1
        elif "read" in call:
            figures["read"] += int(result)
        else:
            figures["written"] += int(result)
            figures["writes"] += 1
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kestedit", required=True)
    parser.add_argument("--ttyperf")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--before", help="another build of the editor, measured beside it (e.g. an earlier commit's)")
    args = parser.parse_args()
    ttyperf = find_ttyperf(args.ttyperf)
    editors = [("kestedit", str(Path(args.kestedit).resolve()))]
    if args.before:
        editors.append(("kestedit before", str(Path(args.before).resolve())))
    for program in ("nano", "strace"):
        if shutil.which(program) is None:
            sys.exit(f"{program} is needed: apt-get install {program}")
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        names = subprocess.run([sys.executable, str(ttyperf.parent / "eqpgen.py"), "--list", "--units",
                                str(LARGEST)], capture_output=True, text=True, check=True).stdout
        text = folder / "names.txt"
        times = {}
        for _ in range(args.rounds):
            for label, command, options, units in runs(editors, text):
                text.write_text(names)  # each save starts from the same text
                times.setdefault(label, []).append(probe(ttyperf, command, options, units)["key_done_ms_median"])
        nano = statistics.median(times[f"nano, {LARGEST:,} lines"])
        print("| program | save, key to the last byte of the answer | vs nano's | bytes written to files "
              "| write calls | syncs | bytes read from files |")
        print("|---|---|---|---|---|---|---|")
        for label, command, options, units in runs(editors, text):
            text.write_text(names)
            work = traced(ttyperf, command, options, units, folder / "strace.log")
            median = statistics.median(times[label])
            print(f"| {label} | {median:.2f} ms | {median / nano:.2f}× | {work['written']:,} B | {work['writes']} "
                  f"| {work['syncs']} | {work['read']:,} B |")


if __name__ == "__main__":
    main()
