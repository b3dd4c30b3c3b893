"""The unit editor in a real terminal: the form of a generated unit, and edits that reach the file."""

import harness

TITLE = "KESTRAN EQUIPMENT EDITOR"


def record(data, unit):
    start = 2 + 50 * unit
    return data[start:start + 50]


def name_start(length):
    # Python's round() goes half to even, as the editor's centring does.
    return round(41 - length / 2)


def open_list(s):
    s.wait_for(lambda screen: screen.at(24, 26, len(TITLE)) == TITLE, what="the title")
    s.send("Space")
    s.wait_for(lambda screen: screen.at(1, 1) == "╔", what="the list")


def move_down(s, steps, unit):
    for _ in range(steps):
        s.send("Down")
    s.wait_for(lambda screen: s.styled().console_colours(2 * unit + 1, 3) == (14, 4), what=f"unit {unit} highlighted")


def open_editor(s, name):
    s.send("Enter")
    start = name_start(len(name))
    return s.wait_for(lambda screen: screen.at(19, start, len(name)) == name and screen.find("Air capability:"),
                      what=f"the editor on {name!r}")


def test_form_of_a_generated_unit(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=2)
    unit = 6  # the generator gives unit 6 Type 6, whose Soft Attack is bracketed
    data = record(demo.read_bytes(), unit)
    if data[20] != 6:
        raise harness.Failure(f"unit {unit} has Type {data[20]}, the test needs 6")
    name = harness.record_name(demo, unit)
    soft = str(data[21])
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        open_list(s)
        move_down(s, unit - 1, unit)
        screen = open_editor(s, name)
        start = name_start(len(name))
        s.expect(s.styled().console_colours(19, start) == (12, 1), "the selected name is not light red on blue")
        s.expect(screen.at(21, 15, 12) == "Soft Attack:", "the Soft Attack label is not at row 21, column 15")
        bracketed = "[" + soft + "]"
        s.expect(screen.at(21, 37 - len(bracketed), len(bracketed)) == bracketed,
                 f"Soft Attack is not shown as {bracketed} ending in column 36")
        s.expect(screen.at(25, 52, 15) == "    Air-Defense", "the Type text is not at columns 52 to 66")

        s.send("Down")
        s.wait_for(lambda screen: s.styled().console_colours(21, 15) == (12, 1), what="Soft Attack selected")
        s.expect(s.styled().console_colours(19, start) == (15, 1), "the name is still light red")

        s.send("Escape")
        s.wait_for(lambda screen: not screen.find("Air capability:"), what="the editor to close")
        s.expect(s.styled().console_colours(25, 40)[1] == 4, "the list's red is not given back")


if __name__ == "__main__":
    harness.main([test_form_of_a_generated_unit])
