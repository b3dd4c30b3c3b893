"""Two editors on one file, each in a terminal of its own: the first makes a change; the second, started
after it, says who has the file open and offers Read-only, Open anyway and Quit. Read-only refuses a
change and writes nothing; Quit ends with status 0 and the terminal restored; Open anyway keeps a
warning in the key line."""

import signal

import harness

WINDOW = "Another kestedit has this file open:"
KEY_LINE = 51  # a terminal one line taller than the screen shows the key line below it


def first_editor_with_a_change(args, tmp, path):
    """The first editor, on the list with unit 2 pasted onto unit 1 (journalled before the next key)."""
    first = harness.Session(args, ["DEMO.EQP"], cwd=tmp)
    first.to_list(path)
    first.paste_unit_2_onto_1(harness.record_name(path, 2))
    first.wait_quiet(200)
    return first


def second_editor(args, tmp):
    """The second editor, past the title to the window about the first."""
    second = harness.Session(args, ["DEMO.EQP"], cwd=tmp, height=KEY_LINE)
    second.past_title()
    # The whole window, its answers and the key line's included: a frame may reach tmux in pieces.
    return second, second.wait_for(
        lambda screen: screen.find(WINDOW) and screen.find("Open anyway") and "r/o/q" in screen.row(KEY_LINE),
        what="the window about the other editor")


def journals(folder):
    return sorted(p.name for p in folder.path.iterdir() if ".journal" in p.name)


def test_the_second_editor_is_told_and_read_only_changes_nothing(args):
    tmp = harness.TempDir()
    path = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=1)
    before = path.read_bytes()
    first = first_editor_with_a_change(args, tmp, path)
    journals_before = journals(tmp)
    try:
        second, screen = second_editor(args, tmp)
        with second:
            s = second
            s.expect(screen.find(f"Process {first.pid()}, since "), "the first editor's process")
            s.expect(screen.find("Its unsaved changes: 1 unit."), "its unsaved changes")
            s.expect(screen.find("Read-only") and screen.find("Open anyway") and screen.find("Quit"), "the answers")
            s.expect("r/o/q read-only/open anyway/quit" in screen.row(KEY_LINE), "the key line names the answers")
            s.type("r")
            s.wait_list(harness.record_name(path, 1))
            s.wait_for(lambda screen: "read-only" in screen.row(KEY_LINE), what="read-only in the key line")
            # Copying works; pasting, undoing and changing a name or a value are refused.
            s.type("c")
            s.wait_for(lambda screen: screen.find("Unit copied"), what="the copy popup")
            for keys in (["p"], ["u"], ["Enter", "Enter"], ["Down", "Enter"]):
                s.send(*keys)
                s.wait_for(lambda screen: screen.find("Opened read-only"), what=f"{keys} refused")
                s.wait_for(lambda screen: not screen.find("Opened read-only"), what="the note gone")
            s.send("Escape")  # the editor closes
            s.wait_for(lambda screen: screen.at(1 + 2 * 1, 3, 1) != " " and not screen.find("Soft Attack"),
                       what="back in the list")
            s.expect("changed" not in s.screen().row(KEY_LINE), "a change was made")
            s.expect(journals(tmp) == journals_before, "the read-only editor wrote a journal")
            s.quit_without_saving(what="the quit prompt, no save asked")
        harness.expect_file_bytes(path, before)
    finally:
        first.kill(signal.SIGKILL)
        first.close()


def test_quit_ends_cleanly_and_open_anyway_warns(args):
    tmp = harness.TempDir()
    path = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=1)
    first = first_editor_with_a_change(args, tmp, path)
    try:
        second, _ = second_editor(args, tmp)
        with second:
            second.send("Escape")  # Quit
            second.expect(second.exit_status() == 0, "Quit did not end with status 0")
            second.expect_terminal_restored()
        third, _ = second_editor(args, tmp)
        with third:
            third.type("o")
            third.wait_list(harness.record_name(path, 1))
            third.wait_for(lambda screen: "another editor" in screen.row(KEY_LINE), what="the warning in the key line")
            third.quit_without_saving()
    finally:
        first.kill(signal.SIGKILL)
        first.close()


if __name__ == "__main__":
    harness.main([test_the_second_editor_is_told_and_read_only_changes_nothing,
                  test_quit_ends_cleanly_and_open_anyway_warns])
