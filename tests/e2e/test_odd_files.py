"""Odd and damaged equipment files: each is refused with its exact lines and status, or opens; none is changed."""

import contextlib
import enum
import fcntl
import os
import shutil
import stat
import subprocess
import time
import types
from dataclasses import dataclass

import harness

USAGE = "\nUsage: kestedit <equipmentfile.eqp>\nExample: kestedit vedodozi.eqp\n\n"
NOBODY = 65534
# Before the usage lines, stderr says why the file is not an equipment file.
TOO_SHORT = "too short to be an equipment file"
NOT_MARKED = 'not an equipment file (its first record is not "RESERVED")'


def counted(data, count):
    return count.to_bytes(2, "little", signed=True) + data[2:]


def marked(data, marker):
    return data[:2] + marker.ljust(20, b"\0") + data[22:]



class Kind(enum.Enum):
    FILE = "file"
    DIRECTORY = "directory"
    FIFO = "fifo"
    MISSING = "missing"


@dataclass(frozen=True)
class Refusal:
    case: str
    make: object = None  # the file's bytes from those of a file of three units (202 bytes)
    kind: Kind = Kind.FILE
    stdout: str = ""
    stderr: str = ""  # without the leading "kestedit: ODD.EQP: "
    locked_copy: bool = False  # a cut-short save's rollback copy beside it, held locked by another program


# fmt: off
REFUSALS = (
    Refusal(case="empty",                        make=lambda d: b"",                        stdout=USAGE,
            stderr=TOO_SHORT),
    Refusal(case="one byte",                     make=lambda d: d[:1],                      stdout=USAGE,
            stderr=TOO_SHORT),
    Refusal(case="shorter than record 0's name", make=lambda d: d[:21],                     stdout=USAGE,
            stderr=TOO_SHORT),
    Refusal(case="wrong marker",                 make=lambda d: marked(d, b"RESERVE"),      stdout=USAGE,
            stderr=NOT_MARKED),
    Refusal(case="lowercase marker",             make=lambda d: marked(d, b"reserved"),     stdout=USAGE,
            stderr=NOT_MARKED),
    Refusal(case="marker followed by blanks",    make=lambda d: marked(d, b"RESERVED  "),   stdout=USAGE,
            stderr=NOT_MARKED),
    Refusal(case="missing",                      kind=Kind.MISSING,                          stdout=USAGE,
            stderr="No such file or directory"),
    Refusal(case="marker only",                  make=lambda d: counted(d, 2)[:22],
            stderr="file is too short for its 2 records: expected at least 102 bytes, found 22"),
    Refusal(case="count 0",                      make=lambda d: counted(d, 0),
            stderr="the count word is 0, so the file holds no units"),
    Refusal(case="count 1",                      make=lambda d: counted(d, 1),
            stderr="the count word is 1, so the file holds no units"),
    Refusal(case="negative count",               make=lambda d: counted(d, -2),
            stderr="the count word is -2, so the file holds no units"),
    Refusal(case="32767 with a short file",      make=lambda d: counted(d, 32767),
            stderr="file is too short for its 32767 records: expected at least 1638352 bytes, found 202"),
    Refusal(case="truncated mid-record",         make=lambda d: d[:-25],
            stderr="file is too short for its 4 records: expected at least 202 bytes, found 177"),
    Refusal(case="a directory",                  kind=Kind.DIRECTORY,      stderr="Is a directory"),
    Refusal(case="a FIFO",                       kind=Kind.FIFO,           stderr="not a regular file"),
    Refusal(case="a save under way elsewhere",   make=lambda d: d,         locked_copy=True,
            stderr="another program is saving the file right now; try again in a moment"),
)
# fmt: on


def snapshot(folder):
    """Every entry of `folder` with its type and, for files, its bytes."""
    entries = {}
    for path in sorted(folder.iterdir()):
        mode = path.lstat().st_mode
        entries[path.name] = (stat.S_IFMT(mode), path.read_bytes() if stat.S_ISREG(mode) else None)
    return entries


