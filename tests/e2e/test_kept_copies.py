"""Kept copies in a real terminal. Found through any name of the file: a run opened through a symlink
or a hard link is killed with SIGKILL, and the next start through the other name offers its journal,
which restores the step the screen had shown. Merged, never reverting: a rescue copy (SIGTERM) or a
journal (SIGKILL) restored after another program changed the file in place keeps that change."""

import os
import signal

import harness



def test_a_journal_is_found_through_another_name_of_the_file(args):
    # (case, how the other name is made, where the journal goes)
    cases = (
        ("a symlink", os.symlink, lambda tmp, demo: tmp / "real" / "DEMO.EQP.journal"),
        ("a hard link", os.link,
         lambda tmp, demo: tmp / "state" / "kestedit" / f"inode-{demo.stat().st_dev}-{demo.stat().st_ino}.journal"),
    )
    for case, make_name, journal_of in cases:
        tmp = harness.TempDir()
        os.chmod(tmp.path, 0o700)
        os.mkdir(tmp / "real", 0o700)
        os.mkdir(tmp / "state", 0o700)
        demo = harness.make_demo(args, tmp / "real" / "DEMO.EQP", units=420, seed=5)
        original = demo.read_bytes()
        make_name(demo, tmp / "OTHER.EQP")
        journal = journal_of(tmp, demo)
        second = harness.record_name(demo, 2)
        env = {"XDG_STATE_HOME": str(tmp / "state")}
        with harness.Session(args, ["OTHER.EQP"], cwd=tmp, env=env) as s:
            s.to_list(demo)
            s.paste_unit_2_onto_1(second)
            s.wait_for(lambda _: journal.exists() and journal.stat().st_size > 200, what=f"{case}: the journal")
            s.kill(signal.SIGKILL)
            s.exit_status()
        harness.expect_file_bytes(demo, original)
        with harness.Session(args, ["real/DEMO.EQP"], cwd=tmp, env=env) as s:
            s.restore_offered(harness.JOURNALLED, second, f"{case}: the journal, through the file's own name")
            s.save_and_quit()
        harness.expect_file_bytes(demo, original[:52] + harness.pasted_record(original, 2, 1) + original[102:])
        if journal.exists():
            raise harness.Failure(f"{case}: the journal is left after the restore was saved")


def test_a_restore_keeps_what_another_program_changed_since(args):
    kinds = (("rescue copy", signal.SIGTERM, harness.KEPT), ("journal", signal.SIGKILL, harness.JOURNALLED))
    for kind, end, heading in kinds:
        tmp = harness.TempDir()
        os.chmod(tmp.path, 0o700)
        demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=6)
        original = demo.read_bytes()
        second = harness.record_name(demo, 2)
        with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
            s.to_list(demo)
            s.paste_unit_2_onto_1(second)
            journal = tmp / "DEMO.EQP.journal"
            s.wait_for(lambda _: journal.exists() and journal.stat().st_size > 200, what=f"{kind}: the journal")
            s.kill(end)
            s.exit_status()
        # Another program changes unit 5 in place, a unit the copy leaves alone.
        cost = 2 + 50 * 5 + 41
        theirs = bytearray(original)
        theirs[cost] = (theirs[cost] + 1) % 100
        with open(demo, "r+b") as out:
            out.seek(cost)
            out.write(bytes([theirs[cost]]))
        with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
            s.restore_offered(heading, second, kind)
            s.save_and_quit()
        harness.expect_file_bytes(demo, bytes(theirs[:52]) + harness.pasted_record(original, 2, 1) +
                                  bytes(theirs[102:]))


if __name__ == "__main__":
    harness.main([test_a_journal_is_found_through_another_name_of_the_file,
                  test_a_restore_keeps_what_another_program_changed_since])
