"""The program in several terminals and locales, in small and large windows, and every way it ends."""

import enum
import re
import signal
import time
import types
from dataclasses import dataclass

import harness

TITLE = "KESTRAN EQUIPMENT EDITOR"
HIGHLIGHT, NAME = (14, 4), (15, 4)  # console colours of the highlighted and the other names


class Bright(enum.Enum):
    COLOUR = "colour"  # a bright foreground is a colour of its own (8 to 15)
    BOLD = "bold"      # eight colours only: bright is bold on the normal colour


@dataclass(frozen=True)
class Terminal:
    term: str
    bright: Bright


# fmt: off
TERMINALS = (
    Terminal(term="xterm-256color", bright=Bright.COLOUR),
    Terminal(term="xterm",          bright=Bright.BOLD),
    Terminal(term="screen",         bright=Bright.BOLD),
    Terminal(term="linux",          bright=Bright.BOLD),
)
LOCALES = (("C.UTF-8", True), ("C", False))

# Cells of the title and the list drawn from the line-drawing set: the UTF-8
# glyph, and the line-drawing letter shown in its place elsewhere.
FRAME_CELLS = {
    "title": ((1, 1, "░", "a"), (21, 16, "╔", "l"), (21, 17, "═", "q"), (30, 65, "╝", "j")),
    "list":  ((1, 1, "╔", "l"), (2, 1, "║", "x"), (50, 80, "╝", "j")),
}
# fmt: on


def line_drawing_cells(styled):
    """The (row, column) cells shown from the line-drawing set: tmux marks them with SO ... SI."""
    cells, on = set(), False
    for number, raw in enumerate(styled.raw_rows, 1):
        column = 0
        for piece in re.split(r"(\x1b\[[0-9;:]*m|[\x0e\x0f])", raw):
            if piece in ("\x0e", "\x0f"):
                on = piece == "\x0e"
            elif not piece.startswith("\x1b"):
                for _ in piece:
                    column += 1
                    if on:
                        cells.add((number, column))
    return cells


def frame_drawn(s, screen, part, utf8, top=0, left=0):
    """Whether the part's frame cells show their UTF-8 glyphs, or else their line-drawing letters with
    nothing beyond ASCII anywhere."""
    if utf8:
        return all(screen.at(row + top, column + left) == glyph for row, column, glyph, _ in FRAME_CELLS[part])
    drawn = line_drawing_cells(s.styled())
    return (all(screen.at(row + top, column + left) == letter and (row + top, column + left) in drawn
                for row, column, _, letter in FRAME_CELLS[part])
            and not any(ord(c) > 126 for row in screen.rows for c in row))


def frame_kind(utf8):
    return "in UTF-8" if utf8 else "from the line-drawing set, nothing beyond ASCII"


def title_in_bright_yellow(s, bright):
    """The title bright yellow on red: colour 11, or bold yellow where a terminal has eight colours."""
    title = s.styled().cell(24, 26)
    return s.styled().console_colours(24, 26) == HIGHLIGHT and (
        title.fg == 3 and title.bold if bright is Bright.BOLD else title.fg == 11)


def title_shown(screen, top=0, left=0):
    return screen.at(24 + top, 26 + left, len(TITLE)) == TITLE


def highlighted(s, unit, top=0, left=0):
    return s.styled().console_colours(2 * unit + 1 + top, 3 + left) == HIGHLIGHT


def wait_highlight(s, unit, other, top=0, left=0):
    s.wait_for(lambda _: highlighted(s, unit, top, left) and
               s.styled().console_colours(2 * other + 1 + top, 3 + left) == NAME,
               what=f"unit {unit} highlighted, unit {other} not")


def open_list(s, first_name, top=0, left=0):
    s.send("Space")
    s.wait_for(lambda screen: screen.at(3 + top, 3 + left, len(first_name)) == first_name and
               highlighted(s, 1, top, left), what="the list with unit 1 highlighted")


def quit_from_list(s):
    s.send("Escape")
    s.wait_for(lambda screen: screen.find("Really quit?"), what='"Really quit?"')
    s.send("Enter")
    s.expect(s.exit_status() == 0, "quitting did not end with status 0")
    s.expect_terminal_restored()


def demo(args):
    tmp = harness.TempDir()
    path = harness.make_demo(args, tmp / "DEMO.EQP", units=60, seed=4)
    return tmp, path, harness.record_name(path, 1)[:17]


