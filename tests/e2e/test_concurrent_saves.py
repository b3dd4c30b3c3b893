"""Our own programs at work on one file at the same time: eqptool's sets beside its shows, an
import that waits for its input while others save, and the editor's save while the file changes
under its questions. No write is ever lost, and no program fails where waiting would do."""

import hashlib
import subprocess
import time

import harness
from test_saves import ask_save, demo, eqptool, paste_second_onto_first, pasted, quit_after_save, to_list
from test_two_users import MAGIC, fnv, number

SOFT_ATTACK = 21  # the byte of a record that these tests set


def digest(data):
    return hashlib.sha256(data).hexdigest()


def with_soft_attack(data, values):
    """`data` with the SoftAttack of each unit in `values` set."""
    changed = bytearray(data)
    for unit, value in values.items():
        changed[2 + 50 * unit + SOFT_ATTACK] = value
    return bytes(changed)


def expect_nothing_left(tmp):
    left = sorted(p.name for p in tmp.path.iterdir() if p.name.endswith((".rollback", ".unsaved")))
    if left:
        raise harness.Failure(f"copies left beside the file: {left}")


def test_sets_beside_show_loops_never_fail_and_never_lose_a_value(args):
    tmp, path = demo(args, units=400)
    old = path.read_bytes()
    tool = eqptool(args)
    # Four readers in loops for as long as the sets run.
    shows = [subprocess.Popen(["sh", "-c", f'while [ ! -e stop ]; do "{tool}" show DEMO.EQP 1 >/dev/null || echo failed; done'],
                              cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True) for _ in range(4)]
    values = {}
    problems = []
    try:
        end = time.monotonic() + 3
        unit = 1
        while time.monotonic() < end and unit <= 400:
            values[unit] = unit % 200 + 1
            done = subprocess.run([tool, "set", "DEMO.EQP", str(unit), f"SoftAttack={values[unit]}"], cwd=tmp,
                                  capture_output=True, text=True)
            if done.returncode != 0 or done.stderr:
                problems.append(f"set {unit}: status {done.returncode}: {done.stderr.strip()}")
            unit += 1
    finally:
        (tmp / "stop").write_text("")
        outputs = [show.communicate(timeout=30)[0] for show in shows]
    for output in outputs:
        if output:
            problems.append("a show loop said: " + output.strip().splitlines()[0])
    if problems:
        raise harness.Failure(f"{len(problems)} failures, the first: {problems[0]}")
    if len(values) < 5:
        raise harness.Failure(f"only {len(values)} sets ran")
    harness.expect_file_bytes(path, with_soft_attack(old, values))
    expect_nothing_left(tmp)
    print(f"     ({len(values)} sets beside 4 show loops)")


def cut_short(path):
    """Leaves `path` as a save killed half-way through its records leaves it: unit 1 written,
    unit 2 not, the save's rollback copy beside it. Gives the file's bytes as it will be put back."""
    data = path.read_bytes()
    units = int.from_bytes(data[:2], "little") - 1
    old = data[52:52 + 50 * units]
    new = with_soft_attack(data, {1: data[2 + 50 + SOFT_ATTACK] ^ 1, 2: data[2 + 100 + SOFT_ATTACK] ^ 1})[52:52 + 50 * units]
    path.write_bytes(data[:52] + new[:50] + old[50:] + data[52 + 50 * units:])
    info = path.stat()
    body = old + new
    header = MAGIC + b"".join(number(v) for v in (info.st_dev, info.st_ino, info.st_size, 52, len(old), fnv(body)))
    copy = path.parent / (path.name + ".rollback")
    copy.write_bytes(header + number(fnv(header)) + body)
    copy.chmod(0o600)
    return data


