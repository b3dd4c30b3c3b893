"""Another local user plants things where the owner's rollback copies go: beside the file in a
shared sticky folder, and in a shared state folder. Nothing planted is ever applied or blocks a
save, a command that only reads never writes, and a stale copy of the owner's own is left alone
once the file was restored from a backup. Runs as root, with a second user made for it."""

import hashlib
import os
import pwd
import shutil
import stat
import subprocess
import sys

import harness
from test_saves import demo, eqptool, to_list

OTHER = "kestedit-other"
MAGIC = b"KESTEDIT ROLLBACK 2\0"
PWNED = b"PWNED BY THE OTHER\0\0"


def other_user():
    """The second user's (uid, gid), made when missing; None where that cannot be done."""
    if os.geteuid() != 0 or shutil.which("useradd") is None:
        return None
    try:
        entry = pwd.getpwnam(OTHER)
    except KeyError:
        if subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", OTHER],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            return None
        entry = pwd.getpwnam(OTHER)
    return entry.pw_uid, entry.pw_gid


def as_other(user, action):
    """Runs `action()` in a child process as the other user."""
    pid = os.fork()
    if pid == 0:
        try:
            os.setgroups([])
            os.setgid(user[1])
            os.setuid(user[0])
            action()
            os._exit(0)
        except BaseException:
            os._exit(1)
    _, status = os.waitpid(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise harness.Failure("the other user's part failed")


def fnv(data):
    value = 14695981039346656037
    for byte in data:
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value


def number(value):
    return value.to_bytes(8, "little")


def forged_copy(path):
    """A rollback copy of a save cut short that would write PWNED into unit 2, were it applied:
    unit 1 as the copy's old bytes, unit 2 as its new ones."""
    data = path.read_bytes()
    info = os.stat(path)
    units = int.from_bytes(data[:2], "little") - 1
    now = data[52:52 + 50 * units]
    old = bytearray(now)
    new = bytearray(now)
    new[0:20] = b"something else\0\0\0\0\0\0"
    old[50:70] = PWNED
    body = bytes(old) + bytes(new)
    header = MAGIC + b"".join(number(v) for v in (info.st_dev, info.st_ino, info.st_size, 52, len(now), fnv(body)))
    return header + number(fnv(header)) + body


def digest(data):
    return hashlib.sha256(data).hexdigest()


def state_copy(state, path):
    return state / "kestedit" / (str(path).replace("/", "%") + ".rollback")


def names(*folders):
    """Everything in the folders but the folders a save makes for its copies."""
    found = (p for folder in folders for p in folder.rglob("*"))
    return sorted(str(p) for p in found if not (p.is_dir() and not p.is_symlink()) or p.name.endswith(".rollback"))


def run(args, tmp, state, *arguments):
    return subprocess.run([eqptool(args), *arguments], cwd=tmp, capture_output=True, text=True, timeout=30,
                          env={**os.environ, "XDG_STATE_HOME": str(state), "HOME": str(tmp / "home")})


def forged_file(target, path):
    target.write_bytes(forged_copy(path))
    os.chmod(target, 0o600)


# (what, planted by the other user, what the note says was found)
PLANTED = (
    ("a forged copy beside the file", lambda path, state, tmp: forged_file(path.parent / (path.name + ".rollback"), path),
     "owned by another user"),
    ("a FIFO at the copy's name", lambda path, state, tmp: os.mkfifo(path.parent / (path.name + ".rollback"), 0o600),
     "not a regular file"),
    ("a folder at the copy's name", lambda path, state, tmp: os.mkdir(path.parent / (path.name + ".rollback"), 0o700),
     "a folder"),
    ("a link at the copy's name to the owner's file",
     lambda path, state, tmp: os.symlink(tmp / "home" / "settings", path.parent / (path.name + ".rollback")),
     "a link"),
    ("junk at the copy's name",
     lambda path, state, tmp: (path.parent / (path.name + ".rollback")).write_bytes(b"junk" * 30),
     "owned by another user"),
    ("a forged copy in a shared state folder",
     lambda path, state, tmp: (os.makedirs(state / "kestedit", exist_ok=True), os.chmod(state / "kestedit", 0o1777),
                               forged_file(state_copy(state, path), path)),
     "owned by another user"),
)


def test_nothing_another_user_plants_is_applied_or_blocks_a_save(args, user):
    for what, plant, found in PLANTED:
        tmp, path = demo(args)
        os.chmod(tmp.path, 0o755)
        shared = tmp / "shared"
        shared.mkdir(mode=0o1777)
        os.chmod(shared, 0o1777)
        state = tmp / "state"
        state.mkdir()
        os.chmod(state, 0o1777)
        (tmp / "home").mkdir(mode=0o700)
        (tmp / "home" / "settings").write_text("the owner's own\n")
        path = path.rename(shared / "DEMO.EQP")
        old = path.read_bytes()
        as_other(user, lambda: plant(path, state, tmp))
        planted = names(shared, state)

        shown = run(args, shared, state, "show", "DEMO.EQP", "2")
        if shown.returncode != 0 or "PWNED" in shown.stdout or found not in shown.stderr:
            raise harness.Failure(f"{what}: show: {shown.returncode} {shown.stdout[:40]!r} {shown.stderr!r}")
        if digest(path.read_bytes()) != digest(old):
            raise harness.Failure(f"{what}: a command that only reads wrote the file")

        with harness.Session(args, ["DEMO.EQP"], cwd=shared,
                             env={"XDG_STATE_HOME": str(state), "HOME": str(tmp / "home")}) as s:
            to_list(s, path)
            s.send("Escape")
            s.wait_for(lambda screen: screen.at(24, 35, 12) == "Really quit?", what="the quit prompt")
            s.send("Enter")
            s.expect(s.exit_status() == 0, "quitting did not end with status 0")
        if digest(path.read_bytes()) != digest(old):
            raise harness.Failure(f"{what}: the editor's start applied it")

        done = run(args, shared, state, "set", "DEMO.EQP", "3", "SoftAttack=99")
        if done.returncode != 0 or "in the way" not in done.stderr and "state" not in what:
            raise harness.Failure(f"{what}: the set was blocked or did not say where its copy went: {done.stderr!r}")
        expected = bytearray(old)
        expected[2 + 50 * 3 + 21] = 99
        harness.expect_file_bytes(path, bytes(expected))
        now = names(shared, state)
        if now != planted:
            raise harness.Failure(f"{what}: what was planted was touched, or a copy was left: {planted} -> {now}")
        if (tmp / "home" / "settings").read_text() != "the owner's own\n":
            raise harness.Failure(f"{what}: the owner's file behind the link was written")


def test_the_owners_stale_copy_is_left_once_a_backup_is_restored(args, user):
    del user  # the owner's own copies; the second user is not needed
    for restore in ("cp", "rm and cp"):
        tmp, path = demo(args)
        backup = tmp / "BACKUP.EQP"
        shutil.copyfile(path, backup)
        data = bytearray(path.read_bytes())
        data[2 + 50 * 2 + 21] ^= 1  # the backup differs from the file in unit 2
        path.write_bytes(bytes(data))
        copy = path.parent / (path.name + ".rollback")
        copy.write_bytes(forged_copy(path))  # the owner's own copy of a save cut short
        os.chmod(copy, 0o600)
        if restore == "cp":
            subprocess.run(["cp", str(backup), str(path)], check=True)
        else:
            path.unlink()
            subprocess.run(["cp", str(backup), str(path)], check=True)
        state = tmp / "state"
        done = run(args, tmp, state, "set", "DEMO.EQP", "3", "SoftAttack=99")
        if done.returncode != 0 or "rm it, or keep it as a backup" not in done.stderr:
            raise harness.Failure(f"{restore}: {done.returncode} {done.stderr!r}")
        expected = bytearray(backup.read_bytes())
        expected[2 + 50 * 3 + 21] = 99
        harness.expect_file_bytes(path, bytes(expected))
        if not copy.exists():
            raise harness.Failure(f"{restore}: the stale copy was removed")
        leftovers = sorted(p.name for p in tmp.path.iterdir())
        if leftovers != ["BACKUP.EQP", "DEMO.EQP", "DEMO.EQP.rollback", "state"] and leftovers != [
                "BACKUP.EQP", "DEMO.EQP", "DEMO.EQP.rollback"]:
            raise harness.Failure(f"{restore}: {leftovers}")


def test_a_copy_of_the_owners_own_is_applied(args, user):
    """The forged copies above are whole ones: made by the owner, in the owner's folder, one is applied."""
    del user
    tmp, path = demo(args)
    copy = path.parent / (path.name + ".rollback")
    copy.write_bytes(forged_copy(path))
    os.chmod(copy, 0o600)
    shown = run(args, tmp, tmp / "state", "show", "DEMO.EQP", "2")
    if "PWNED" not in shown.stdout or copy.exists() is False:
        raise harness.Failure(f"show: {shown.stdout[:40]!r} {shown.stderr!r}")
    run(args, tmp, tmp / "state", "set", "DEMO.EQP", "3", "SoftAttack=99")
    if PWNED not in path.read_bytes() or copy.exists():
        raise harness.Failure("the owner's own copy was not applied by a command that writes")


if __name__ == "__main__":
    found = other_user()
    if found is None:
        print("a second user can be made only by root with useradd")
        sys.exit(harness.SKIPPED)
    harness.main(harness.sharing(found, (test_nothing_another_user_plants_is_applied_or_blocks_a_save,
                                         test_the_owners_stale_copy_is_left_once_a_backup_is_restored,
                                         test_a_copy_of_the_owners_own_is_applied)))
