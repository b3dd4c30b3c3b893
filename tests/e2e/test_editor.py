"""The unit editor in a real terminal: the form of a generated unit, edits that reach the file, and
a value being stepped that an end signal does not keep."""

import signal

import harness


def name_start(length):
    # Python's round() goes half to even, as the editor's centring does.
    return round(41 - length / 2)


def open_list(s):
    s.past_title()
    s.wait_for(lambda screen: screen.at(1, 1) == "╔", what="the list")


def move_down(s, steps, unit):
    for _ in range(steps):
        s.send("Down")
    s.wait_for(lambda screen: s.highlighted(unit), what=f"unit {unit} highlighted")


def open_editor(s, name):
    s.send("Enter")
    start = name_start(len(name))
    s.wait_for(lambda screen: screen.at(19, start, len(name)) == name and screen.find("Air capability:"),
               what=f"the editor on {name!r}")


def test_form_of_a_generated_unit(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=2)
    unit = 6  # the generator gives unit 6 Type 6, whose Soft Attack is bracketed
    data = harness.record(demo.read_bytes(), unit)
    if data[20] != 6:
        raise harness.Failure(f"unit {unit} has Type {data[20]}, the test needs 6")
    name = harness.record_name(demo, unit)
    soft = str(data[21])
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        open_list(s)
        move_down(s, unit - 1, unit)
        start = name_start(len(name))
        bracketed = "[" + soft + "]"
        open_editor(s, name)
        s.wait_for(lambda screen: s.styled().console_colours(19, start) == (12, 1)
                   and screen.at(21, 15, 12) == "Soft Attack:"
                   and screen.at(21, 37 - len(bracketed), len(bracketed)) == bracketed
                   and screen.at(25, 52, 15) == "    Air-Defense",
                   what=f"the selected name light red on blue, the Soft Attack label at row 21, column 15, "
                        f"its value as {bracketed} ending in column 36, the Type text at columns 52 to 66")

        s.send("Down")
        s.wait_for(lambda screen: s.styled().console_colours(21, 15) == (12, 1)
                   and s.styled().console_colours(19, start) == (15, 1),
                   what="Soft Attack selected and the name no longer light red")

        s.send("Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:") and s.styled().console_colours(25, 40)[1] == 4,
                   what="the editor to close and the list's red given back")


def test_edits_reach_the_file(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=4)
    original = demo.read_bytes()
    raised, renamed, costed = 2, 4, 5
    new_name = "Renamed 4x"
    soft = harness.record(original, raised)[21]
    cost = harness.record(original, costed)[41]
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        open_list(s)

        # Soft Attack of unit 2 up by 3.
        move_down(s, raised - 1, raised)
        open_editor(s, harness.record_name(demo, raised))
        s.send("Down", "Enter", "Up", "Up", "Up")
        s.wait_for(lambda screen: screen.at(21, 33, 3) == f"{soft + 3:3}", what="Soft Attack raised by 3")
        s.send("Enter", "Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:"), what="the editor to close")

        # Unit 4 renamed; the editor opens on Soft Attack, where it was closed.
        move_down(s, renamed - raised, renamed)
        old_name = harness.record_name(demo, renamed)
        open_editor(s, old_name)
        s.send("Up", "Enter")
        s.send(*["BSpace"] * len(old_name))
        s.wait_for(lambda screen: screen.at(19, 41) == "_", what="the name emptied")
        s.type(new_name)
        s.wait_for(lambda screen: screen.at(19, name_start(len(new_name)), len(new_name) + 1) == new_name + "_",
                   what="the new name typed")
        s.send("Enter", "Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:"), what="the editor to close")

        # Cost of unit 5 up two steps: from the name, Down, Right and three Downs reach Cost.
        move_down(s, costed - renamed, costed)
        open_editor(s, harness.record_name(demo, costed))
        s.send("Down", "Right", "Down", "Down", "Down", "Enter", "Up", "Up")
        shown = f"{(cost + 2) * 12:5,}"
        s.wait_for(lambda screen: screen.at(24, 62, 5) == shown, what=f"the cost {shown.strip()}")
        s.send("Enter", "Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:"), what="the editor to close")

        s.save_and_quit()

    expected = bytearray(original)
    expected[2 + 50 * raised + 21] = soft + 3
    start = 2 + 50 * renamed
    expected[start:start + 20] = new_name.encode("cp437").ljust(20, b"\0")
    expected[2 + 50 * costed + 41] = cost + 2
    harness.expect_file_bytes(demo, expected)

