"""Runs the real kestedit inside a private tmux server and reads its screen back.

Standard library only. A test script looks like this:

    import harness

    def test_title(args):
        tmp = harness.TempDir()
        demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=1)
        with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
            s.wait_for(lambda screen: screen.at(24, 26, 24) == "KESTRAN EQUIPMENT EDITOR", what="the title")
            s.send("Space")
            s.kill(signal.SIGTERM)
            s.expect(s.exit_status() == 143, "ended by SIGTERM")
            s.expect_terminal_restored()

    if __name__ == "__main__":
        harness.main([test_title])

API
  parse_args()              the --kestedit and --make-demo paths CTest passes
  main(tests)               parses the arguments, runs each test(args), reports, exits 0 or 1, or
                            SKIPPED (77, CTest's skip status) when nothing failed but a test could not run here
  Skip(reason)              raised by a test that cannot run here, after whatever of it could
  TITLE, HIGHLIGHT          the title screen's text; the highlighted name's console colours
  TempDir()                 a fresh folder, removed at exit; `tmp / "name"` gives a path in it
  make_demo(args, path, units=420, seed=1)
                            writes a synthetic equipment file; returns its path
  record_name(path, unit)   a unit's name as the file holds it, NULs stripped
  record(data, unit)        the 50 bytes of a unit; RAW_BYTES are the offsets of bytes 31, 40 and 41
  pasted_record(data, source, target)
                            the target's record after the source is pasted onto it
  expect_file_bytes(path, expected)
                            fails with the first differing offsets
  mounted_tmpfs(folder, size) a small tmpfs made at `folder`, or False where none can be mounted (not root)
  unmount(folder)           unmounts it lazily, for a `finally`
  fill_disk(path)           writes `path` until its file system is full to the last byte; returns the path
  size_note(width, height, escape=NOTE_LEAVES)
                            the lines of the note a terminal too small for the screen shows, stripped
  Session(args, file_args, term="xterm-256color", lang="C.UTF-8", width=80, height=50, cwd=None, env=None)
      A context manager: the program runs in a pane of its own tmux server with
      the given TERM, locale and size. After it ends the pane stays open, showing
      what the shell would show, and its exit status is recorded.
    s.send(*keys)           tmux key names: "Down", "Enter", "Escape", "C-c", "F1", "IC" ...
    s.type(text)            literal text
    s.send_bytes(data)      raw ASCII bytes (escape sequences too) in one write
    s.paste(text)           text pasted as the terminal pastes it (bracketed when the program asks for it)
    s.record_output(path)   appends from now on everything the program writes to the terminal to `path`
    s.past_title(read_only=False)
                            waits for the title and presses Space (and Space on the read-only note)
    s.wait_list(first_name) waits for the list with unit 1, named `first_name`, highlighted
    s.to_list(path, read_only=False)
                            past_title, then wait_list with unit 1 of the file at `path`
    s.highlighted(unit)     unit 1-24 highlighted in the list of an 80 x 50 screen
    s.paste_unit_2_onto_1(second_name)
                            from unit 1 in the list: copies unit 2, pastes it onto unit 1, waits for it shown
    s.save_and_quit()       Escape, "Yes" on "Save changes" and "Really quit?", status 0
    s.quit_without_saving() Escape and "Yes" on "Really quit?" with nothing to save, status 0
    s.screen()              a Screen (see below) of what the pane shows now
    s.text()                the rows as a list of strings (row 1 first)
    s.styled()              a StyledScreen with each cell's colours
    s.wait_for(predicate, what=..., timeout=10)
                            waits until predicate(Screen) is true; returns the Screen, or fails with a dump
                            naming `what`. The predicate holds everything the test then checks of that
                            screen: a part drawn later may be missing from a screen taken sooner.
    s.wait_quiet(ms=300)    waits until the screen has not changed for `ms`
    s.exit_status(timeout=10)
                            waits for the program to end and for the pane to show all it wrote, and gives
                            its exit status (128 + n after signal n)
    s.pid()                 the program's process id
    s.kill(signal)          sends a signal to the program
    s.resize(width, height) resizes the window
    s.pane_flags()          (alternate screen on, cursor visible) as tmux sees them
    s.expect(condition, message)
                            fails with a dump of the screen when condition is false
    s.expect_terminal_restored()
                            the alternate screen was left and the cursor is visible
  Screen: screen.rows (list of str, padded to the width), screen.row(n), screen.at(row, column, length)
          (1-based), screen.find(text) -> (row, column) or None, str(screen) a numbered dump
  StyledScreen: styled.cell(row, column) -> StyledCell(char, fg, bg, bold, blink, reverse, underline, dim), where fg and
          bg are terminal colour numbers (None: the default); styled.console_colours(row, column)
          -> (foreground 0-15, background 0-7) as the program meant them; styled.sgr_of_row(n) the
          row's raw capture with escape sequences.
"""

