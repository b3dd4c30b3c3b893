"""Saves and rescues with the real program and real files: signals, planted links, files changed,
replaced or deleted under the editor, a full disk, and processes killed in the middle of a save."""

import hashlib
import os
import random
import shutil
import signal
import subprocess
import time
from pathlib import Path

import harness

RESCUE_NOTE = "Unsaved changes of an earlier run"


def eqptool(args):
    """eqptool is built beside the editor, in its own folder."""
    return str(Path(args.kestedit).parent / "eqptool" / "eqptool")


def demo(args, units=60):
    tmp = harness.TempDir()
    path = harness.make_demo(args, tmp / "DEMO.EQP", units=units, seed=4)
    return tmp, path


def to_list(s, path, earlier_rescues=0, read_only=False):
    """Past the title, past the note of a file that cannot be written, and keeping each earlier rescue."""
    s.past_title(read_only)
    for number in range(1, earlier_rescues + 1):
        turn = f"({number} of {earlier_rescues})" if earlier_rescues > 1 else ""
        s.wait_for(lambda screen: screen.find(RESCUE_NOTE) and screen.find(turn), what=f"earlier rescue {number}")
        s.type("k")
    s.wait_list(harness.record_name(path, 1))


def paste_second_onto_first(s, path):
    """Copies unit 2 and pastes it onto unit 1: an unsaved change."""
    s.paste_unit_2_onto_1(harness.record_name(path, 2))


def pasted(data):
    """The file's bytes once unit 2 is pasted onto unit 1 and saved."""
    return data[:52] + harness.pasted_record(data, 2, 1) + data[102:]


def ask_save(s):
    s.send("Escape")
    s.wait_for(lambda screen: screen.at(24, 35, 12) == "Save changes", what="the save prompt")
    s.send("Enter")


def quit_after_save(s):
    s.wait_for(lambda screen: screen.at(24, 35, 12) == "Really quit?", what="the quit prompt")
    s.send("Enter")
    s.expect(s.exit_status() == 0, "quitting did not end with status 0")
    s.expect_terminal_restored()


def shell_text(s):
    """What the shell shows, the lines joined as they were before the pane wrapped them."""
    return "".join(row.rstrip() for row in s.text())


END_SIGNALS = (signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGXFSZ,
               signal.SIGVTALRM, signal.SIGPROF, signal.SIGTRAP, signal.SIGTERM, signal.SIGSEGV)


def test_every_end_signal_restores_the_terminal_and_rescues(args, server):
    tmp, path = demo(args)
    data = path.read_bytes()
    # A link planted where the first copy would go is passed over, and what it points at stays.
    victim = tmp / "victim"
    victim.write_bytes(b"keep me")
    os.symlink(victim, tmp / "DEMO.EQP.unsaved")
    os.chmod(path, 0o600)
    for number, sig in enumerate(END_SIGNALS, 1):
        with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
            to_list(s, path, earlier_rescues=number - 1)
            # A closed pipe is not an end: the program goes on.
            os.kill(s.pid(), signal.SIGPIPE)
            paste_second_onto_first(s, path)
            s.kill(sig)
            status = s.exit_status()
            s.expect(status == 128 + sig, f"{sig.name}: exit status {status}")
            s.expect_terminal_restored()
            rescue = tmp / f"DEMO.EQP.unsaved.{number}"
            text = shell_text(s)
            s.expect(f"unsaved changes were written to {rescue.name}" in text, f"{sig.name}: no note of the copy")
            if number > 1 and sig != signal.SIGSEGV:  # a crash prints its own note only
                s.expect(f"from an earlier run is kept in DEMO.EQP.unsaved.{number - 1}" in text,
                         f"{sig.name}: the earlier copy is not named")
        harness.expect_file_bytes(path, data)
        harness.expect_file_bytes(rescue, pasted(data))
        if os.stat(rescue).st_mode & 0o077:
            raise harness.Failure(f"{sig.name}: the copy is readable by others, the file was not")
    if victim.read_bytes() != b"keep me":
        raise harness.Failure("the planted link was followed")


