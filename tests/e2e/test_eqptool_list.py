"""eqptool list in a terminal 80 columns wide: the table stands cell by cell where it should,
every line within the width, none wrapped."""
import argparse
from pathlib import Path

import harness


def eqptool_args(args):
    """The session's program is eqptool, built beside the editor in its own folder."""
    return argparse.Namespace(**{**vars(args), "kestedit": str(Path(args.kestedit).parent / "eqptool" / "eqptool")})


def test_list_fits_eighty_columns(args):
    tmp = harness.TempDir()
    harness.make_demo(args, tmp / "UNITS.EQP", units=420, seed=1)
    # The widest default table: every unit, indexes of three digits; then a selection, sorted.
    with harness.Session(eqptool_args(args), ["list", "UNITS.EQP"], cwd=tmp, height=50) as s:
        s.expect(s.exit_status() == 0, "list ends with status 0")
        screen = s.screen()
        # The last 48 units, each on one row of its own above the last: a wrapped line would push them apart.
        for row, unit in zip(range(2, 50), range(373, 421)):
            s.expect(screen.at(row, 1, 4) == f"{unit:3} ", f"row {row} shows unit {unit}")
            s.expect(len(screen.row(row).rstrip()) <= 79, f"row {row} within 79 columns")
    with harness.Session(eqptool_args(args), ["list", "UNITS.EQP", "--where", "Movement>25", "--units", "1-100",
                                              "--sort", "-Movement,name"], cwd=tmp) as s:
        s.expect(s.exit_status() == 0, "list ends with status 0")
        screen = s.screen()
        # (row, column, text): the attacks' shared word over them, the labels over their columns,
        # numbers right-aligned, names left.
        for row, column, text in (
                (1, 26, "----- Attack ------"),
                (2, 1, " # Name             Type Soft Hard Air Naval Cost Movement"),
                (3, 1, "64 Dunm Bomber A"), (3, 23, "10"), (3, 57, "30"),
                (4, 1, "46 Vask Bomber II"), (4, 57, "29"),
                (5, 4, "Dunm Fighter Mk4"), (5, 24, "8"), (5, 48, "53"),
                (6, 1, " 8 Palo Fighter A")):
            s.expect(screen.at(row, column, len(text)) == text, f"{text!r} at row {row}, column {column}")


if __name__ == "__main__":
    harness.main([test_list_fits_eighty_columns])