import argparse
import atexit
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from dataclasses import dataclass
from pathlib import Path


class Failure(AssertionError):
    """A failed check; its text carries the screen dump."""


class Skip(Exception):
    """A test, or a part of one, that cannot run here (no privileges, no mount); the text says why."""


SKIPPED = 77  # the exit status CTest is told means "skipped" (SKIP_RETURN_CODE)


def parse_args(argv=None):
    parser = argparse.ArgumentParser(description="kestedit end-to-end test")
    parser.add_argument("--kestedit", required=True, help="the kestedit binary")
    parser.add_argument("--make-demo", required=True, help="the make_demo binary")
    args = parser.parse_args(argv)
    args.kestedit = str(Path(args.kestedit).resolve())
    args.make_demo = str(Path(args.make_demo).resolve())
    return args


def main(tests, argv=None):
    run_tests(tests, parse_args(argv))


def run_tests(tests, args):
    """Runs each test(args), reports it as ok, skip or FAIL with its traceback, and exits 1 when any
    failed, SKIPPED when none failed and some could not run here, else 0."""
    failed = skipped = 0
    for test in tests:
        start = time.monotonic()
        try:
            test(args)
        except Skip as reason:
            skipped += 1
            print(f"skip {test.__name__}: {reason}", flush=True)
        except Exception:  # a test's failure is reported, the others still run
            failed += 1
            print(f"FAIL {test.__name__}\n{traceback.format_exc()}", flush=True)
        else:
            print(f"ok   {test.__name__} ({time.monotonic() - start:.1f} s)", flush=True)
    sys.exit(1 if failed else SKIPPED if skipped else 0)


def sharing(server, tests):
    """Tests that take (args, server), each made one that main() runs with the shared server."""

    def bound(test):
        def run(args):
            test(args, server)

        run.__name__ = test.__name__
        return run

    return [bound(test) for test in tests]


class TempDir:
    """A fresh folder that is removed when the test script ends."""

    def __init__(self):
        self.path = Path(tempfile.mkdtemp(prefix="kestedit-e2e-"))
        atexit.register(shutil.rmtree, self.path, True)

    def __truediv__(self, name):
        return self.path / name

    def __fspath__(self):
        return str(self.path)

    def __str__(self):
        return str(self.path)


def make_demo(args, path, units=420, seed=1):
    subprocess.run([args.make_demo, str(path), str(units), str(seed)], check=True)
    return Path(path)


RAW_BYTES = (30, 39, 40)  # bytes 31, 40 and 41 of a record: never shown, copied or pasted


def record(data, unit):
    """The 50 bytes of unit `unit` in a file's `data`."""
    start = 2 + 50 * unit
    return data[start:start + 50]


def pasted_record(data, source, target):
    """The record of `target` after `source` is pasted onto it: the source's name and values, its own raw bytes."""
    pasted = bytearray(record(data, source))
    for byte in RAW_BYTES:
        pasted[byte] = record(data, target)[byte]
    return bytes(pasted)