def test_typed_values_reach_the_file(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=5)
    original = demo.read_bytes()
    unit = 3
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        open_list(s)
        move_down(s, unit - 1, unit)
        open_editor(s, harness.record_name(demo, unit))

        # Image Number typed past all that stepping reaches in a few keys; 65536 is refused first.
        s.send("Down", "Right", *["Down"] * 9, "Enter")
        s.type("65536")
        s.send("Enter")
        s.wait_for(lambda screen: screen.at(30, 61, 6) == "65536_" and screen.at(33, 15, 19) == "Allowed: 0 to 65535",
                   what="65536 refused, the typed text kept and the note under the fields")
        s.send("BSpace", "BSpace", "BSpace", "BSpace")
        s.wait_for(lambda screen: screen.at(30, 61, 6) == "    6_", what="four digits erased")
        s.type("0000")
        s.wait_for(lambda screen: screen.at(30, 61, 6) == "60000_", what="60000 typed")
        s.send("BSpace")
        s.type("1")
        s.send("Enter")
        s.wait_for(lambda screen: screen.at(30, 61, 6) == "60,001" and screen.at(33, 15, 19) == " " * 19,
                   what="Image Number 60,001 kept and the note gone")

        # The release date typed as month.year, then Soft Attack to its highest value with End.
        s.send(*["Up"] * 8, "Enter")
        s.type("6.41")
        s.send("Enter")
        s.wait_for(lambda screen: screen.at(22, 62, 5) == " 6.41", what="the release date 6.41")
        s.send("Left", "Enter", "End", "Enter")
        s.wait_for(lambda screen: screen.at(22, 33, 3) == "255", what="Hard Attack at 255")
        s.send("Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:"), what="the editor to close")

        s.save_and_quit()

    expected = bytearray(original)
    start = 2 + 50 * unit
    expected[start + 42:start + 44] = (60001).to_bytes(2, "little")
    expected[start + 46] = 6
    expected[start + 47] = 41
    expected[start + 22] = 255
    harness.expect_file_bytes(demo, expected)


def test_an_end_signal_in_a_value_prompt_rescues_only_what_was_kept(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=4)
    original = demo.read_bytes()
    unit = 2
    soft = harness.record(original, unit)[21]
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        open_list(s)
        move_down(s, unit - 1, unit)
        open_editor(s, harness.record_name(demo, unit))
        # Soft Attack up one and kept, then up two more in a prompt still open.
        s.send("Down", "Enter", "Up", "Enter", "Enter", "Up", "Up")
        s.wait_for(lambda screen: screen.at(21, 33, 3) == f"{(soft + 3) % 256:3}"
                   and s.styled().console_colours(21, 15)[0] == 15, what="the prompt open on the third step")
        s.kill(signal.SIGTERM)
        s.expect(s.exit_status() == 143, "SIGTERM did not end the program")
    expected = bytearray(original)
    expected[2 + 50 * unit + 21] = (soft + 1) % 256
    harness.expect_file_bytes(demo, original)
    harness.expect_file_bytes(tmp / "DEMO.EQP.unsaved", expected)


if __name__ == "__main__":
    harness.main([test_form_of_a_generated_unit, test_edits_reach_the_file, test_typed_values_reach_the_file,
                  test_an_end_signal_in_a_value_prompt_rescues_only_what_was_kept])
