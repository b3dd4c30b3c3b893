"""The program in terminals other than 80 x 50: a band that follows the work on 80 x 20 to 80 x 49, the key
line on spare rows, the size note and its way out, resizing with a prompt open, and terminals without colours."""

import re
from pathlib import Path

import harness

TITLE = "KESTRAN EQUIPMENT EDITOR"
HIGHLIGHT = (14, 4)
POSITION = re.compile(r"^rows (\d+)[–-](\d+) of 50$")
# At 80 columns the hints the help lists give way, whole and from the end, before the file's name and the status.
LIST_KEYS = "arrows move  Enter edit  c copy  Esc leave  F1 help"
EDITOR_KEYS = "arrows move  Enter edit  c copy  Esc close  F1 help"
EDITOR_KEYS_CHANGED = "arrows move  Esc close  F1 help"  # room for "DEMO.EQP * 1 changed  unit 420 of 420"
VALUE_KEYS = "Up/Down change  Enter keep  Esc undo  F1 help"
# Wider than 80 columns the key line has the terminal's whole width.
WIDE_LIST_KEYS = "arrows move  Enter edit  c copy  p paste  u undo  Esc leave  F1 help"
LIST_COLUMNS = (3, 20, 40, 60)


class Shown:
    """One look at the pane, read in the screen's own rows and columns wherever the terminal puts them."""

    def __init__(self, s):
        self.screen, self.styled = s.screen(), s.styled()
        self.height, self.width = s.height, s.width
        match = POSITION.match(self.screen.row(self.height - 1).strip())
        self.band = match is not None
        self.first, self.last = (int(match.group(1)), int(match.group(2))) if match else (1, 50)
        self.top = 0 if self.band else max(0, (self.height - 50) // 2)
        self.left = max(0, (self.width - 80) // 2)
        spare = self.band or self.height > 50
        self.key_line = self.screen.row(self.height).rstrip() if spare else ""

    def visible(self, row):
        return self.first <= row <= self.last

    def _line(self, row):
        return self.top + row - self.first + 1

    def at(self, row, column, length=1):
        return self.screen.at(self._line(row), self.left + column, length) if self.visible(row) else None

    def cell(self, row, column):
        return self.styled.cell(self._line(row), self.left + column)

    def colours(self, row, column):
        return self.styled.console_colours(self._line(row), self.left + column) if self.visible(row) else None

    def highlighted_unit_row(self, row):
        """The list position at `row` that shows the highlight, or None."""
        return next((c for c in LIST_COLUMNS if self.colours(row, c) == HIGHLIGHT), None)

    def __str__(self):
        return str(self.screen)


def wait_shown(s, predicate, what):
    """Waits until predicate(Shown) holds; returns that Shown."""
    found = []

    def check(_):
        shown = Shown(s)
        if predicate(shown):
            found.append(shown)
            return True
        return False

    s.wait_for(check, what=what)
    return found[0]


def keys_and_status(shown, keys, status):
    return shown.key_line.startswith(keys) and shown.key_line.endswith(status)


def demo(args, units=420):
    tmp = harness.TempDir()
    path = harness.make_demo(args, tmp / "DEMO.EQP", units=units, seed=3)
    return tmp, path, path.read_bytes()


def note_shown(s, width, height, escape=harness.NOTE_LEAVES):
    note = harness.size_note(width, height, escape)
    s.wait_for(lambda screen: [row.strip() for row in screen.rows if row.strip()] == note,
               what=f"the size note for {width} x {height}")


def test_everything_the_editor_does_at_80x24(args, server):
    tmp, path, data = demo(args)
    last_name = harness.record_name(path, 420)
    with server.session(args, ["DEMO.EQP"], cwd=tmp, width=80, height=24) as s:
        wait_shown(s, lambda v: v.at(24, 26, len(TITLE)) == TITLE and keys_and_status(v, "any key: continue", "DEMO.EQP"),
                   "the title in the band, with its key line")
        s.send("Space")
        wait_shown(s, lambda v: v.colours(3, 3) == HIGHLIGHT and keys_and_status(v, LIST_KEYS, "unit 1 of 420"),
                   "the list with unit 1 highlighted")

        s.send("Up")  # round to the last unit
        wait_shown(s, lambda v: v.highlighted_unit_row(13) is not None
                   and v.at(13, v.highlighted_unit_row(13), 17).rstrip() == last_name[:17].rstrip(),
                   "unit 420 highlighted in view")

        s.send("Enter")
        wait_shown(s, lambda v: v.visible(17) and v.visible(19) and v.screen.find(last_name) and
                   v.key_line.startswith(EDITOR_KEYS), "the editor on unit 420, its name in view")
        s.send("Down")
        wait_shown(s, lambda v: v.colours(21, 15) == (12, 1), "Soft Attack selected")
        s.send("Enter")
        wait_shown(s, lambda v: v.key_line.startswith(VALUE_KEYS) and v.visible(21), "the value prompt in view")
        s.send("Up", "Enter")
        wait_shown(s, lambda v: keys_and_status(v, EDITOR_KEYS_CHANGED, "* 1 changed  unit 420 of 420"),
                   "the value kept and the unsaved mark")

        s.send("Up", "Enter")
        # The hints the help lists give way to the file's name and the count of changed units; the help's own stays.
        wait_shown(s, lambda v: v.key_line.startswith("type letters") and "F1/^G help" in v.key_line and v.visible(19),
                   "name editing in view")
        s.send(*["BSpace"] * 20)
        s.type("Renamed 420")
        wait_shown(s, lambda v: v.screen.find("Renamed 420_"), "the new name being typed")
        s.send("Enter", "Escape")
        wait_shown(s, lambda v: v.key_line.startswith("arrows move") and "Esc leave  F1 help" in v.key_line,
                   "back in the list")

        s.type("c")
        wait_shown(s, lambda v: v.screen.find("Unit copied"), "the copy popup in view")
        s.send("Down")  # round to unit 1
        wait_shown(s, lambda v: v.colours(3, 3) == HIGHLIGHT, "unit 1")
        s.type("p")
        wait_shown(s, lambda v: v.screen.find("Unit pasted"), "the paste popup in view")
        wait_shown(s, lambda v: v.at(3, 3, 11) == "Renamed 420", "unit 420 pasted onto unit 1")

        s.send("Escape")
        wait_shown(s, lambda v: v.screen.find("Save changes") and v.key_line.startswith("y/n Yes/No"), "Save changes")
        s.send("Enter")
        wait_shown(s, lambda v: v.screen.find("Really quit?"), "Really quit?")
        s.send("Enter")
        s.expect(s.exit_status() == 0, "quitting did not end with status 0")
        s.expect_terminal_restored()

    saved = path.read_bytes()
    s.expect(harness.record_name(path, 420) == "Renamed 420", "the new name was not saved")
    s.expect(harness.record(saved, 1) == harness.pasted_record(saved, 420, 1), "unit 1 is not a paste of unit 420")
    changed = [i for i in range(20, 50) if harness.record(saved, 420)[i] != harness.record(data, 420)[i]]
    s.expect(len(changed) == 1, f"unit 420 should differ in one value byte, differs at {changed}")
    for unit in range(2, 420):
        if harness.record(saved, unit) != harness.record(data, unit):
            raise harness.Failure(f"unit {unit} changed")


def test_band_position_and_key_line_by_size(args, server):
    tmp, path, data = demo(args)
    with server.session(args, ["DEMO.EQP"], cwd=tmp, width=80, height=30) as s:
        # 28 rows: the title window (21 to 31 with its shadow) from the top, then the list's first unit.
        wait_shown(s, lambda v: v.band and (v.first, v.last) == (4, 31), "rows 4 to 31 around the title")
        s.send("Space")
        status = "DEMO.EQP  unit 1 of 420"  # the hints the help lists give way to the file's name
        wait_shown(s, lambda v: (v.first, v.last) == (3, 30) and v.colours(3, 3) == HIGHLIGHT
                   and v.screen.row(29).rstrip() == "rows 3–30 of 50"
                   and v.key_line == LIST_KEYS.ljust(80 - len(status)) + status,
                   "rows 3 to 30 with unit 1, the band's position line and the list's key line")
        s.send("Escape")
        s.wait_for(lambda screen: screen.find("Really quit?"), what="Really quit?")
        s.send("Enter")
        s.expect(s.exit_status() == 0, "quitting did not end with status 0")

    with server.session(args, ["DEMO.EQP"], cwd=tmp, width=100, height=60) as s:
        wait_shown(s, lambda v: v.at(24, 26, len(TITLE)) == TITLE and not v.band and v.top == 5 and v.left == 10
                   and v.key_line == "any key: continue" + " " * 75 + "DEMO.EQP",
                   "the title centred, its key line under the screen, as wide as the terminal")
        s.send("Space")
        wide = "DEMO.EQP  unit 1 of 420"
        wait_shown(s, lambda v: v.key_line == WIDE_LIST_KEYS.ljust(100 - len(wide)) + wide, "the list's key line")
        s.send("Escape")
        s.wait_for(lambda screen: screen.find("Really quit?"), what="Really quit?")
        s.send("Enter")
        s.expect(s.exit_status() == 0, "quitting did not end with status 0")
    if path.read_bytes() != data:
        raise harness.Failure("the file changed without a save")


def test_size_note_and_its_way_out(args, server):
    tmp, path, data = demo(args)
    with server.session(args, ["DEMO.EQP"], cwd=tmp, width=79, height=50) as s:
        note_shown(s, 79, 50)
        s.send("Down", "Space")  # not acted on
        s.send("Enter")  # tmux does not resize itself when asked, and the note then says so
        s.wait_for(lambda screen: screen.find("this terminal did not resize itself when asked:") and
                   screen.find("enlarge its window by hand or choose a smaller font"),
                   what="the note saying the terminal did not resize")
        s.send("Escape")  # nothing unsaved: leaves at once
        s.expect(s.exit_status() == 0, "Escape in the note did not end with status 0")
        s.expect_terminal_restored()
        s.expect("".join(s.text()).strip() == "", "leaving without changes printed something")

    with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.wait_for(lambda screen: screen.find(TITLE), what="the title")
        s.send("Space")
        s.type("cp")  # a paste, even of the unit onto itself, is a change
        s.wait_for(lambda screen: screen.find("Unit pasted"), what="the paste")
        s.resize(80, 19)
        note_shown(s, 80, 19, harness.NOTE_ASKS_TWICE)
        s.send("Escape")
        note_shown(s, 80, 19, harness.NOTE_PRESSED_ONCE)
        s.send("Down")  # any other key takes the first Escape back
        note_shown(s, 80, 19, harness.NOTE_ASKS_TWICE)
        s.send("Escape")
        note_shown(s, 80, 19, harness.NOTE_PRESSED_ONCE)
        s.send("Escape")
        s.expect(s.exit_status() == 1, "leaving with unsaved changes did not end with status 1")
        s.expect_terminal_restored()
        s.wait_for(lambda screen: "".join(screen.rows).strip() ==
                   "kestedit: left while the terminal was too small; unsaved changes were written to DEMO.EQP.unsaved",
                   timeout=20, what="the note about the copy")
    unsaved = tmp / "DEMO.EQP.unsaved"
    if not unsaved.exists() or len(unsaved.read_bytes()) != len(data):
        raise harness.Failure("no copy of the unsaved changes of the file's length")
    if path.read_bytes() != data:
        raise harness.Failure("the file itself changed")


def visible(styled):
    """What the eye sees of every cell: a blank's foreground is not seen, however the terminal was told it."""
    return [[(c.char, c.bg, c.reverse, c.underline, c.blink) + ((c.fg, c.bold, c.dim) if c.char.strip() else ())
             for c in row] for row in styled.cells]


def test_resizing_loses_nothing(args, server):
    tmp, path, data = demo(args)
    sizes = ((80, 24), (79, 50), (80, 19), (100, 60), (80, 30))
    with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.wait_for(lambda screen: screen.find(TITLE), what="the title")
        s.send("Space", "Down", "Enter", "Down", "Enter")  # unit 2, the Soft Attack prompt open
        s.wait_quiet()
        # The first hints: at 80 columns the later ones give way to the count of changed units.
        for stage, keys in (("the value prompt", "Up/Down change"), ("name editing", "type letters")):
            s.wait_quiet()
            before = visible(s.styled())
            for width, height in sizes:
                s.resize(width, height)
                if width < 80 or height < 20:
                    # The value was kept before the name was opened: then there are unsaved changes.
                    note_shown(s, width, height,
                               harness.NOTE_LEAVES if stage == "the value prompt" else harness.NOTE_ASKS_TWICE)
                else:
                    wait_shown(s, lambda v: v.key_line.startswith(keys) and v.visible(21 if stage == "the value prompt"
                                                                                        else 19),
                               f"{stage} in view at {width} x {height}")
            s.resize(80, 50)
            s.wait_for(lambda _: visible(s.styled()) == before, what=f"{stage}: the screen back exactly as it was")
            if stage == "the value prompt":
                s.send("Up", "Enter", "Up", "Enter")  # keep one step up, then edit the name
                s.wait_for(lambda screen: screen.find("_"), what="name editing")
                s.send(*["BSpace"] * 20)
                s.type("Resiz")
                s.wait_for(lambda screen: screen.find("Resiz_"), what="the name being typed")
        s.type("ed")
        s.send("Enter", "Escape")
        s.wait_quiet()
        s.save_and_quit()
    saved = path.read_bytes()
    s.expect(harness.record_name(path, 2) == "Resized", f"the name typed around the resizing was not saved")
    changed = [i for i in range(20, 50) if harness.record(saved, 2)[i] != harness.record(data, 2)[i]]
    s.expect(len(changed) == 1, f"unit 2 should differ in one value byte, differs at {changed}")


# fmt: off
COLOURLESS = (
    ("xterm-mono", {}),
    ("vt100", {}),
    ("xterm-256color", {"NO_COLOR": "1"}),
)
# fmt: on


def edited_name_in_reverse(s, screen):
    cursor = screen.find("_")
    return cursor is not None and s.styled().cell(cursor[0], cursor[1] - 1).reverse


def test_without_colours_every_highlight_shows(args, server):
    tmp, path, data = demo(args, units=60)
    for term, env in COLOURLESS:
        case = f"TERM={term} {env}"
        with server.session(args, ["DEMO.EQP"], cwd=tmp, term=term, env=env) as s:
            s.wait_for(lambda screen: screen.find(TITLE), what=f"the title ({case})")
            s.send("Space")
            s.wait_for(lambda _: s.styled().cell(3, 3).reverse and not s.styled().cell(5, 3).reverse,
                       what=f"{case}: unit 1 in reverse, unit 2 not")
            styled = s.styled()
            coloured = {(r, c) for r in range(1, 51) for c in range(1, 81)
                        if styled.cell(r, c).fg is not None or styled.cell(r, c).bg is not None}
            s.expect(not coloured, f"{case}: colours sent to a terminal without them: {sorted(coloured)[:5]}")

            s.send("Enter", "Down")
            s.wait_for(lambda _: s.styled().cell(21, 15).underline and not s.styled().cell(22, 15).underline,
                       what=f"{case}: the selected label underlined, the next not")
            s.send("Enter")
            s.wait_for(lambda _: not s.styled().cell(21, 15).underline and
                       any(s.styled().cell(21, c).underline for c in range(30, 37)),
                       what=f"{case}: in the prompt the value underlined and its label plain")
            s.send("Escape", "Up", "Enter")
            s.wait_for(lambda screen: edited_name_in_reverse(s, screen), what=f"{case}: name editing, the name in reverse")
            s.send("Escape", "Escape", "Escape")
            s.wait_for(lambda screen: screen.find("Really quit?"), what=f"{case}: Really quit?")
            s.wait_for(lambda _: s.styled().cell(27, 37).reverse and not s.styled().cell(27, 43).reverse,
                       what=f"{case}: Yes chosen and in reverse")
            s.send("Right")
            s.wait_for(lambda _: s.styled().cell(27, 43).reverse and not s.styled().cell(27, 37).reverse,
                       what=f"{case}: No chosen and in reverse")
            s.send("Left", "Enter")
            s.expect(s.exit_status() == 0, f"{case}: quitting did not end with status 0")
    if path.read_bytes() != data:
        raise harness.Failure("the file changed without a save")


if __name__ == "__main__":
    with harness.SharedServer() as shared:
        harness.main(harness.sharing(shared, (
            test_everything_the_editor_does_at_80x24, test_band_position_and_key_line_by_size,
            test_size_note_and_its_way_out, test_resizing_loses_nothing, test_without_colours_every_highlight_shows)))