def record_name(path, unit):
    data = Path(path).read_bytes()
    start = 2 + 50 * unit
    return data[start:start + 20].rstrip(b"\0").decode("cp437")


def expect_file_bytes(path, expected):
    """Fails with the first differing offsets unless the file holds exactly `expected`."""
    saved = Path(path).read_bytes()
    expected = bytes(expected)
    if saved != expected:
        differing = [i for i in range(max(len(saved), len(expected)))
                     if i >= len(saved) or i >= len(expected) or saved[i] != expected[i]]
        raise Failure(f"the saved file differs from what was expected at offsets {differing[:20]}")


TITLE = "KESTRAN EQUIPMENT EDITOR"
HIGHLIGHT = (14, 4)  # the highlighted unit's name: yellow on the list's red
NOTE_LEAVES = "Escape leaves kestedit"
ESCAPE_PAUSE = 0.1  # seconds: well past the program's Escape delay
NOTE_ASKS_TWICE = "Escape twice leaves, writing unsaved changes to a copy"
NOTE_PRESSED_ONCE = "Escape again leaves, writing unsaved changes to a copy"
KEPT = "Unsaved changes of an earlier run were kept in"  # the restore window's heading for a rescue copy
JOURNALLED = "Unsaved changes of an earlier run were journalled in"  # and for a journal


def size_note(width, height, escape=NOTE_LEAVES):
    """The non-empty lines of the size note, stripped, top to bottom."""
    return ["kestedit needs a terminal of at least 80 x 20", "(80 x 50 shows the whole screen)",
            f"this one is {width} x {height}", "enlarge the window or choose a smaller font;",
            "Enter asks the terminal to resize itself", escape]


def mounted_tmpfs(folder, size):
    """A small tmpfs made at `folder`, or False where it cannot be mounted (not root, no mount)."""
    Path(folder).mkdir()
    if os.geteuid() != 0 or shutil.which("mount") is None:
        return False
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(folder)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return done.returncode == 0