def test_terminals_and_locales(args, server):
    tmp, path, first = demo(args)
    for terminal in TERMINALS:
        for lang, utf8 in LOCALES:
            raw = tmp / f"output-{terminal.term}-{lang}"
            with server.session(args, ["DEMO.EQP"], cwd=tmp, term=terminal.term, lang=lang) as s:
                case = f"TERM={terminal.term} LANG={lang}"
                s.wait_for(lambda screen: title_shown(screen) and title_in_bright_yellow(s, terminal.bright)
                           and frame_drawn(s, screen, "title", utf8),
                           what=f"{case}: the title in bright yellow ({terminal.bright.value}) on red, "
                                f"its frame {frame_kind(utf8)}")

                s.record_output(raw)
                open_list(s, first)
                s.wait_for(lambda screen: frame_drawn(s, screen, "list", utf8),
                           what=f"{case}: the list's frame {frame_kind(utf8)}")
                s.send("Down")
                wait_highlight(s, 2, 1)
                quit_from_list(s)
            if not utf8:
                output = recorded(raw)
                if max(output) > 126:
                    raise harness.Failure(f"{case}: the list was drawn with bytes beyond ASCII (or not at all)")


def recorded(path, timeout=30):
    """What record_output wrote to `path`: tmux's recording process may still be writing it."""
    deadline = time.monotonic() + timeout
    while not path.exists() or not path.stat().st_size:
        if time.monotonic() > deadline:
            raise harness.Failure(f"nothing was recorded in {path.name} within {timeout} s")
        time.sleep(0.05)
    return path.read_bytes()


def test_small_then_enlarged(args, server):
    tmp, path, first = demo(args)
    with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.wait_for(title_shown, what="the title")
        open_list(s, first)
        s.wait_quiet()
        before = s.styled().visible()

        s.resize(70, 40)
        note = harness.size_note(70, 40)
        s.wait_for(lambda screen: [row.strip() for row in screen.rows if row.strip()] == note, what="the size note")
        # Were these acted on, the program would have ended (Escape is the note's own way out).
        s.send("Down", "Space", "Enter")
        s.wait_quiet(200)
        shown = [row.strip() for row in s.text() if row.strip()]
        s.expect(shown == note, "keys changed what a small terminal shows")

        s.resize(80, 50)
        s.wait_for(lambda _: s.styled().visible() == before, what="the list back exactly as it was")
        s.send("Down")
        wait_highlight(s, 2, 1)
        quit_from_list(s)


def test_large_terminal_centres_the_screen(args, server):
    tmp, path, first = demo(args)
    top, left = 5, 10  # (60 - 50) / 2 and (100 - 80) / 2
    with server.session(args, ["DEMO.EQP"], cwd=tmp, width=100, height=60) as s:
        s.wait_for(lambda screen: title_shown(screen, top, left) and frame_drawn(s, screen, "title", True, top, left)
                   and screen.at(top + 1, left + 1, 80) == "░" * 80,
                   what="the title centred, its frame and the shade filling the screen's first row")
        # The last row holds the key line; around the screen nothing shows.
        screen = s.screen()
        for number, row in enumerate(screen.rows[:-1], 1):
            inside = row[left:left + 80] if top < number <= top + 50 else ""
            s.expect(row[:left] + row[left + len(inside):] == " " * (100 - len(inside)),
                     f"row {number} shows something outside the 80 x 50 screen")

        open_list(s, first, top, left)
        s.wait_for(lambda screen: frame_drawn(s, screen, "list", True, top, left), what="the list's frame, centred")
        s.send("Down")
        wait_highlight(s, 2, 1, top, left)
        quit_from_list(s)


class Stage(enum.Enum):
    REFUSED = "refused"  # the file is refused before the terminal is taken
    TITLE = "title"
    LIST = "list"
    EDITED = "edited"    # in the list, unit 1 pasted over with unit 2
    PROMPT = "prompt"    # "Really quit?" open


class End(enum.Enum):
    NONE = "none"              # it ends by itself
    SIGNAL = "signal"          # kill(2) with `signal`
    CLOSE_PANE = "close pane"  # the terminal goes away


@dataclass(frozen=True)
class WayOut:
    case: str
    stage: Stage
    end: End
    status: object  # the exit status, or a tuple of those allowed
    note: str = ""  # the line the shell shows afterwards
    signal: int = 0