def test_refused_files(args):
    tmp = harness.TempDir()
    base = harness.make_demo(args, tmp / "BASE.EQP", units=3, seed=2).read_bytes()
    problems = []
    for row in REFUSALS:
        folder = tmp / row.case.replace(" ", "_").replace("'", "")
        folder.mkdir()
        target = folder / "ODD.EQP"
        if row.kind is Kind.FILE:
            target.write_bytes(row.make(base))
        elif row.kind is Kind.DIRECTORY:
            target.mkdir()
        elif row.kind is Kind.FIFO:
            os.mkfifo(target)
        with contextlib.ExitStack() as held:
            if row.locked_copy:
                copy = held.enter_context(open(folder / "ODD.EQP.rollback", "wb"))
                copy.write(b"the rollback copy of a save that another program is making")
                copy.flush()
                fcntl.flock(copy, fcntl.LOCK_EX)
            before = snapshot(folder)
            started = time.monotonic()
            try:
                result = subprocess.run([args.kestedit, "ODD.EQP"], cwd=folder, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, timeout=5)
            except subprocess.TimeoutExpired:
                problems.append(f"{row.case}: still running after 5 s")
                continue
        elapsed = time.monotonic() - started
        stderr = f"kestedit: ODD.EQP: {row.stderr}\n" if row.stderr else ""
        got = (result.returncode, result.stdout, result.stderr)
        if got != (1, row.stdout, stderr):
            problems.append(f"{row.case}: status, stdout, stderr {got!r}, expected {(1, row.stdout, stderr)!r}")
        if snapshot(folder) != before:
            problems.append(f"{row.case}: the folder changed: {before!r} -> {snapshot(folder)!r}")
        if elapsed > 2:
            problems.append(f"{row.case}: took {elapsed:.1f} s to refuse")
    if problems:
        raise harness.Failure("\n".join(problems))


class Ending(enum.Enum):
    QUIT = "quit"                  # browse, leave without a change
    SAVE = "save"                  # paste unit 2 onto unit 1, save, quit
    SAVE_REFUSED = "save refused"  # the same edit; the save fails and the edit stays


@dataclass(frozen=True)
class Opening:
    case: str
    file_name: str
    arguments: tuple
    make: object
    ending: Ending
    read_only: bool = False


# fmt: off
OPENINGS = (
    Opening(case="trailing bytes", file_name="TRAIL.EQP",    arguments=("TRAIL.EQP",),
            make=lambda d: d + b"after the last record\0\xff", ending=Ending.SAVE),
    Opening(case="count 2",        file_name="ONE.EQP",      arguments=("ONE.EQP",),
            make=lambda d: counted(d, 2)[:102],                ending=Ending.QUIT),
    Opening(case="blanks in the name", file_name="MY UNITS.EQP", arguments=("My", "Units"),
            make=lambda d: d,                                  ending=Ending.QUIT),
    Opening(case="read-only",      file_name="LOCKED.EQP",   arguments=("LOCKED.EQP",),
            make=lambda d: d,                                  ending=Ending.SAVE_REFUSED, read_only=True),
)
# fmt: on


