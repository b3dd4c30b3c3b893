#!/usr/bin/python3
"""Measures the real kestedit binary in an 80x50 pseudo-terminal.

Reads the terminal back with pyte (Debian python3-pyte) and prints a table:
idle CPU, bytes sent to the terminal per key against a lower bound, key
latency, start-up time and peak memory. Exits non-zero only when it could not
measure.

    bench/term_bench.py --kestedit build/kestedit --make-demo build/tools/make_demo
"""

import argparse
import fcntl
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

try:
    import pyte
except ImportError:  # pragma: no cover
    sys.exit("term_bench: needs pyte (Debian package python3-pyte)")

ROWS, COLUMNS = 50, 80
UP, DOWN, ENTER, ESCAPE = b"\x1b[A", b"\x1b[B", b"\r", b"\x1b"


class Terminal:
    """kestedit running in a pseudo-terminal, with the screen read back."""

    def __init__(self, argv, env):
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.bytes_read = 0
        pid, fd = os.forkpty()
        if pid == 0:  # child
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            os.execve(argv[0], argv, env)
        self.pid, self.fd = pid, fd

    def read_for(self, seconds):
        """Feeds everything that arrives within `seconds`; returns [(time, bytes)]."""
        chunks = []
        end = time.perf_counter() + seconds
        while True:
            left = end - time.perf_counter()
            if left <= 0:
                return chunks
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                return chunks
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return chunks
            if not data:
                return chunks
            now = time.perf_counter()
            self.bytes_read += len(data)
            self.stream.feed(data)
            chunks.append((now, data, self.snapshot()))

    def until_quiet(self, quiet=0.05, limit=2.0):
        """Reads until nothing arrives for `quiet` seconds."""
        chunks = []
        end = time.perf_counter() + limit
        while time.perf_counter() < end:
            got = self.read_for(quiet)
            if not got:
                break
            chunks += got
        return chunks

    def snapshot(self):
        return tuple(
            tuple((c.data, c.fg, c.bg, c.bold, c.reverse) for c in (self.screen.buffer[r][x] for x in range(COLUMNS)))
            for r in range(ROWS))

    def text(self, row):
        return "".join(self.screen.buffer[row - 1][x].data for x in range(COLUMNS))

    def send(self, key):
        sent = time.perf_counter()
        os.write(self.fd, key)
        return sent

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak_memory_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


def colour_code_length(colour):
    """Characters of the SGR parameter that selects `colour` ("31", "97", "38;5;208")."""
    if colour == "default" or not all(c in "0123456789abcdef" for c in colour):
        return 2  # one of the 16 named colours, or the default
    return len("38;5;255")


def lower_bound(before, after):
    """Fewest bytes that can turn `before` into `after`: for every run of
    changed cells a cursor move; wherever the colours change, one SGR sequence
    with just the parameters that differ; and the glyphs themselves in UTF-8.
    The terminal starts from its default colours, as curses leaves it."""
    total = 0
    current = ("default", "default", False, False)
    for r in range(ROWS):
        x = 0
        while x < COLUMNS:
            if before[r][x] == after[r][x]:
                x += 1
                continue
            total += len(f"\x1b[{r + 1};{x + 1}H")
            while x < COLUMNS and before[r][x] != after[r][x]:
                glyph, *attributes = after[r][x]
                attributes = tuple(attributes)
                if attributes != current:
                    parameters = []
                    if attributes[0] != current[0]:
                        parameters.append(colour_code_length(attributes[0]))
                    if attributes[1] != current[1]:
                        parameters.append(colour_code_length(attributes[1]))
                    if attributes[2] != current[2]:
                        parameters.append(1 if attributes[2] else 2)
                    if attributes[3] != current[3]:
                        parameters.append(1 if attributes[3] else 2)
                    total += len("\x1b[m") + sum(parameters) + len(parameters) - 1
                    current = attributes
                total += len(glyph.encode())
                x += 1
    return max(total, 1)


