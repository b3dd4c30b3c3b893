"""Restore in a real terminal, of a rescue copy and of a journal, onto a file that eqptool changed
after the run ended: the window says what another program changed and which field both changed,
V shows the copy's changes before anything is restored, and after Restore and a save the file holds
the copy's changes with the other program's change kept, and nothing is left beside it."""

import signal
import subprocess
from pathlib import Path

import harness

COST = 41  # the offset of Cost in a record
KINDS = {
    # kind: (how the run ends, the window's heading, its kind line, the copy's name)
    "rescue": (signal.SIGHUP, harness.KEPT,
               "It is a rescue copy, written when a run ended early.", "copy"),
    "journal": (signal.SIGKILL, harness.JOURNALLED,
                "It is the journal of a run that was killed.", "journal"),
}


def eqptool(args):
    """eqptool is built beside the editor, in its own folder."""
    return str(Path(args.kestedit).parent / "eqptool" / "eqptool")


def set_cost(args, folder, unit, cost):
    subprocess.run([eqptool(args), "set", "DEMO.EQP", str(unit), f"Cost={cost}"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)


def offset(unit, field):
    return 2 + 50 * unit + field


def window_text(screen):
    """The restore window's lines of text below the path, as one line."""
    return " ".join(" ".join(screen.at(row, 11, 60).split()) for row in range(20, 28)).strip()


def restore_over_a_change_by_eqptool(args, kind):
    end, heading, kind_line, noun = KINDS[kind]
    tmp = harness.TempDir()
    path = harness.make_demo(args, tmp / "DEMO.EQP", units=60, seed=5)
    data = path.read_bytes()
    ours = bytearray(data[:52] + harness.pasted_record(data, 2, 1) + data[102:])
    if ours[offset(1, COST)] == data[offset(1, COST)]:
        raise harness.Failure("the demo's units 1 and 2 cost the same: the paste changes no Cost")
    # The other program's values: unit 5's Cost alone, and unit 1's Cost, which the paste changed too.
    theirs5 = (data[offset(5, COST)] + 7) % 200
    theirs1 = next(cost for cost in range(1, 200) if cost not in (data[offset(1, COST)], ours[offset(1, COST)]))

    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.to_list(path)
        s.paste_unit_2_onto_1(harness.record_name(path, 2))
        if kind == "journal":
            s.wait_for(lambda _: (tmp / "DEMO.EQP.journal").exists(), what="the journal of the paste")
        s.kill(end)
        s.exit_status()
    harness.expect_file_bytes(path, data)
    set_cost(args, tmp, 5, theirs5)
    set_cost(args, tmp, 1, theirs1)
    changed = bytearray(data)
    changed[offset(5, COST)] = theirs5
    changed[offset(1, COST)] = theirs1
    harness.expect_file_bytes(path, bytes(changed))

    # Unit 5, which the copy leaves alone, is kept as it is; how many fields of the units it changes
    # another program changed alone depends on what the copy knows of them, so only the start and end are told.
    told = f"{kind_line} 1 unit differs from the file as it is now. The file changed since the {noun} began"
    both = f"1 field both changed takes the {noun}'s value: unit 1: Cost."
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.past_title()
        s.wait_for(lambda screen: screen.find(heading) and told in window_text(screen)
                   and window_text(screen).endswith(both) and screen.find("Restore"),
                   what=f"the window telling what the {kind} would change")
        s.type("v")
        s.wait_for(lambda screen: screen.find("Restore would change 1 unit of the file as it is now:")
                   and any(screen.at(row, 9, 64).startswith("    Cost: ") and "(both)" in screen.at(row, 9, 64)
                           for row in range(7, 45)),
                   what=f"the {kind}'s changes, the Cost both changed marked")
        s.send("Escape")
        s.wait_for(lambda screen: screen.find(heading), what="the restore window again")
        harness.expect_file_bytes(path, bytes(changed))
        s.type("r")
        s.wait_list(harness.record_name(path, 2))
        s.save_and_quit()
    # The copy's unit 1 (its Cost over the other program's), and unit 5 as the other program left it.
    expected = bytearray(ours)
    expected[offset(5, COST)] = theirs5
    harness.expect_file_bytes(path, bytes(expected))
    leftovers = sorted(p.name for p in tmp.path.iterdir() if p.name != "DEMO.EQP")
    if leftovers:
        raise harness.Failure(f"left beside the file after the restore was saved: {leftovers}")


def test_a_journal_restored_over_a_change_by_eqptool(args):
    restore_over_a_change_by_eqptool(args, "journal")


def test_a_rescue_copy_restored_over_a_change_by_eqptool(args):
    restore_over_a_change_by_eqptool(args, "rescue")


if __name__ == "__main__":
    harness.main([test_a_journal_restored_over_a_change_by_eqptool,
                  test_a_rescue_copy_restored_over_a_change_by_eqptool])
