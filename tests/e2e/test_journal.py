"""The journal in a real terminal: a seeded random run of pastes, undos and redos, the program
killed with SIGKILL at a random moment, and what the journal then holds is exactly every step the
screen had shown before the last key was read (and at most the one whose keys were on their way);
Restore at the next start and a save write exactly those units. A save removes the journal."""

import random
import signal
import struct

import harness

UNITS_IN_VIEW = 10   # units 1 to 10, column 1 of the list: row 1 + 2 * unit
RUNS = 3


def read_journal(data):
    """Every whole step of a journal's bytes: (unit, before, after) lists; a torn tail is left out."""
    magic = b"KESTJNL2"
    if not data.startswith(magic):
        raise harness.Failure("the journal does not start with its magic")
    at = len(magic)
    (path_length,) = struct.unpack_from("<I", data, at)
    # the path, the base's identity, its unit count, the process and its start, the header's checksum
    at += 4 + path_length + 5 * 8 + 4 + 2 * 8 + 8
    steps = []
    while at + 4 <= len(data):
        (length,) = struct.unpack_from("<I", data, at)
        end = at + 4 + length + 8
        if end > len(data):
            break
        (count,) = struct.unpack_from("<I", data, at + 4)
        changes = []
        for i in range(count):
            start = at + 8 + i * 104
            (unit,) = struct.unpack_from("<I", data, start)
            changes.append((unit, data[start + 4:start + 54], data[start + 54:start + 104]))
        steps.append(changes)
        at = end
    return steps


def replayed(original, steps):
    """The file's bytes with every step's records after applied in order."""
    data = bytearray(original)
    for step in steps:
        for unit, _, after in step:
            data[2 + 50 * unit:2 + 50 * unit + 50] = after
    return bytes(data)


def check(condition, message):
    """A check made once the program and its pane are gone: no screen to dump."""
    if not condition:
        raise harness.Failure(message)


def name_of(record):
    return record[:20].rstrip(b"\0").decode("cp437")


class Model:
    """The editor's units and history as the test expects them."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.steps = []  # (unit, before, after)
        self.done = 0
        self.highlighted = 1
        self.copied = None

    def record(self, unit):
        return bytes(harness.record(self.data, unit))

    def put(self, unit, record):
        self.data[2 + 50 * unit:2 + 50 * unit + 50] = record


def move_keys(model, unit):
    keys = ["Down" if unit > model.highlighted else "Up"] * abs(unit - model.highlighted)
    model.highlighted = unit
    return keys


def next_action(rng, model):
    """The keys of a random step and the check that the screen shows it, with the model moved on."""
    choices = ["paste", "paste"]
    if model.done > 0:
        choices.append("undo")
    if model.done < len(model.steps):
        choices.append("redo")
    kind = rng.choice(choices)
    if kind == "paste":
        while True:
            source, target = rng.sample(range(1, UNITS_IN_VIEW + 1), 2)
            if name_of(model.record(source)) != name_of(model.record(target)):
                break
        keys = move_keys(model, source) + ["c"] + move_keys(model, target) + ["p"]
        before = model.record(target)
        after = harness.pasted_record(model.data, source, target)
        del model.steps[model.done:]
        model.steps.append((target, before, after))
        model.done += 1
        model.put(target, after)
        unit, shown = target, after
    elif kind == "undo":
        model.done -= 1
        unit, before, _ = model.steps[model.done]
        model.put(unit, before)
        model.highlighted = unit
        keys, shown = ["u"], before
    else:
        unit, _, after = model.steps[model.done]
        model.done += 1
        model.put(unit, after)
        model.highlighted = unit
        keys, shown = ["C-y"], after
    name = name_of(shown)[:17]  # as much as the list's column shows

    def on_screen(s):
        return lambda screen: (screen.at(1 + 2 * unit, 3, len(name)) == name and not screen.find("Unit pasted")
                               and s.highlighted(unit))

    return kind, keys, on_screen


def send_keys(s, keys):
    for key in keys:
        if len(key) == 1:
            s.type(key)
        else:
            s.send(key)


def test_a_kill_loses_no_step_the_screen_showed(args):
    for run in range(RUNS):
        rng = random.Random(20261225 + run)
        tmp = harness.TempDir()
        demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=7 + run)
        original = demo.read_bytes()
        model = Model(original)
        states = [bytes(model.data)]
        actions = rng.randint(3, 8)
        with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
            s.to_list(demo)
            for number in range(actions):
                kind, keys, on_screen = next_action(rng, model)
                send_keys(s, keys)
                s.wait_for(on_screen(s), what=f"run {run}, step {number}: the {kind} shown")
                states.append(bytes(model.data))
            # A key that changes nothing, read once the last step was shown: that step is on disk by now.
            below = model.highlighted + 1
            send_keys(s, move_keys(model, below))
            s.wait_for(lambda _: s.highlighted(below),
                       what=f"run {run}: unit {below} highlighted")
            # Sometimes one more key is on its way when the kill comes: its step may or may not be kept.
            in_flight = rng.random() < 0.5
            if in_flight:
                _, keys, _ = next_action(rng, model)
                send_keys(s, keys)
            s.kill(signal.SIGKILL)
            s.exit_status()
        harness.expect_file_bytes(demo, original)
        journals = sorted(p for p in tmp.path.iterdir() if p.name.startswith("DEMO.EQP.journal"))
        kept = [states[-1]] + ([bytes(model.data)] if in_flight else [])
        check(len(journals) <= 1, f"run {run}: more than one journal beside the file: {journals}")
        # Undone back to the file, nothing is unsaved and no journal is left.
        restored = replayed(original, read_journal(journals[0].read_bytes())) if journals else original
        check(restored in kept, f"run {run}: the journal holds a state other than the last shown")
        check(bool(journals) == (restored != original), f"run {run}: a journal only while a change is unsaved")
        if not journals:
            continue
        # The next start offers it; Restore and a save give exactly those units, and leave nothing beside.
        with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
            s.past_title()
            s.wait_for(lambda screen: screen.find(harness.JOURNALLED) and screen.find("DEMO.EQP.journal")
                       and screen.find("Restore"), what=f"run {run}: the window offering the journal")
            s.type("r")
            s.wait_for(lambda screen: not screen.find(harness.JOURNALLED) and screen.at(3, 3, 1) != " ",
                       what=f"run {run}: the list after Restore")
            s.save_and_quit()
        harness.expect_file_bytes(demo, restored)
        leftovers = sorted(p.name for p in tmp.path.iterdir() if p.name != "DEMO.EQP")
        check(not leftovers, f"run {run}: left beside the file after the restore was saved: {leftovers}")


def test_a_save_removes_the_journal(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=3)
    original = demo.read_bytes()
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.to_list(demo)
        s.type("c")
        s.send("Down")
        s.type("p")
        s.wait_for(lambda screen: screen.find("Unit pasted"), what="the paste")
        # Synced once the screen shows the step, before the next key is read.
        journal = tmp / "DEMO.EQP.journal"
        s.wait_for(lambda _: journal.exists(), what="the journal while a change is unsaved")
        s.save_and_quit()
    harness.expect_file_bytes(demo, original[:102] + harness.pasted_record(original, 1, 2) + original[152:])
    leftovers = sorted(p.name for p in tmp.path.iterdir() if p.name != "DEMO.EQP")
    check(not leftovers, f"nothing should be left beside the saved file: {leftovers}")


if __name__ == "__main__":
    harness.main([test_a_kill_loses_no_step_the_screen_showed, test_a_save_removes_the_journal])