def unmount(folder):
    """Unmounts `folder`; a program that is still ending may keep it busy for a moment, and a lazy
    unmount never waits."""
    subprocess.run(["umount", "-l", str(folder)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def fill_disk(path):
    """Writes `path` until its file system takes not one byte more; returns its path."""
    filler = os.open(path, os.O_WRONLY | os.O_CREAT)
    for chunk in (b"\xff" * 4096, b"\xff"):
        try:
            while True:
                os.write(filler, chunk)
        except OSError:
            pass
    os.close(filler)
    return Path(path)


class Screen:
    """The pane's text, one string per row, each padded to the pane's width."""

    def __init__(self, rows, width):
        self.rows = [row.ljust(width) for row in rows]

    def row(self, number):
        return self.rows[number - 1] if 1 <= number <= len(self.rows) else ""

    def at(self, row, column, length=1):
        return self.row(row)[column - 1:column - 1 + length]

    def find(self, text):
        for number, row in enumerate(self.rows, 1):
            column = row.find(text)
            if column >= 0:
                return number, column + 1
        return None

    def __str__(self):
        return "\n".join(f"{number:2}|{row.rstrip()}" for number, row in enumerate(self.rows, 1))


@dataclass
class StyledCell:
    char: str
    fg: object = None  # terminal colour number, or None for the default
    bg: object = None
    bold: bool = False
    blink: bool = False
    reverse: bool = False
    underline: bool = False
    dim: bool = False


# SGR codes that switch attributes on or off (22 ends both bold and dim).
_SGR_FLAGS = {1: (("bold", True),), 22: (("bold", False), ("dim", False)), 2: (("dim", True),),
              5: (("blink", True),), 25: (("blink", False),), 7: (("reverse", True),), 27: (("reverse", False),),
              4: (("underline", True),), 24: (("underline", False),)}

# Terminal colours 0-7 in console order (the console puts blue before red).
_CONSOLE_OF_TERMINAL = [0, 4, 2, 6, 1, 5, 3, 7]


class StyledScreen:
    """The pane's cells with their colours, parsed from `capture-pane -e`."""

    _ESCAPE = re.compile(r"\x1b\[([0-9;:]*)m")

    def __init__(self, raw_rows, width):
        self.raw_rows = raw_rows
        self.cells = []
        style = StyledCell("")  # tmux carries the style from one row into the next
        for row in raw_rows:
            cells, style = self._parse(row, width, style)
            self.cells.append(cells)

    def visible(self):
        """What the cells show: a blank's foreground, bold, dim or blink show nothing, so they are left out."""
        def shown(cell):
            if cell.char.strip() or cell.reverse or cell.underline:
                return cell
            return StyledCell(" ", bg=cell.bg)
        return [[shown(cell) for cell in row] for row in self.cells]

    def sgr_of_row(self, number):
        return self.raw_rows[number - 1]

    def cell(self, row, column):
        return self.cells[row - 1][column - 1]

    def console_colours(self, row, column):
        """The console colours a cell shows: 8-colour terminals give bright foregrounds as bold."""
        cell = self.cell(row, column)
        fg = 7 if cell.fg is None else cell.fg
        bg = 0 if cell.bg is None else cell.bg
        if cell.reverse:
            fg, bg = bg, fg
        foreground = _CONSOLE_OF_TERMINAL[fg & 7] + (fg & 8)
        if cell.bold and foreground < 8:
            foreground += 8
        return foreground, _CONSOLE_OF_TERMINAL[bg & 7]

    @classmethod
    def _parse(cls, raw, width, style):
        cells = []
        position = 0
        for match in cls._ESCAPE.finditer(raw):
            cells.extend(cls._chars(raw[position:match.start()], style))
            style = cls._apply(style, match.group(1))
            position = match.end()
        cells.extend(cls._chars(raw[position:], style))
        while len(cells) < width:
            cells.append(StyledCell(" "))
        return cells, style

    @staticmethod
    def _chars(text, style):
        # SO and SI switch to and from the line-drawing set; they take no cell.
        return [StyledCell(c, style.fg, style.bg, style.bold, style.blink, style.reverse, style.underline, style.dim)
                for c in text if c not in "\x0e\x0f"]

    @staticmethod
    def _apply(style, parameters):
        s = StyledCell("", style.fg, style.bg, style.bold, style.blink, style.reverse, style.underline, style.dim)
        codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                s = StyledCell("")
            elif code in _SGR_FLAGS:
                for flag in _SGR_FLAGS[code]:
                    setattr(s, *flag)
            elif 30 <= code <= 37:
                s.fg = code - 30
            elif 40 <= code <= 47:
                s.bg = code - 40
            elif 90 <= code <= 97:
                s.fg = code - 90 + 8
            elif 100 <= code <= 107:
                s.bg = code - 100 + 8
            elif code == 39:
                s.fg = None
            elif code == 49:
                s.bg = None
            elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if code == 38:
                    s.fg = codes[i + 2]
                else:
                    s.bg = codes[i + 2]
                i += 2
            elif code in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                i += 4  # direct colour: not used by the program
            i += 1
        return s


# Runs the program, records its exit status, then keeps the pane open as a
# shell would stay after it: $1 status file, $2 pid file, then the command.
# The pane's title, set after the program's last byte, tells when tmux has
# shown everything the program wrote.
_WRAPPER = r"""
status_file=$1; pid_file=$2; shift 2
# E2E_TITLE: the window title the program finds, and once it has ended the wrapper waits for a
# line before its own title, so that the title the program left can be read.
[ -n "$E2E_TITLE" ] && printf '\033]2;%s\033\\' "$E2E_TITLE"
sh -c 'echo $$ > "$0.tmp" && mv "$0.tmp" "$0" && exec "$@"' "$pid_file" "$@"
status=$?
[ -n "$E2E_TITLE" ] && read _
printf '\033]2;ended %s\033\\' "$status"
echo $status > "$status_file.tmp" && mv "$status_file.tmp" "$status_file"
while :; do sleep 3600; done
"""

_CONFIG = """set -g status off
set -g escape-time 0
set -g history-limit 100
set -g remain-on-exit on
"""

class Session:
    """The program running in its own tmux server; see the module's docstring."""

    def __init__(self, args, file_args, term="xterm-256color", lang="C.UTF-8",
                 width=80, height=50, cwd=None, env=None):
        self.width, self.height = width, height
        self._work = Path(tempfile.mkdtemp(prefix="kestedit-tmux-"))
        self._socket = self._work / "tmux.socket"  # a private server, removed with the folder
        self._status_file = self._work / "status"
        self._pid_file = self._work / "pid"
        (self._work / "tmux.conf").write_text(_CONFIG)
        (self._work / "run.sh").write_text(_WRAPPER)
        self._environment = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        self._environment.update(LANG=lang, LC_ALL=lang)
        variables = {"TERM": term, "LANG": lang, "LC_ALL": lang}
        variables.update(env or {})
        command = ["env"] + [f"{k}={v}" for k, v in variables.items()]
        command += ["sh", str(self._work / "run.sh"), str(self._status_file), str(self._pid_file),
                    args.kestedit] + [str(a) for a in file_args]
        self._tmux("new-session", "-d", "-s", "kest", "-x", str(width), "-y", str(height),
                   "-c", str(cwd or self._work), " ".join(shlex.quote(part) for part in command))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        subprocess.run(self._tmux_command("kill-server"), env=self._environment,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self._work, True)

    def _tmux_command(self, *arguments):
        return ["tmux", "-S", str(self._socket), "-f", str(self._work / "tmux.conf"), *arguments]

    def _tmux(self, *arguments):
        result = subprocess.run(self._tmux_command(*arguments), env=self._environment,
                                capture_output=True, text=True, encoding="utf-8", errors="replace")
        if result.returncode != 0:
            raise Failure(f"tmux {' '.join(arguments)} failed: {result.stderr.strip()}")
        return result.stdout

    # Input
    def send(self, *keys):
        # Escape and a key's sequence in one burst is Alt with that key, as a
        # terminal sends it: a person's Escape comes on its own, so the keys
        # after one wait out the program's Escape delay.
        start = 0
        for at, key in enumerate(keys):
            if key == "Escape" and at + 1 < len(keys):
                self._tmux("send-keys", "-t", "kest", *keys[start:at + 1])
                start = at + 1
                time.sleep(ESCAPE_PAUSE)
        if start < len(keys):
            self._tmux("send-keys", "-t", "kest", *keys[start:])

    def type(self, text):
        self._tmux("send-keys", "-t", "kest", "-l", text)

    def send_bytes(self, data):
        self._tmux("send-keys", "-t", "kest", "-H", *(f"{byte:02x}" for byte in bytes(data)))

    def paste(self, text):
        self._tmux("set-buffer", "-b", "kest-paste", "--", text)
        self._tmux("paste-buffer", "-p", "-d", "-b", "kest-paste", "-t", "kest")

    def record_output(self, path):
        self._tmux("pipe-pane", "-o", "-t", "kest", f"cat >> {shlex.quote(str(path))}")

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "kest", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    # Output
    def _capture(self, *options):
        out = self._tmux("capture-pane", "-p", "-N", "-t", "kest", *options)
        rows = out.split("\n")
        if rows and rows[-1] == "":
            rows.pop()
        return rows[:self.height]

    def screen(self):
        return Screen(self._capture(), self.width)

    def text(self):
        return self.screen().rows

    def styled(self):
        return StyledScreen(self._capture("-e"), self.width)

    def mouse_modes(self):
        """The mouse modes the program has the pane in: (any reports, SGR form)."""
        reports, sgr = self._tmux("display-message", "-p", "-t", "kest",
                                  "#{mouse_any_flag} #{mouse_sgr_flag}").split()
        return reports == "1", sgr == "1"

    def pane_flags(self):
        alternate, cursor = self._tmux("display-message", "-p", "-t", "kest",
                                       "#{alternate_on} #{cursor_flag}").split()
        return alternate == "1", cursor == "1"

    def keypad_modes(self):
        """(cursor keys in application mode, keypad in application mode), as tmux sees the pane."""
        cursor_keys, keypad = self._tmux("display-message", "-p", "-t", "kest",
                                         "#{keypad_cursor_flag} #{keypad_flag}").split()
        return cursor_keys == "1", keypad == "1"

    def title(self):
        """The pane's window title, as the program (or the wrapper) last set it."""
        return self._tmux("display-message", "-p", "-t", "kest", "#{pane_title}").rstrip("\n")

    def wait_for_title(self, title, *, what, timeout=30):
        deadline = time.monotonic() + timeout
        while self.title() != title:
            if time.monotonic() > deadline:
                raise Failure(f"timed out after {timeout} s waiting for {what}: the title is {self.title()!r}")
            time.sleep(0.05)

    # Waiting and checking
    def wait_for(self, predicate, *, what, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise Failure(f"timed out after {timeout} s waiting for {what}\n{screen}")
            time.sleep(0.05)

    def wait_quiet(self, ms=300, timeout=10):
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            rows = self.styled().raw_rows
            if rows != last:
                last, since = rows, time.monotonic()
            elif time.monotonic() - since >= ms / 1000:
                return
            time.sleep(0.03)

    def expect(self, condition, message):
        if not condition:
            raise Failure(f"{message}\n{self.screen()}")

    def _wait_for_file(self, path, timeout, what):
        deadline = time.monotonic() + timeout
        while not path.exists():
            if time.monotonic() > deadline:
                raise Failure(f"{what} within {timeout} s\n{self.screen()}")
            time.sleep(0.02)
        return int(path.read_text())

    def pid(self, timeout=30):
        return self._wait_for_file(self._pid_file, timeout, "the program did not start")

    def kill(self, signal_number=signal.SIGTERM):
        os.kill(self.pid(), signal_number)

    def exit_status(self, timeout=30):
        status = self._wait_for_file(self._status_file, timeout, "the program did not end")
        # The wrapper's title comes after the program's last byte: once tmux shows it, it shows them all.
        deadline = time.monotonic() + timeout
        while self._tmux("display-message", "-p", "-t", "kest", "#{pane_title}").strip() != f"ended {status}":
            if time.monotonic() > deadline:
                raise Failure(f"the pane did not show the end of the program within {timeout} s\n{self.screen()}")
            time.sleep(0.02)
        return status

    def past_title(self, read_only=False):
        """Waits for the title and presses Space; past the note of a file that cannot be written too."""
        self.wait_for(lambda screen: screen.at(24, 26, len(TITLE)) == TITLE, what="the title")
        self.send("Space")
        if read_only:
            self.wait_for(lambda screen: screen.at(22, 11, 27) == "This file cannot be written",
                          what="the read-only note")
            self.send("Space")

    def highlighted(self, unit):
        """Unit `unit` (1 to 24) is highlighted in the list of an 80 x 50 screen."""
        return self.styled().console_colours(2 * unit + 1, 3) == HIGHLIGHT

    def wait_list(self, first_name):
        """Waits for the list showing `first_name` (cut to the list's column) highlighted on unit 1."""
        first = first_name[:17]
        self.wait_for(lambda screen: screen.at(3, 3, len(first)) == first and self.highlighted(1),
                      what="the list with unit 1 highlighted")

    def to_list(self, path, read_only=False):
        """Past the title (and the read-only note) to the list of the file at `path`."""
        self.past_title(read_only)
        self.wait_list(record_name(path, 1))

    def paste_unit_2_onto_1(self, second_name):
        """From the list on unit 1: copies unit 2 and pastes it onto unit 1, an unsaved change."""
        second = second_name[:17]
        self.send("Down")
        self.wait_for(lambda _: self.highlighted(2), what="unit 2 highlighted")
        self.type("c")
        self.wait_for(lambda screen: screen.find("Unit copied"), what="the copy popup")
        self.send("Up")  # also ends the popup's pause
        self.wait_for(lambda _: self.highlighted(1), what="unit 1 highlighted")
        self.type("p")
        self.wait_for(lambda screen: screen.find("Unit pasted"), what="the paste popup")
        self.wait_for(lambda screen: not screen.find("Unit pasted") and screen.at(3, 3, len(second)) == second,
                      what="unit 2 pasted onto unit 1")

    def restore_offered(self, heading, second_name, what):
        """Past the title to the window that offers a kept copy under `heading`; Restore, and waits for
        the list showing unit 1 as `second_name`, the paste the copy holds."""
        self.past_title()
        self.wait_for(lambda screen: screen.find(heading) and screen.find("Restore"),
                      what=f"{what}: the window offering it")
        self.type("r")
        self.wait_for(lambda screen: not screen.find(heading) and screen.at(3, 3, len(second_name)) == second_name,
                      what=f"{what}: unit 1 restored as pasted")

    def save_and_quit(self):
        """Escape from the list, "Yes" on "Save changes" and on "Really quit?"; expects status 0."""
        self.send("Escape")
        self.wait_for(lambda screen: screen.at(24, 35, 12) == "Save changes", what="the save prompt")
        self.send("Enter")
        self._answer_quit("the quit prompt")

    def quit_without_saving(self, what="the quit prompt"):
        """Escape from the list with nothing to save, so only "Really quit?" asks; "Yes"; expects status 0."""
        self.send("Escape")
        self._answer_quit(what)

    def _answer_quit(self, what):
        self.wait_for(lambda screen: screen.at(24, 35, 12) == "Really quit?", what=what)
        self.send("Enter")
        self.expect(self.exit_status() == 0, "quitting did not end the program with status 0")

    def expect_terminal_restored(self):
        self.exit_status()
        alternate, cursor = self.pane_flags()
        self.expect(not alternate, "the alternate screen is still on after the end")
        self.expect(cursor, "the cursor is still hidden after the end")
        self.expect(self.mouse_modes() == (False, False), "the mouse reports are still on after the end")


class SharedServer:
    """One tmux server for a table of cases run one after the other, so tmux starts once.

        with harness.SharedServer() as server:
            for term in ("xterm", "linux"):
                with server.session(args, ["DEMO.EQP"], term=term) as s:
                    ...
    """

    def __init__(self):
        self.work = Path(tempfile.mkdtemp(prefix="kestedit-tmux-"))
        self.socket = self.work / "tmux.socket"
        # The server outlives each case's session; close() ends it.
        (self.work / "tmux.conf").write_text(_CONFIG + "set -s exit-empty off\n")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def command(self, *arguments):
        return ["tmux", "-S", str(self.socket), "-f", str(self.work / "tmux.conf"), *arguments]

    def session(self, args, file_args, **options):
        """A Session (same arguments) whose tmux session lives in this server."""
        return SharedSession(self, args, file_args, **options)

    def close(self):
        subprocess.run(self.command("kill-server"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work, True)


class SharedSession(Session):
    """A Session inside a SharedServer: closing it ends its tmux session only.

    s.close_pane()          kills the pane, as closing a terminal window does: the program is hung up
    """

    def __init__(self, server, args, file_args, **options):
        self._server = server
        super().__init__(args, file_args, **options)

    def _tmux_command(self, *arguments):
        return self._server.command(*arguments)

    def close(self):
        # The pane may be gone already (close_pane); then there is nothing to end.
        subprocess.run(self._tmux_command("kill-session", "-t", "kest"), env=self._environment,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self._work, True)

    def close_pane(self):
        self._tmux("kill-pane", "-t", "kest")
