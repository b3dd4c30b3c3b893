"""The journal on a full disk, in a real terminal: with no room beside the file it goes to the state
folder, so a kill -9 loses nothing; with no room anywhere, the next change after room comes back writes
it. Runs as root on a 100 KB tmpfs filled to the last block (skipped where a tmpfs cannot be mounted)."""

import contextlib
import os
import signal

import harness



@contextlib.contextmanager
def full_disk(folder):
    """A 100 KB tmpfs at `folder`, private to its owner, for the duration."""
    if not harness.mounted_tmpfs(folder, "100k"):
        raise harness.Skip("a small tmpfs cannot be mounted here (needs root)")
    try:
        os.chmod(folder, 0o700)
        yield folder
    finally:
        harness.unmount(folder)


def spelled(path):
    """The file's whole path as one file name, as the state folder names its copies."""
    return "".join("#" + c if c in "%#" else "%" if c == "/" else c for c in str(path))


def test_a_full_disk_beside_the_file_sends_the_journal_to_the_state_folder(args):
    tmp = harness.TempDir()
    os.chmod(tmp.path, 0o700)
    with full_disk(tmp / "disk") as disk:
        demo = harness.make_demo(args, disk / "DEMO.EQP", units=420, seed=3)
        original = demo.read_bytes()
        harness.fill_disk(disk / "fill")
        state = tmp / "state"
        os.mkdir(state, 0o700)
        journal = state / "kestedit" / (spelled(demo) + ".journal")
        second = harness.record_name(demo, 2)
        env = {"XDG_STATE_HOME": str(state), "TMPDIR": str(disk)}
        with harness.Session(args, ["DEMO.EQP"], cwd=disk, env=env) as s:
            s.to_list(demo)
            s.paste_unit_2_onto_1(second)
            s.wait_for(lambda _: journal.exists() and journal.stat().st_size > 200,
                       what="the journal in the state folder")
            s.kill(signal.SIGKILL)
            s.exit_status()
        harness.expect_file_bytes(demo, original)
        with harness.Session(args, ["DEMO.EQP"], cwd=disk, env=env) as s:
            s.restore_offered(harness.JOURNALLED, second, "the journal")
            s.kill(signal.SIGKILL)
            s.exit_status()


def test_with_no_room_anywhere_the_next_change_after_room_comes_back_is_journalled(args):
    tmp = harness.TempDir()
    os.chmod(tmp.path, 0o700)
    with full_disk(tmp / "disk") as disk:
        demo = harness.make_demo(args, disk / "DEMO.EQP", units=420, seed=3)
        os.mkdir(disk / "state", 0o700)
        harness.fill_disk(disk / "fill")
        env = {"XDG_STATE_HOME": str(disk / "state"), "TMPDIR": str(disk)}
        journals = lambda: [p for p in disk.rglob("*") if ".journal" in p.name and p.stat().st_size > 200]
        with harness.Session(args, ["DEMO.EQP"], cwd=disk, env=env) as s:
            s.to_list(demo)
            s.paste_unit_2_onto_1(harness.record_name(demo, 2))
            s.wait_quiet()
            s.expect(not journals(), f"a journal on a full disk: {journals()}")
            os.remove(disk / "fill")
            s.send("Down")
            s.type("c")
            s.send("Up")
            s.type("p")
            s.wait_for(lambda _: journals(), what="the journal once there is room again")
            s.kill(signal.SIGKILL)
            s.exit_status()


if __name__ == "__main__":
    harness.main([test_a_full_disk_beside_the_file_sends_the_journal_to_the_state_folder,
                  test_with_no_room_anywhere_the_next_change_after_room_comes_back_is_journalled])
