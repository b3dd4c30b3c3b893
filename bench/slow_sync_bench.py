#!/usr/bin/python3
"""The key after a change on a disk whose every sync takes 20 ms, beside a cursor move, in a terminal.

Runs the editor under the ttyperf probe (an 80 x 50 pseudo-terminal) with build/bench/libkest_slow_sync.so
preloaded, which makes each fsync and fdatasync of the editor wait 20 ms first, as a slow disk does. On a
generated file the probe copies unit 1 and then, again and again, pastes it onto the next unit (a change, which
the journal takes), moves down (the key after the change) and moves down again (a cursor move after a cursor
move). Each answer counts as done after 2 ms of silence, so the next key comes while a sync the change began
may still be running: a key that waited for the disk would show it. The first change of a run also makes the
journal. Prints the median latency (key to first byte of its answer) of each kind of key, several rounds,
and the ratio of the key after a change to a cursor move. First checks that the preloaded library slows a
sync. Figures are printed, never judged; exits non-zero only when it cannot measure.

    bench/slow_sync_bench.py --kestedit build/kestedit --preload build/bench/libkest_slow_sync.so [--rounds 5]
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

from peer_bench import whole_run_options

CHANGES = 15  # pastes per round, each followed by two moves
SYNC_MS = 20


def check_preload(preload):
    """Fails unless a sync under the preloaded library takes at least SYNC_MS."""
    with tempfile.NamedTemporaryFile() as file:
        code = ("import os, sys, time; f = open(sys.argv[1], 'w'); t = time.perf_counter(); "
                "os.fsync(f.fileno()); print((time.perf_counter() - t) * 1000)")
        env = dict(os.environ, LD_PRELOAD=preload, KEST_SLOW_SYNC_MS=str(SYNC_MS))
        spent = float(subprocess.run([sys.executable, "-c", code, file.name], env=env, capture_output=True,
                                     text=True, check=True).stdout)
    if spent < SYNC_MS:
        sys.exit(f"slow_sync_bench: a sync under {preload} took {spent:.1f} ms, not {SYNC_MS} ms or more")
    return spent


def one_round(ttyperf, kestedit, preload):
    """Latencies (ms) of the key after the first change, after later changes, and of cursor moves."""
    keys = " ".join(["p", "down", "down"] * CHANGES)
    with tempfile.TemporaryDirectory() as folder:
        report = Path(folder) / "keys.json"
        # HOME in the run's folder: the journal and any copy stay out of the user's state folder.
        result = subprocess.run(
            [sys.executable, str(ttyperf), "--units", "420", "--pre", "space c down", "--keys", keys,
             "--quiet-ms", "2", "--esc-count", "0", "--idle", "0.1", "--quit", "esc right enter enter",
             "--env", f"LD_PRELOAD={preload}", "--env", f"KEST_SLOW_SYNC_MS={SYNC_MS}", "--env", f"HOME={folder}",
             "--json", str(report), "--", kestedit, "{}"],
            capture_output=True, text=True, timeout=300)
        if not report.exists():
            sys.exit(f"slow_sync_bench: ttyperf gave no figures:\n{result.stdout}\n{result.stderr}")
        per_key = json.loads(report.read_text())["per_key"]
    if len(per_key) != 3 * CHANGES or any(k["latency_ms"] is None for k in per_key):
        sys.exit(f"slow_sync_bench: not every key was answered: {per_key}")
    after_change = [per_key[i]["latency_ms"] for i in range(1, len(per_key), 3)]
    moves = [per_key[i]["latency_ms"] for i in range(2, len(per_key), 3)]
    return after_change[0], after_change[1:], moves


def main():
    args, ttyperf = whole_run_options(
        __doc__, [("--kestedit", "the editor"), ("--preload", "the slow-sync library (build/bench/libkest_slow_sync.so)")])
    kestedit, preload = args.kestedit, args.preload
    spent = check_preload(preload)

    first, later, moves = [], [], []
    for _ in range(args.rounds):
        round_first, round_later, round_moves = one_round(ttyperf, kestedit, preload)
        first.append(round_first)
        later += round_later
        moves += round_moves
    move = statistics.median(moves)
    print(f"A sync under the preloaded library: {spent:.1f} ms. {args.rounds} rounds of {CHANGES} changes, medians:")
    print()
    print("| key | latency | vs a cursor move |")
    print("|---|---|---|")
    for label, times in (("the key after the first change (the journal made)", first),
                         ("the key after a later change (a step appended)", later),
                         ("a cursor move after a cursor move", moves)):
        ours = statistics.median(times)
        print(f"| {label} | {ours:.2f} ms | {ours / move:.2f}× |")


if __name__ == "__main__":
    main()
