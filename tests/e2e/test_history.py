"""Undo and redo in a real terminal: an edit, its mark in the list, undone and redone by
each key, and leaving without a "Save changes" once it is undone."""

import harness

MARK = "►"           # beside a changed unit's name, before it in position 1


def test_an_edit_undone_leaves_nothing_to_save(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=5)
    original = demo.read_bytes()
    soft = harness.record(original, 2)[21]
    raised = (soft + 1) % 256
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.to_list(demo)

        # Soft Attack of unit 2 up by one, kept; the editor closed, then unit 5 highlighted.
        s.send("Down", "Enter")
        s.wait_for(lambda screen: screen.find("Air capability:"), what="the editor on unit 2")
        s.send("Down", "Enter", "Up", "Enter", "Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:") and screen.at(5, 2) == MARK,
                   what="the editor closed and unit 2 marked as changed")
        s.send("Down", "Down", "Down")
        s.wait_for(lambda _: s.highlighted(5), what="unit 5 highlighted")

        # Undone with u: unit 2 highlighted again and no longer marked.
        s.type("u")
        s.wait_for(lambda screen: s.highlighted(2) and screen.at(5, 2) == " ",
                   what="the change undone, unit 2 highlighted and unmarked")
        # Redone with Ctrl+Y, undone with Ctrl+Z, redone with Ctrl+R, undone again in the editor.
        for key, marked in (("C-y", MARK), ("C-z", " "), ("C-r", MARK)):
            s.send(key)
            s.wait_for(lambda screen: screen.at(5, 2) == marked, what=f"{key}: unit 2 marked {marked!r}")
        s.send("Enter")
        s.wait_for(lambda screen: screen.find("Air capability:") and screen.at(21, 33, 3) == f"{raised:3}",
                   what="the editor on unit 2 with its raised Soft Attack")
        s.type("u")
        s.wait_for(lambda screen: screen.at(21, 33, 3) == f"{soft:3}", what="the Soft Attack undone in the editor")
        s.send("Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:"), what="the editor to close")

        # The changes window has nothing to show; leaving asks only "Really quit?".
        s.type("=")
        s.wait_for(lambda screen: screen.find("No unit differs from the file"), what="the empty changes window")
        s.send("Escape")
        s.wait_for(lambda screen: not screen.find("No unit differs"), what="the changes window to close")
        s.send("Escape")
        s.wait_for(lambda screen: screen.at(24, 35, 12) == "Really quit?", what="Really quit? without Save changes")
        s.send("Enter")
        s.expect(s.exit_status() == 0, "quitting did not end with status 0")
        s.expect_terminal_restored()

    harness.expect_file_bytes(demo, original)
    leftovers = sorted(p.name for p in tmp.path.iterdir() if p.name != "DEMO.EQP")
    s.expect(not leftovers, f"nothing else should be written beside the file: {leftovers}")


if __name__ == "__main__":
    harness.main([test_an_edit_undone_leaves_nothing_to_save])