def measure_keys(term, keys, label):
    """Sends each key, waits for the update to end, and returns per-key bytes,
    lower bounds and latencies (to the chunk that completed the update)."""
    sent_bytes, bounds, latencies = [], [], []
    for key in keys:
        before = term.snapshot()
        start_bytes = term.bytes_read
        sent = term.send(key)
        chunks = term.until_quiet(quiet=0.06 if key == ESCAPE else 0.03)
        if not chunks:
            raise RuntimeError(f"{label}: no screen update after a key")
        final = chunks[-1][2]
        done = next(t for t, _, shot in chunks if shot == final)
        sent_bytes.append(term.bytes_read - start_bytes)
        bounds.append(lower_bound(before, final))
        latencies.append((done - sent) * 1000)
    return sent_bytes, bounds, latencies


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestedit", required=True)
    parser.add_argument("--make-demo", required=True)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="kest_bench_")
    demo = os.path.join(folder, "BENCH.EQP")
    subprocess.run([args.make_demo, demo, "420", "1"], check=True)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

    rows = []
    # Start-up: several runs, to the first complete title screen.
    startups = []
    for _ in range(5):
        start = time.perf_counter()
        term = Terminal([os.path.abspath(args.kestedit), demo], env)
        seen = None
        while time.perf_counter() - start < 5:
            for t, _, _ in term.read_for(0.2):
                if "KESTRAN EQUIPMENT EDITOR" in term.text(24) and term.text(30)[15:16] == "╚":
                    seen = t
                    break
            if seen:
                break
        term.close()
        if not seen:
            raise RuntimeError("the title screen never appeared")
        startups.append((seen - start) * 1000)

    term = Terminal([os.path.abspath(args.kestedit), demo], env)
    try:
        term.until_quiet(0.2, 5)
        term.send(b" ")  # leave the title screen
        term.until_quiet(0.2, 5)
        if "╔" not in term.text(1):
            raise RuntimeError("the unit list never appeared")

        cpu_before = term.cpu_seconds()
        time.sleep(args.idle_seconds)
        idle = (term.cpu_seconds() - cpu_before) / args.idle_seconds * 100
        term.until_quiet()

        list_bytes, list_bounds, list_latency = measure_keys(term, [DOWN] * 50, "list")
        escape_latency = measure_keys(term, [ESCAPE, ESCAPE] * 5, "escape")[2]

        term.send(ENTER)  # open the editor
        term.until_quiet(0.2)
        editor_bytes, editor_bounds, _ = measure_keys(term, [DOWN] * 20, "editor")
        # To Naval Attack (a plain number) and into its prompt.
        for key in [UP] * 20 + [DOWN] * 5:
            term.send(key)
            term.until_quiet(0.02)
        term.send(ENTER)
        term.until_quiet(0.2)
        prompt_bytes, prompt_bounds, _ = measure_keys(term, [UP] * 20, "prompt")
        peak = term.peak_memory_kib()
    finally:
        term.close()

    def per_key(sent, bounds):
        return f"{statistics.mean(sent):.0f} B/key, {sum(sent) / sum(bounds):.2f}x the lower bound"

    rows.append(("idle CPU over %.0f s" % args.idle_seconds, f"{idle:.1f}% of one core", "0.0%"))
    rows.append(("bytes, 50 Down in the list", per_key(list_bytes, list_bounds), "<= 2x"))
    rows.append(("bytes, 20 Down in the editor", per_key(editor_bytes, editor_bounds), "<= 2x"))
    rows.append(("bytes, 20 Up in a value prompt", per_key(prompt_bytes, prompt_bounds), "<= 2x"))
    rows.append(("latency, arrow key",
                 f"median {statistics.median(list_latency):.2f} ms, p95 {percentile(list_latency, .95):.2f} ms",
                 "< 0.5 ms median"))
    rows.append(("latency, lone Escape",
                 f"median {statistics.median(escape_latency):.1f} ms, p95 {percentile(escape_latency, .95):.1f} ms",
                 "< 30 ms median"))
    rows.append(("start to full title screen", f"median {statistics.median(startups):.1f} ms", "< 15 ms"))
    rows.append(("peak resident memory", f"{peak / 1024:.2f} MiB" if peak else "unknown", "< 4 MiB"))

    width = max(len(r[0]) for r in rows)
    value_width = max(len(r[1]) for r in rows)
    print(f"| {'measure'.ljust(width)} | {'result'.ljust(value_width)} | target |")
    print(f"|{'-' * (width + 2)}|{'-' * (value_width + 2)}|--------|")
    for name, value, target in rows:
        print(f"| {name.ljust(width)} | {value.ljust(value_width)} | {target} |")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (RuntimeError, OSError, subprocess.CalledProcessError) as error:
        sys.exit(f"term_bench: could not measure: {error}")
