"""The journal on a full disk (root only: a small tmpfs is mounted): while no place takes the journal
the key line says "no crash copy" and a window says why once; with room again the next change writes
the journal, the warning goes, and after kill -9 the next start offers it; after SIGTERM with no
room for a rescue copy the note names the journal.  A state folder with room
takes the journal when the file's folder is full, and nothing is said."""

import os
import signal

import harness

NO_COPY = "No crash copy holds the unsaved changes of"
WARNING = "no crash copy"
KEY_LINE = 51  # a terminal one line taller than the screen shows the key line below it


def full_disk(tmp):
    """A 100 KB tmpfs holding the demo file and empty state and temporary folders, filled to the last byte."""
    disk = tmp / "disk"
    if not harness.mounted_tmpfs(disk, "100k"):
        raise harness.Skip("a small tmpfs cannot be mounted here (needs root)")
    for folder in ("state", "tmp"):
        (disk / folder).mkdir()
    return disk


def environment(state, temporary):
    return {"XDG_STATE_HOME": str(state), "HOME": str(state), "TMPDIR": str(temporary)}


def paste_2_onto(s, path, unit):
    """From unit `unit` - 1 highlighted, moves down to `unit` and pastes unit 2 (copied before) onto it."""
    s.send("Down")
    s.wait_for(lambda _: s.highlighted(unit), what=f"unit {unit} highlighted")
    s.type("p")
    name = harness.record_name(path, 2)[:17]
    s.wait_for(lambda screen: screen.find("Unit pasted"), what="the paste popup")
    return s.wait_for(lambda screen: not screen.find("Unit pasted") and screen.at(1 + 2 * unit, 3, len(name)) == name,
                      what=f"unit 2 pasted onto unit {unit}")


def test_no_place_for_the_journal_is_said_until_one_takes_it(args):
    # Killed with SIGKILL; or with SIGTERM on a disk full again, where no rescue copy can be written and
    # the note names the journal, which holds the changes, instead of calling them lost.
    for end in (signal.SIGKILL, signal.SIGTERM):
        tmp = harness.TempDir()
        disk = full_disk(tmp)
        try:
            path = harness.make_demo(args, disk / "DEMO.EQP", units=420, seed=1)
            filler = harness.fill_disk(disk / "filler")
            env = environment(disk / "state", disk / "tmp")
            with harness.Session(args, ["DEMO.EQP"], cwd=disk, env=env, height=KEY_LINE) as s:
                s.to_list(path)
                s.paste_unit_2_onto_1(harness.record_name(path, 2))
                screen = s.wait_for(lambda screen: screen.find(NO_COPY), what="the window that says no journal holds it")
                s.expect(screen.find("The journal could not be written: No space left on device"), "the reason")
                s.expect(screen.find("A kill or a power cut would lose the changes not yet saved;"), "what it means")
                s.send("Space")
                s.wait_for(lambda screen: not screen.find(NO_COPY) and WARNING in screen.row(KEY_LINE)
                           and "* 1 changed" in screen.row(KEY_LINE), what="the window closed, the key line's warning")
                # Room again: the next change writes the journal, and the warning goes.
                filler.unlink()
                paste_2_onto(s, path, 2)
                paste_2_onto(s, path, 3)
                s.wait_for(lambda screen: WARNING not in screen.row(KEY_LINE) and "* 2 changed" in screen.row(KEY_LINE),
                           what="the warning gone once a journal is written")
                s.expect(not s.screen().find(NO_COPY), "the window came again")
                s.expect((disk / "DEMO.EQP.journal").exists(), "no journal beside the file")
                if end == signal.SIGTERM:
                    harness.fill_disk(disk / "filler")
                s.kill(end)
                s.expect(s.exit_status() == 128 + end, f"not ended by signal {end}")
                if end == signal.SIGTERM:
                    s.wait_for(lambda screen: screen.find("unsaved changes are in the journal")
                               and not screen.find("were lost"), what="the note naming the journal")
            with harness.Session(args, ["DEMO.EQP"], cwd=disk, env=env, height=KEY_LINE) as s:
                s.past_title()
                s.wait_for(lambda screen: screen.find(harness.JOURNALLED) and screen.find("2 units differ"),
                           what="the journal offered with both changes")
                s.type("k")
                s.wait_list(harness.record_name(path, 1))
                s.quit_without_saving()
        finally:
            harness.unmount(disk)


def test_a_state_folder_with_room_takes_the_journal(args):
    tmp = harness.TempDir()
    disk = full_disk(tmp)
    try:
        path = harness.make_demo(args, disk / "DEMO.EQP", units=420, seed=1)
        harness.fill_disk(disk / "filler")
        state = tmp / "state"
        state.mkdir()
        with harness.Session(args, ["DEMO.EQP"], cwd=disk, env=environment(state, disk / "tmp"),
                             height=KEY_LINE) as s:
            s.to_list(path)
            s.paste_unit_2_onto_1(harness.record_name(path, 2))
            s.wait_for(lambda screen: "* 1 changed" in screen.row(KEY_LINE), what="the change in the key line")
            s.wait_quiet(300)
            screen = s.screen()
            s.expect(not screen.find(NO_COPY) and WARNING not in screen.row(KEY_LINE), "a journal was written")
            journals = [name for _, _, names in os.walk(state) for name in names if ".journal" in name]
            s.expect(journals, "no journal in the state folder")
            s.kill(signal.SIGKILL)
            s.exit_status()
    finally:
        harness.unmount(disk)


if __name__ == "__main__":
    harness.main([test_no_place_for_the_journal_is_said_until_one_takes_it,
                  test_a_state_folder_with_room_takes_the_journal])
