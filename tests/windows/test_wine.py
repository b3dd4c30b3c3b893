"""The Windows programs under Wine: kestedit.exe in Wine's console inside tmux,
eqptool.exe as a command. Both read and write files through the Windows calls.

Wine's console gives a lone Escape to the program only with the next key, so
the leave prompts cannot be reached here; the save goes through eqptool.exe
import, and kestedit.exe's own writing through its rescue copy.
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import harness  # noqa: E402  (the tmux harness of the Unix end-to-end tests)


def parse_args():
    parser = argparse.ArgumentParser(description="Wine runs of the Windows programs")
    parser.add_argument("--wine", required=True)
    parser.add_argument("--kestedit", required=True)
    parser.add_argument("--eqptool", required=True)
    parser.add_argument("--make-demo", required=True)
    args = parser.parse_args()
    # The harness runs one program with arguments: a wrapper puts Wine before each.
    wrappers = Path(tempfile.mkdtemp(prefix="kestedit-wine-"))
    for name in ("kestedit", "eqptool", "make_demo"):
        wrapper = wrappers / name
        exe = Path(getattr(args, name)).resolve()
        wrapper.write_text(f'#!/bin/sh\nexec "{args.wine}" "{exe}" "$@"\n')
        wrapper.chmod(0o755)
        setattr(args, name, str(wrapper))
    return args


def run(args, *command, cwd, stdin=None):
    return subprocess.run([args.eqptool, *command], cwd=cwd, capture_output=True, input=stdin, timeout=60)


def test_copy_paste_then_ctrl_c_keeps_a_rescue_copy_named_at_the_next_start(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=3)
    before = demo.read_bytes()
    with harness.Session(args, ["demo"], cwd=tmp) as s:
        s.wait_for(lambda screen: screen.at(24, 26, 24) == "KESTRAN EQUIPMENT EDITOR" and screen.at(21, 16, 3) == "╔══",
                   what="the title in its window's double frame, in Unicode")
        s.send("Space")
        first = harness.record_name(demo, 1)
        s.wait_for(lambda screen: screen.at(3, 3, len(first)) == first, what="the list")
        s.send("Down", "Down", "c")
        s.wait_for(lambda screen: screen.find("Unit copied"), what="the copy popup")
        s.send("Up", "p")
        third = harness.record_name(demo, 3)
        s.wait_for(lambda screen: screen.at(5, 3, len(third)) == third and not screen.find("Unit pasted"),
                   what="unit 3's name pasted onto unit 2")
        # Wine turns SIGINT into the console's Ctrl+C event, which ends the program like the signal on Unix.
        s.kill(signal.SIGINT)
        s.expect(s.exit_status() == 130, "Ctrl+C ends with status 130")
        s.wait_for(lambda screen: screen.find("kestedit: ended by Ctrl+C; unsaved changes were written to DEMO.EQP.unsaved"),
                   what="the closing note")
    harness.expect_file_bytes(demo, before)
    expected = bytearray(before)
    expected[2 + 50 * 2:2 + 50 * 3] = harness.pasted_record(before, 3, 2)
    harness.expect_file_bytes(tmp / "DEMO.EQP.unsaved", expected)
    # The next start names the copy before the list.
    with harness.Session(args, ["demo"], cwd=tmp) as s:
        s.wait_for(lambda screen: screen.find("KESTRAN EQUIPMENT EDITOR"), what="the title")
        s.send("Space")
        s.wait_for(lambda screen: screen.find("Unsaved changes of an earlier run were kept in"),
                   what="the rescue's note")
        s.kill(signal.SIGINT)
        s.expect(s.exit_status() == 130, "Ctrl+C ends with status 130")


def test_a_console_of_30_lines_shows_a_band_and_one_of_19_the_size_note(args):
    tmp = harness.TempDir()
    harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=1)
    with harness.Session(args, ["demo"], cwd=tmp, height=30) as s:
        # Wine's console keeps the size it started with, so the band stays; its rows follow the title's focus.
        s.wait_for(lambda screen: screen.at(21, 26, 24) == "KESTRAN EQUIPMENT EDITOR"
                   and screen.row(29).startswith("rows 4–31 of 50") and screen.row(30).startswith("any key: continue"),
                   what="the band: row 24 of the screen on line 21, the position line and the key line")
        s.kill(signal.SIGINT)
        s.expect(s.exit_status() == 130, "Ctrl+C ends with status 130")
        s.wait_for(lambda screen: screen.find("kestedit: ended by Ctrl+C"), what="the closing note")
    assert not (tmp / "DEMO.EQP.unsaved").exists(), "nothing unsaved, no rescue copy"
    with harness.Session(args, ["demo"], cwd=tmp, height=19) as s:
        s.wait_for(lambda screen: screen.find("kestedit needs a terminal of at least 80 x 20")
                   and screen.find("this one is 80 x 19"), what="the size note with the console's own size")
        s.kill(signal.SIGINT)
        s.expect(s.exit_status() == 130, "Ctrl+C ends with status 130")


def test_eqptool_round_trip_and_an_edit_saved_in_place(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "UNITS.EQP", units=30, seed=5)
    before = demo.read_bytes()

    exported = run(args, "export", "UNITS.EQP", "-o", "units.csv", cwd=tmp)
    assert exported.returncode == 0, exported.stderr
    csv = (tmp / "units.csv").read_bytes()
    assert csv.startswith(b"index,name,Type,"), csv[:40]
    assert csv.count(b"\r\n") == 31 and b"\r\r" not in csv, "CRLF line ends, one per row"
    piped = run(args, "export", "UNITS.EQP", cwd=tmp)
    assert piped.returncode == 0 and piped.stdout == csv, "standard output carries the same bytes"

    unchanged = run(args, "import", "UNITS.EQP", "units.csv", cwd=tmp)
    assert unchanged.returncode == 0, unchanged.stderr
    harness.expect_file_bytes(demo, before)

    (tmp / "tweak.csv").write_bytes(b"index,name,SoftAttack,Cost\n3,Wine Test Unit,12,20\n")
    imported = run(args, "import", "UNITS.EQP", "tweak.csv", cwd=tmp)
    assert imported.returncode == 0, imported.stderr
    assert imported.stdout == b"1 unit changed in UNITS.EQP\n", imported.stdout
    expected = bytearray(before)
    unit3 = 2 + 50 * 3
    expected[unit3:unit3 + 20] = b"Wine Test Unit".ljust(20, b"\0")
    expected[unit3 + 21] = 12
    expected[unit3 + 41] = 20
    harness.expect_file_bytes(demo, expected)

    (tmp / "BEFORE.EQP").write_bytes(before)
    diff = run(args, "diff", "BEFORE.EQP", "UNITS.EQP", cwd=tmp)
    assert diff.returncode == 1 and b'name: "' in diff.stdout, diff.stdout
    missing = run(args, "export", "NONE.EQP", cwd=tmp)
    assert missing.returncode == 2 and missing.stderr.startswith(b"eqptool: NONE.EQP: "), missing.stderr


def test_refusals_print_before_the_console_is_taken(args):
    tmp = harness.TempDir()
    usage = subprocess.run([args.kestedit, "nothere"], cwd=tmp, capture_output=True, timeout=60)
    assert usage.returncode == 1 and usage.stdout.replace(b"\r\n", b"\n") == (
        b"\nUsage: kestedit <equipmentfile.eqp>\nExample: kestedit vedodozi.eqp\n\n"), usage.stdout
    # A name in other letter case opens the file under its own spelling.
    harness.make_demo(args, tmp / "Mixed.eqp", units=420, seed=1)
    (tmp / "Mixed.eqp").write_bytes((tmp / "Mixed.eqp").read_bytes()[:5000])
    cut = subprocess.run([args.kestedit, "MIXED.EQP"], cwd=tmp, capture_output=True, timeout=60)
    assert cut.returncode == 1 and cut.stderr.startswith(b"kestedit: Mixed.eqp: file is too short"), cut.stderr
    # Names are UTF-8 (the programs' manifest): one outside ASCII opens, in any letter case of its ASCII letters.
    legion = harness.make_demo(args, tmp / "Légion.EQP", units=420, seed=1)
    exported = subprocess.run([args.eqptool, "export", "Légion.EQP", "-o", "Légion.csv"], cwd=tmp,
                              capture_output=True, timeout=60)
    assert exported.returncode == 0 and (tmp / "Légion.csv").read_bytes().startswith(b"index,"), exported.stderr
    legion.write_bytes(legion.read_bytes()[:3000])
    typed = subprocess.run([args.kestedit, "légion"], cwd=tmp, capture_output=True, timeout=60)
    assert typed.returncode == 1 and typed.stderr.startswith("kestedit: Légion.EQP: file is too short".encode()), \
        typed.stderr
    # Without a console there is nothing to draw on: said at once, nothing changed.
    harness.make_demo(args, tmp / "GOOD.EQP", units=420, seed=1)
    piped = subprocess.run([args.kestedit, "good"], cwd=tmp, capture_output=True, stdin=subprocess.DEVNULL,
                           timeout=60)
    assert piped.returncode == 1 and b"kestedit: cannot use the console: " in piped.stderr, piped


def main(tests):
    args = parse_args()
    os.environ.setdefault("WINEDEBUG", "-all")
    harness.run_tests(tests, args)


if __name__ == "__main__":
    main([test_copy_paste_then_ctrl_c_keeps_a_rescue_copy_named_at_the_next_start,
          test_a_console_of_30_lines_shows_a_band_and_one_of_19_the_size_note,
          test_eqptool_round_trip_and_an_edit_saved_in_place,
          test_refusals_print_before_the_console_is_taken])