def test_readers_beside_a_cut_short_save_read_it_as_put_back_side_by_side(args):
    tmp, path = demo(args, units=400)
    put_back = cut_short(path)
    torn = path.read_bytes()
    copy = (tmp / "DEMO.EQP.rollback").read_bytes()
    tool = eqptool(args)
    export = subprocess.run([tool, "export", "DEMO.EQP", "-o", "put-back.csv"], cwd=tmp, capture_output=True, text=True)
    (tmp / "PUT.EQP").write_bytes(put_back)
    expected = subprocess.run([tool, "export", "PUT.EQP"], cwd=tmp, capture_output=True, text=True, check=True).stdout
    if export.returncode != 0 or (tmp / "put-back.csv").read_text() != expected:
        raise harness.Failure(f"a reader does not read the file as put back: {export.stderr.strip()}")
    # Two readers in loops, each counting its runs and saying what any failure said.
    loop = (f'n=0; while [ ! -e stop ]; do out=$("{tool}" show DEMO.EQP 1 2>&1 >/dev/null) || echo "failed: $out"; '
            f'n=$((n+1)); done; echo "runs $n"')
    readers = [subprocess.Popen(["sh", "-c", loop], cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True) for _ in range(2)]
    try:
        time.sleep(3)
    finally:
        (tmp / "stop").write_text("")
        outputs = [reader.communicate(timeout=30)[0] for reader in readers]
    failures = [line for output in outputs for line in output.splitlines() if line.startswith("failed")]
    runs = sum(int(line.split()[1]) for output in outputs for line in output.splitlines() if line.startswith("runs"))
    if failures:
        raise harness.Failure(f"{len(failures)} of {runs} reads failed, the first: {failures[0]}")
    if runs < 20:
        raise harness.Failure(f"only {runs} reads ran")
    harness.expect_file_bytes(path, torn)  # readers never write, whatever they find
    if (tmp / "DEMO.EQP.rollback").read_bytes() != copy:
        raise harness.Failure("a reader changed the rollback copy")
    print(f"     ({runs} reads in two loops beside the copy)")


def waiting_import(args, tmp):
    """An import of DEMO.EQP that has read the file and now waits for its standard input."""
    process = subprocess.Popen([eqptool(args), "import", "DEMO.EQP", "-"], cwd=tmp, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(0.5)  # long enough to have read the file; a slower start only makes the case weaker
    return process


def expect_refused(process, csv):
    out, err = process.communicate(csv, timeout=10)
    if process.returncode == 0:
        raise harness.Failure(f"the waiting import wrote its stale copy: {out}")
    wanted = "changed 1 unit in it since it was loaded; nothing was written"
    if wanted not in err or err.count("\n") != 1:
        raise harness.Failure(f"the refusal does not say what changed: {err!r}")


def test_an_import_waiting_for_its_input_never_undoes_a_set(args):
    tmp, path = demo(args)
    old = path.read_bytes()
    importing = waiting_import(args, tmp)
    subprocess.run([eqptool(args), "set", "DEMO.EQP", "10", "SoftAttack=77"], cwd=tmp, check=True,
                   stdout=subprocess.DEVNULL)
    expect_refused(importing, "index,SoftAttack\n5,55\n")
    harness.expect_file_bytes(path, with_soft_attack(old, {10: 77}))
    expect_nothing_left(tmp)


def test_the_editors_save_is_not_undone_by_an_import_that_waited(args):
    tmp, path = demo(args)
    old = path.read_bytes()
    importing = waiting_import(args, tmp)
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        to_list(s, path)
        paste_second_onto_first(s, path)
        ask_save(s)
        quit_after_save(s)
    expect_refused(importing, "index,SoftAttack\n5,55\n")
    if digest(path.read_bytes()) != digest(pasted(old)):
        harness.expect_file_bytes(path, pasted(old))
    expect_nothing_left(tmp)


def test_a_change_while_the_merge_question_waits_is_asked_about_again(args):
    tmp, path = demo(args)
    old = path.read_bytes()
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        to_list(s, path)
        paste_second_onto_first(s, path)
        subprocess.run([eqptool(args), "set", "DEMO.EQP", "10", "SoftAttack=77"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL)
        ask_save(s)
        s.wait_for(lambda screen: screen.find("1 unit differs on disk"), what="the merge question")
        # While the question waits, another program saves again.
        subprocess.run([eqptool(args), "set", "DEMO.EQP", "11", "SoftAttack=78"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL)
        s.send("Enter")  # Merge: with the file as it is now, so it is asked again with both changes
        s.wait_for(lambda screen: screen.find("2 units differ on disk"), what="the question asked again")
        s.send("Enter")
        s.wait_for(lambda screen: screen.find("Merged with the other program's changes"), what="the merge note")
        s.send("Space")
        quit_after_save(s)
    harness.expect_file_bytes(path, pasted(with_soft_attack(old, {10: 77, 11: 78})))
    expect_nothing_left(tmp)


if __name__ == "__main__":
    harness.main([test_sets_beside_show_loops_never_fail_and_never_lose_a_value,
                  test_readers_beside_a_cut_short_save_read_it_as_put_back_side_by_side,
                  test_an_import_waiting_for_its_input_never_undoes_a_set,
                  test_the_editors_save_is_not_undone_by_an_import_that_waited,
                  test_a_change_while_the_merge_question_waits_is_asked_about_again])