# fmt: off
WAYS_OUT = (
    WayOut(case="refused file",     stage=Stage.REFUSED, end=End.NONE,   status=1,
           note="kestedit: ZERO.EQP: the count word is 0, so the file holds no units"),
    WayOut(case="SIGTERM at title", stage=Stage.TITLE,   end=End.SIGNAL, status=143, signal=signal.SIGTERM,
           note="kestedit: ended by signal 15 (Terminated)"),
    WayOut(case="SIGTERM, edited",  stage=Stage.EDITED,  end=End.SIGNAL, status=143, signal=signal.SIGTERM,
           note="kestedit: ended by signal 15 (Terminated); unsaved changes were written to DEMO.EQP.unsaved"),
    WayOut(case="SIGINT at prompt", stage=Stage.PROMPT,  end=End.SIGNAL, status=130, signal=signal.SIGINT,
           note="kestedit: ended by signal 2 (Interrupt)"),
    WayOut(case="SIGHUP in list",   stage=Stage.LIST,    end=End.SIGNAL, status=129, signal=signal.SIGHUP,
           note="kestedit: ended by signal 1 (Hangup)"),
    # Which comes first, the hangup of the terminal or the signal, is up to the system.
    WayOut(case="pane closed",      stage=Stage.LIST,    end=End.CLOSE_PANE, status=(1, 129)),
    WayOut(case="pane closed, edited", stage=Stage.EDITED, end=End.CLOSE_PANE, status=(1, 129)),
)
# fmt: on

# Keeps the status of the program when the terminal goes away and takes the
# harness's wrapper with it: a trap (not an ignore) leaves the program SIGHUP as usual.
_SURVIVOR = 'trap : HUP; "$@"; status=$?; echo $status > "$0.tmp"; mv "$0.tmp" "$0"'


def reach(s, stage, first, path):
    s.wait_for(title_shown, what="the title")
    if stage is Stage.TITLE:
        return
    open_list(s, first)
    if stage is Stage.EDITED:
        second = harness.record_name(path, 2)[:17]
        s.send("Down")
        wait_highlight(s, 2, 1)
        s.type("c")
        s.wait_for(lambda screen: screen.find("Unit copied"), what="the copy popup")
        s.send("Up")
        wait_highlight(s, 1, 2)
        s.type("p")
        s.wait_for(lambda screen: screen.find("Unit pasted"), what="the paste popup")
        s.wait_for(lambda screen: screen.at(3, 3, len(second)) == second, what="unit 2 pasted onto unit 1")
    elif stage is Stage.PROMPT:
        s.send("Escape")
        s.wait_for(lambda screen: screen.find("Really quit?"), what='"Really quit?"')


def wait_for_file(path, timeout=30):
    deadline = time.monotonic() + timeout
    while not path.exists():
        if time.monotonic() > deadline:
            raise harness.Failure(f"{path.name} did not appear within {timeout} s")
        time.sleep(0.02)
    return int(path.read_text())


def test_every_way_out(args, server):
    tmp, path, first = demo(args)
    data = path.read_bytes()
    (tmp / "ZERO.EQP").write_bytes(b"\0\0" + data[2:])
    for way in WAYS_OUT:
        run_args, file_args = args, ["ZERO.EQP" if way.stage is Stage.REFUSED else "DEMO.EQP"]
        status_file = tmp / "status"
        status_file.unlink(missing_ok=True)
        if way.end is End.CLOSE_PANE:
            run_args = types.SimpleNamespace(kestedit="/bin/sh", make_demo=args.make_demo)
            file_args = ["-c", _SURVIVOR, str(status_file), args.kestedit] + file_args
        with server.session(run_args, file_args, cwd=tmp) as s:
            if way.stage is not Stage.REFUSED:
                reach(s, way.stage, first, path)
            if way.end is End.SIGNAL:
                s.kill(way.signal)
            if way.end is End.CLOSE_PANE:
                s.close_pane()
                status = wait_for_file(status_file)
            else:
                status = s.exit_status()
                s.expect(s.pane_flags() == (False, True),
                         f"{way.case}: (alternate screen, cursor visible) is {s.pane_flags()} after the end")
                # The note is all the normal screen shows, wrapped at the pane's width.
                s.wait_for(lambda screen: "".join(screen.rows).rstrip() == way.note, timeout=20,
                           what=f"{way.case}: the note alone on the normal screen")
        allowed = way.status if isinstance(way.status, tuple) else (way.status,)
        if status not in allowed:
            raise harness.Failure(f"{way.case}: exit status {status}, expected {way.status}")
        if path.read_bytes() != data:
            raise harness.Failure(f"{way.case}: the equipment file changed")
        if way.stage is Stage.EDITED:
            unsaved = tmp / "DEMO.EQP.unsaved"
            if not unsaved.exists() or len(unsaved.read_bytes()) != len(data):
                raise harness.Failure(f"{way.case}: no copy of the unsaved changes of the file's length")
            unsaved.unlink()


if __name__ == "__main__":
    with harness.SharedServer() as shared:
        harness.main(harness.sharing(shared, (test_terminals_and_locales, test_small_then_enlarged,
                                              test_large_terminal_centres_the_screen, test_every_way_out)))