def test_a_rescue_is_restored_in_one_key_and_goes_with_the_save(args, server):
    tmp, path = demo(args)
    data = path.read_bytes()
    with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
        to_list(s, path)
        paste_second_onto_first(s, path)
        s.kill(signal.SIGHUP)
        s.exit_status()
    rescue = tmp / "DEMO.EQP.unsaved"
    harness.expect_file_bytes(rescue, pasted(data))
    second = harness.record_name(path, 2)[:17]
    with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.past_title()
        s.wait_for(lambda screen: screen.find(RESCUE_NOTE) and screen.find("DEMO.EQP.unsaved")
                   and screen.find("1 unit differs from the file as it is now.") and screen.find("Restore"),
                   what="the window offering the copy")
        s.type("R")  # Restore here, never Insert's paste
        s.wait_for(lambda screen: screen.at(3, 3, len(second)) == second, what="the copy's unit 1 in the list")
        harness.expect_file_bytes(path, data)
        ask_save(s)
        quit_after_save(s)
        s.expect("kept in" not in shell_text(s), "a saved restore is still named")
    harness.expect_file_bytes(path, pasted(data))
    if rescue.exists():
        raise harness.Failure("the restored copy was left after the save")


def test_a_file_changed_by_eqptool_is_merged(args, server):
    tmp, path = demo(args)
    data = path.read_bytes()
    with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
        to_list(s, path)
        paste_second_onto_first(s, path)
        # Meanwhile another program changes unit 5, and unit 1 differently from the editor: eqptool
        # stops while the editor has unsaved changes, and writes all the same when told.
        (tmp / "other.csv").write_text("index,SoftAttack,Cost\n5,201,9\n1,202,3\n")
        refused = subprocess.run([eqptool(args), "import", "DEMO.EQP", "other.csv"], cwd=tmp,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if refused.returncode != 2 or "has the file open with unsaved changes" not in refused.stderr:
            raise harness.Failure(f"eqptool import beside the editor: {refused.returncode} {refused.stderr!r}")
        subprocess.run([eqptool(args), "import", "--force", "DEMO.EQP", "other.csv"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL)
        ask_save(s)
        s.wait_for(lambda screen: screen.find("Another program changed the file") and screen.find("2 units differ on disk"),
                   what="the merge question with the count of differing units")
        s.send("Enter")  # Merge
        # Each field both changed, with the other program's value and the editor's, kept, in eqptool's terms.
        s.wait_for(lambda screen: screen.find("2 conflicts, ours kept; 2 changes taken from theirs.")
                   and screen.find("Soft Attack: theirs 202, ours") and screen.find("Cost: theirs 36, ours"),
                   what="the merge window with each conflict")
        s.send("Escape")
        quit_after_save(s)
    saved = path.read_bytes()
    expected = bytearray(pasted(data))
    expected[2 + 50 * 5 + 21] = 201
    expected[2 + 50 * 5 + 41] = 9
    harness.expect_file_bytes(path, expected)
    if saved[2 + 50 + 21] == 202:
        raise harness.Failure("the other program's value won a conflict")


def test_replaced_and_deleted_files(args, server):
    tmp, path = demo(args)
    data = path.read_bytes()
    other = b"not the file you loaded\n" * 10
    with server.session(args, ["DEMO.EQP"], cwd=tmp) as s:
        to_list(s, path)
        paste_second_onto_first(s, path)
        # Replaced: the save is refused and the other file is left alone.
        (tmp / "other.txt").write_bytes(other)
        os.rename(tmp / "other.txt", path)
        ask_save(s)
        s.wait_for(lambda screen: screen.find("Could not save the file") and screen.find("another file has taken its name"),
                   what="the failure window with its reason")
        s.send("Space")
        if path.read_bytes() != other:
            raise harness.Failure("the replacing file was written into")
        # Deleted: the save creates it again from what the editor holds.
        path.unlink()
        ask_save(s)
        s.wait_for(lambda screen: screen.find("The file had been deleted; it was created again"),
                   what="the note of the new file")
        s.send("Space")
        quit_after_save(s)
    harness.expect_file_bytes(path, pasted(data))
    leftovers = sorted(p.name for p in Path(tmp).iterdir() if p.name != "DEMO.EQP")
    if leftovers:
        raise harness.Failure(f"files left beside: {leftovers}")


def test_a_full_disk_refuses_the_save_before_touching_the_file(args, server):
    tmp, source = demo(args)
    big = harness.make_demo(args, tmp / "BIG.EQP", units=2000, seed=4).read_bytes()
    disk = tmp / "disk"
    # Room for the file, and for a rollback copy of its records as they were and as saved.
    if not harness.mounted_tmpfs(disk, "512k"):
        raise harness.Skip("a small tmpfs cannot be mounted here")
    try:
        data = source.read_bytes()
        cases = (
            # A sparse file, its first block written: unit 1 pasted onto the last unit, which lies in a
            # hole, needs a block that the full disk does not have.
            ("sparse", lambda path: (path.write_bytes(big[:102]), os.truncate(path, len(big))), "End", 2000),
            # A whole file: there is no room for the rollback copy.
            ("whole", lambda path: path.write_bytes(data), "Down", 2),
        )
        for case, make, to_target, target in cases:
            path = disk / "DEMO.EQP"
            make(path)
            before = path.read_bytes()
            harness.fill_disk(disk / "filler")
            with server.session(args, ["DEMO.EQP"], cwd=disk) as s:
                s.past_title()
                s.wait_for(lambda screen: screen.at(1, 1) == "╔", what="the list")
                s.wait_quiet(100)
                s.type("c")
                s.wait_for(lambda screen: screen.find("Unit copied"), what="the copy popup")
                s.send(to_target)
                s.wait_quiet(100)
                s.type("p")
                s.wait_for(lambda screen: screen.find("Unit pasted"), what="the paste popup")
                # Where no journal can be written either, a window says so once, as the popup goes.
                after = s.wait_for(lambda screen: not screen.find("Unit pasted"), what="the popup gone")
                if after.find("No crash copy holds the unsaved changes of"):
                    s.send("Space")
                    s.wait_for(lambda screen: not screen.find("No crash copy"), what="the window closed")
                ask_save(s)
                s.wait_for(lambda screen: screen.find("Could not save the file") and screen.find("No space")
                           and screen.find("nothing was written"),
                           what=f"{case}: the failure, its reason and that nothing was written")
                s.send("Space")
                if path.read_bytes() != before:
                    raise harness.Failure(f"{case}: the file changed")
                leftovers = sorted(p.name for p in disk.iterdir() if p.name not in ("DEMO.EQP", "filler"))
                if leftovers:
                    raise harness.Failure(f"{case}: files left beside: {leftovers}")
                # Room again: the same save goes through.
                (disk / "filler").unlink()
                ask_save(s)
                quit_after_save(s)
            at = 2 + 50 * target
            harness.expect_file_bytes(path, before[:at] + harness.pasted_record(before, 1, target) + before[at + 50:])
            path.unlink()
    finally:
        harness.unmount(disk)


def test_a_read_only_folder_sends_the_rescue_to_the_state_folder(args, server):
    tmp, source = demo(args)
    disk = tmp / "disk"
    if not harness.mounted_tmpfs(disk, "256k"):
        raise harness.Skip("a small tmpfs cannot be mounted here")
    try:
        path = disk / "DEMO.EQP"
        shutil.copyfile(source, path)
        subprocess.run(["mount", "-o", "remount,ro", str(disk)], check=True)
        state = tmp / "state"
        with server.session(args, ["DEMO.EQP"], cwd=disk, env={"XDG_STATE_HOME": str(state)}) as s:
            to_list(s, path, read_only=True)
            paste_second_onto_first(s, path)
            ask_save(s)
            s.wait_for(lambda screen: screen.find("Could not save the file") and screen.find("Read-only file system"),
                       what="the failure window with its reason")
            s.send("Space")
            s.kill(signal.SIGTERM)
            s.expect(s.exit_status() == 143, "SIGTERM did not end the program")
            rescue = state / "kestedit" / (str(path).replace("/", "%") + ".unsaved")
            s.expect(f"unsaved changes were written to {rescue}" in shell_text(s), "the note of the copy")
        harness.expect_file_bytes(rescue, pasted(source.read_bytes()))
    finally:
        harness.unmount(disk)


def digest(data):
    return hashlib.sha256(data).hexdigest()


def test_killed_during_a_save_the_file_is_old_or_new(args):
    tmp, path = demo(args, units=32766)
    old = path.read_bytes()
    # Every unit changes, so a save writes all 1.6 MB of records.
    with open(tmp / "all.csv", "w") as csv:
        csv.write("index,SoftAttack\n")
        for unit in range(1, 32767):
            csv.write(f"{unit},{(old[2 + 50 * unit + 21] + 1) % 256}\n")
    subprocess.run([eqptool(args), "import", "DEMO.EQP", "all.csv"], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
    new = path.read_bytes()
    path.write_bytes(old)
    allowed = {digest(old), digest(new)}
    with open(tmp / "back.csv", "w") as csv:
        csv.write("index,SoftAttack\n")
        for unit in range(1, 32767):
            csv.write(f"{unit},{old[2 + 50 * unit + 21]}\n")
    allowed = {digest(old): "old", digest(new): "new"}
    (tmp / "nothing.csv").write_text("index,SoftAttack\n")
    seen = set()
    generator = random.Random(7)
    for attempt in range(30):
        wanted = "all.csv" if allowed[digest(path.read_bytes())] == "old" else "back.csv"
        process = subprocess.Popen([eqptool(args), "import", "DEMO.EQP", wanted], cwd=tmp,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(generator.uniform(0.0, 0.2))
        process.kill()
        process.wait()
        # A command that only reads leaves the file and its copy as they are; the next one that
        # writes (an import of nothing) finishes a save that was cut short.
        left = path.read_bytes()
        copy_left = (tmp / "DEMO.EQP.rollback").exists()
        subprocess.run([eqptool(args), "diff", "DEMO.EQP", "DEMO.EQP"], cwd=tmp, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if path.read_bytes() != left or (tmp / "DEMO.EQP.rollback").exists() != copy_left:
            raise harness.Failure(f"attempt {attempt}: a diff changed the file or its rollback copy")
        subprocess.run([eqptool(args), "import", "DEMO.EQP", "nothing.csv"], cwd=tmp, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        now = digest(path.read_bytes())
        if now not in allowed:
            raise harness.Failure(f"attempt {attempt}: after kill -9 the file is neither the old nor the new one")
        if (tmp / "DEMO.EQP.rollback").exists():
            raise harness.Failure(f"attempt {attempt}: the rollback copy was left")
        seen.add(allowed[now])
    print(f"     (30 kills; versions seen afterwards: {sorted(seen)})")


if __name__ == "__main__":
    with harness.SharedServer() as shared:
        harness.main(harness.sharing(shared, (test_every_end_signal_restores_the_terminal_and_rescues,
                                              test_a_rescue_is_restored_in_one_key_and_goes_with_the_save,
                                              test_a_file_changed_by_eqptool_is_merged,
                                              test_replaced_and_deleted_files,
                                              test_a_full_disk_refuses_the_save_before_touching_the_file,
                                              test_a_read_only_folder_sends_the_rescue_to_the_state_folder)) +
                     [test_killed_during_a_save_the_file_is_old_or_new])