def unprivileged_run(args, folder, arguments):
    """The (args, file_args) that run the program as a user who may not write `folder`'s
    read-only files, or None with the reason when that cannot be arranged here."""
    if os.geteuid() != 0:
        return args, list(arguments)
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None, "setpriv is not installed"
    drop = [setpriv, f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
    probe = subprocess.run(drop + ["sh", "-c", 'test -r "$1" && ! test -w "$1"', "sh", str(folder / arguments[0])],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        return None, f"user {NOBODY} cannot be made to read without writing ({probe.stderr.strip() or 'it can write'})"
    binary = folder / "kestedit"
    shutil.copy2(args.kestedit, binary)
    return types.SimpleNamespace(kestedit=drop[0], make_demo=args.make_demo), drop[1:] + [str(binary)] + list(arguments)


def wait_prompt(s, question):
    s.wait_for(lambda screen: screen.at(24, 35, len(question)) == question, what=f'"{question}"')


def shown_name(data, unit):
    return harness.record(data, unit)[:20].rstrip(b"\0").decode("cp437")[:17]


def run_opening(s, row, original):
    s.past_title(row.read_only)
    s.wait_list(shown_name(original, 1))
    if row.ending is not Ending.QUIT:
        s.paste_unit_2_onto_1(shown_name(original, 2))
    s.send("Escape")
    if row.ending is Ending.SAVE:
        wait_prompt(s, "Save changes")
        s.send("Enter")
    elif row.ending is Ending.SAVE_REFUSED:
        wait_prompt(s, "Save changes")
        s.send("Enter")
        message = {22: "Could not save the file", 24: row.file_name, 26: "Permission denied",
                   28: "Your changes are kept. W writes them to a new copy."}
        s.wait_for(lambda screen: all(screen.at(r, 11, len(t)) == t for r, t in message.items()),
                   what="the save failure message")
        # The work is not trapped: W writes it to a new copy, named on screen.
        s.send("w")
        s.wait_for(lambda screen: screen.at(22, 11, 39) == "Your changes were written to a new copy",
                   what="the copy written")
        s.send("Space")
        pasted = shown_name(original, 2)
        s.wait_for(lambda screen: not screen.find("Could not save") and screen.at(3, 3, len(pasted)) == pasted,
                   what="the list with the edit kept")
        s.send("Escape")
        wait_prompt(s, "Save changes")  # still changed: the edit was not lost
        s.send("Right", "Enter")
    wait_prompt(s, "Really quit?")
    s.send("Enter")
    s.expect(s.exit_status() == 0, f"{row.case}: quitting did not end with status 0")
    s.expect_terminal_restored()


def expected_after(row, original, saved):
    """What the file must hold once the program has ended."""
    if row.ending is not Ending.SAVE:
        return original
    # The pasted name and values land in unit 1; bytes 31, 40 and 41 of a record are never copied.
    unit1 = harness.pasted_record(original, 2, 1)
    if harness.record(saved, 1) != unit1:
        raise harness.Failure(f"{row.case}: unit 1 is {harness.record(saved, 1)!r}, expected {unit1!r}")
    return original[:52] + unit1 + original[102:]


def test_files_that_open(args):
    base = harness.make_demo(args, harness.TempDir() / "BASE.EQP", units=3, seed=2).read_bytes()
    problems, skipped = [], []
    with harness.SharedServer() as server:
        for row in OPENINGS:
            tmp = harness.TempDir()
            os.chmod(tmp.path, 0o755)  # an unprivileged user must reach the file
            target = tmp / row.file_name
            target.write_bytes(row.make(base))
            run_args, file_args = args, list(row.arguments)
            if row.read_only:
                target.chmod(0o444)
                run_args, file_args = unprivileged_run(args, tmp.path, row.arguments)
                if run_args is None:
                    skipped.append(f"{row.case}: {file_args}")
                    continue
            original = target.read_bytes()
            before = snapshot(tmp.path)
            # The copy of a refused save goes beside the file, or to the state folder where the folder is not
            # the user's: a private one of the user who runs the program.
            state = harness.TempDir()
            os.chmod(state.path, 0o700)
            if row.read_only and os.geteuid() == 0:
                os.chown(state.path, NOBODY, NOBODY)
            with server.session(run_args, file_args, cwd=tmp, env={"XDG_STATE_HOME": str(state.path)}) as s:
                run_opening(s, row, original)
            saved = target.read_bytes()
            if saved != expected_after(row, original, saved):
                problems.append(f"{row.case}: the file's bytes are not what they should be")
            if row.ending is Ending.SAVE_REFUSED:
                copies = [p for p in list(tmp.path.iterdir()) + list(state.path.rglob("*"))
                          if p.is_file() and ".unsaved" in p.name and not p.name.endswith((".path", ".origin"))]
                pasted = original[:52] + harness.pasted_record(original, 2, 1) + original[102:]
                if [c.read_bytes() for c in copies] != [pasted]:
                    problems.append(f"{row.case}: not one copy with the edit: {copies}")
                for copy in copies:
                    copy.unlink()
            after = snapshot(tmp.path)
            if after.keys() != before.keys():
                problems.append(f"{row.case}: the folder's entries changed: {sorted(before)} -> {sorted(after)}")
    if problems:
        raise harness.Failure("\n".join(problems))
    if skipped:
        raise harness.Skip("; ".join(skipped))


if __name__ == "__main__":
    harness.main([test_refused_files, test_files_that_open])
