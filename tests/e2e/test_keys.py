"""Keys read whole in a real terminal: junk sequences, modified keys and pasted text change nothing,
a paste while a name is edited appends it, a burst of typed characters loses none, and the terminal's
answer that it has the synchronized update is no key and holds every later frame back until whole."""

import re
import signal
import time

import harness


# Sequences a terminal may send that are no key of the program. Read as Escape and
# characters, each would have been commands: P moves down, R and p paste, c copies.
JUNK = (b"\x1b[999~" b"\x1b[1;5A" b"\x1b[1;5P" b"\x1b[15;2~" b"\x1b[2;5R" b"\x1b[?1;2c" b"\x1b]0;cpR\x07"
        b"\x1b]2;PcpR\x1b\\" b"\x1bp" b"\x1bc" b"\x1bR" b"\x1b[<0;10;20M" b"\x1b[I" b"\x1b[O" b"\x1bO5P"
        b"\x1bP1$rpc\x1b\\" b"\x1b[2;5~")


def highlighted(s, row, column):
    return s.styled().console_colours(row, column) == harness.HIGHLIGHT


def expect_paste_mode_off(output, way_out, timeout=30):
    # tmux hands the output to the recording's own process, which may still be writing its end.
    deadline = time.monotonic() + timeout
    while True:
        written = output.read_bytes()
        off = written.rfind(b"\x1b[?2004l")
        if off >= 0 and written.rfind(b"\x1b[?2004h") < off:
            return
        if time.monotonic() > deadline:
            raise harness.Failure(f"bracketed paste is still on after {way_out}")
        time.sleep(0.05)


def list_on_unit_2(s, demo, output):
    """Records what the program writes in `output`, opens the list, moves to unit 2; returns the rows shown."""
    s.record_output(output)
    s.to_list(demo)
    s.send("Down")
    s.wait_for(lambda screen: highlighted(s, 5, 3), what="unit 2 highlighted")
    s.wait_quiet()
    return s.styled().raw_rows


def test_junk_modified_keys_and_a_paste_in_the_list_change_nothing(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=5)
    original = demo.read_bytes()
    output = tmp / "output"
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        before = list_on_unit_2(s, demo, output)

        s.send_bytes(JUNK)
        s.send("C-Up", "C-Down", "M-Up", "S-F5", "C-F1", "M-p", "M-c", "M-R", "C-Left", "M-Enter", "S-IC")
        s.paste("cpRHPKM\rpc\x1bR and more text: p c P\r")
        s.wait_quiet()
        s.expect(s.styled().raw_rows == before, "junk, modified keys or pasted text changed the list")
        # The cursor keys in the terminal's application mode, the keypad left numeric: its keys
        # send the characters they show, which some terminals lose in the application mode.
        s.expect(s.keypad_modes() == (True, False), f"(cursor keys, keypad) modes are {s.keypad_modes()}")

        # Shift with an arrow moves like the arrow.
        s.send("S-Down")
        s.wait_for(lambda screen: highlighted(s, 7, 3), what="unit 3 highlighted after Shift+Down")
        s.quit_without_saving()
        s.expect_terminal_restored()
    harness.expect_file_bytes(demo, original)
    # The paste above proves it was on (else its letters had been commands); it must be off at the end.
    expect_paste_mode_off(output, "quitting")


def test_a_paste_while_a_name_is_edited_appends_it(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=30, seed=2)
    original = demo.read_bytes()
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.to_list(demo)
        s.send("Enter")
        s.wait_for(lambda screen: screen.find(harness.record_name(demo, 1)), what="the editor")
        s.send("Enter")
        s.send(*["BSpace"] * 20)
        s.type("Ab")
        s.wait_for(lambda screen: screen.at(19, 40, 3) == "Ab_", what="the name being edited")
        # Refused characters are skipped, Enter and Escape in it do not act, 16 characters at most.
        s.paste("c-1 é!\rxZ\x1b.: ends here")
        s.wait_for(lambda screen: screen.find("Abc-1 xZ.: ends _"), what="the pasted name")
        s.send("Enter", "Escape")
        s.save_and_quit()
    expected = bytearray(original)
    start = 2 + 50
    expected[start:start + 20] = b"Abc-1 xZ.: ends ".ljust(20, b"\0")
    harness.expect_file_bytes(demo, expected)


def test_typed_bursts_lose_no_key(args):
    for lang in ("C.UTF-8", "C"):
        tmp = harness.TempDir()
        demo = harness.make_demo(args, tmp / "DEMO.EQP", units=30, seed=2)
        with harness.Session(args, ["DEMO.EQP"], cwd=tmp, lang=lang) as s:
            s.to_list(demo)
            s.send("Enter")
            s.send("Enter")
            s.send(*["BSpace"] * 20)
            s.type("AéB")  # one write: A, é (no name character), B
            s.send("Enter", "Escape")
            s.save_and_quit()
        name = harness.record_name(demo, 1)
        if name != "AB":
            raise harness.Failure(f"LANG={lang}: typing AéB in one burst made the name {name!r}, not 'AB'")


def test_bracketed_paste_is_switched_off_after_a_signal(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=30, seed=2)
    output = tmp / "output"
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.record_output(output)
        s.to_list(demo)
        s.kill(signal.SIGTERM)
        s.expect(s.exit_status() == 128 + signal.SIGTERM, "SIGTERM did not end the program")
        s.expect_terminal_restored()
    expect_paste_mode_off(output, "SIGTERM")


SYNC_BEGIN, SYNC_END = b"\x1b[?2026h", b"\x1b[?2026l"


def test_synchronized_update_answer_wraps_the_frames_after_it(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=30, seed=2)
    output = tmp / "output"
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        before = list_on_unit_2(s, demo, output)
        s.expect(SYNC_BEGIN not in output.read_bytes(), "a frame was held back before the terminal said it can")
        # tmux does not answer the question, so the answer comes as the terminal would send it.
        s.send_bytes(b"\x1b[?2026;2$y")
        s.wait_quiet()
        s.expect(s.styled().raw_rows == before, "the terminal's answer changed the list")
        s.send("Down")
        s.wait_for(lambda screen: highlighted(s, 7, 3), what="unit 3 highlighted")
        s.send("Down")
        s.wait_for(lambda screen: highlighted(s, 9, 3), what="unit 4 highlighted")
        s.quit_without_saving()
        s.expect_terminal_restored()
    expect_paste_mode_off(output, "quitting")  # so the recording holds every frame
    written = output.read_bytes()
    first, last = written.find(SYNC_BEGIN), written.rfind(SYNC_END)
    held = written[first:last + len(SYNC_END)] if 0 <= first < last else b""
    frames = re.fullmatch(rb"(?:\x1b\[\?2026h(?:(?!\x1b\[\?2026[hl]).)+\x1b\[\?2026l)+", held, re.DOTALL)
    if frames is None or held.count(SYNC_BEGIN) < 3:
        raise harness.Failure(f"the frames after the answer are not each held back whole: {held!r}")


if __name__ == "__main__":
    harness.main([test_junk_modified_keys_and_a_paste_in_the_list_change_nothing,
                  test_a_paste_while_a_name_is_edited_appends_it,
                  test_typed_bursts_lose_no_key,
                  test_bracketed_paste_is_switched_off_after_a_signal,
                  test_synchronized_update_answer_wraps_the_frames_after_it])
