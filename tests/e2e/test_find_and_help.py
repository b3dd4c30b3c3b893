"""Finding a unit by part of its name with / and n, the help window on F1, and Home, in a real terminal:
the highlight lands where the arrows would have put it, and quitting leaves the file's bytes as they were."""

import harness

LIST_COLUMNS = (3, 20, 40, 60)
HELP_LINE = "H P K M R act as the arrows and Insert,"


def names_of(path, count):
    """Every unit's name, its trailing blanks and NULs left out, as the find compares them."""
    return {unit: harness.record_name(path, unit).rstrip(" ") for unit in range(1, count + 1)}


def next_match(names, text, after):
    count = len(names)
    for step in range(1, count + 1):
        unit = (after - 1 + step) % count + 1
        if text.upper() in names[unit].upper():
            return unit
    return None


def cell_of(unit):
    """Where the highlighted name stands when the highlight got there from unit 1 by Down alone."""
    column, row = (unit - 1) // 23 + 1, (unit - 1) % 23 + 1
    first = max(1, column - 3)
    return 2 * row + 1, LIST_COLUMNS[column - first]


def highlighted(s, unit, names):
    row, column = cell_of(unit)
    return (s.styled().console_colours(row, column) == harness.HIGHLIGHT
            and s.screen().at(row, column, 17).rstrip() == names[unit][:17].rstrip())


def test_find_help_home(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=3)
    original = demo.read_bytes()
    names = names_of(demo, 420)
    # Part of a name far down the list, typed in other letter case.
    text = names[300][1:5].swapcase()
    first = next_match(names, text, 1)
    second = next_match(names, text, first)
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.past_title()
        s.wait_for(lambda screen: highlighted(s, 1, names), what="the list on unit 1")

        s.type("/")
        s.wait_for(lambda screen: screen.find("Find: _"), what="the find prompt")
        s.type(text)
        s.send("Enter")
        s.wait_for(lambda screen: not screen.find("Find:") and highlighted(s, first, names),
                   what=f"unit {first} found and highlighted")
        s.type("n")
        s.wait_for(lambda screen: highlighted(s, second, names), what=f"unit {second} found again with n")

        s.type("/")
        s.wait_for(lambda screen: screen.find(f"Find [{text}]: _"), what="the find prompt again, the last find its default")
        s.type("zq#zq")
        s.send("Enter")
        s.wait_for(lambda screen: screen.find("No unit name holds that."), what="the note that nothing matched")
        s.send("Escape")
        s.wait_for(lambda screen: not screen.find("Find [") and highlighted(s, second, names),
                   what="the prompt closed, the highlight where it was")

        before = s.screen().rows
        s.send("F1")
        s.wait_for(lambda screen: screen.find(HELP_LINE) and screen.find("find a name"), what="the list's help")
        s.type("x")
        s.wait_for(lambda screen: screen.rows == before, what="the list exactly as before the help")

        s.send("Home")
        s.wait_for(lambda screen: highlighted(s, 1, names), what="Home on unit 1")
        s.send("Escape")
        s.wait_for(lambda screen: screen.at(24, 35, 12) == "Really quit?", what="the quit prompt")
        s.send("F1")
        s.wait_for(lambda screen: screen.find("Yes or No"), what="the prompt's help")
        s.send("Escape")  # any key closes it, Escape too: the prompt stays
        s.wait_for(lambda screen: not screen.find(HELP_LINE) and screen.at(24, 35, 12) == "Really quit?",
                   what="the quit prompt again")
        s.send("Enter")
        s.expect(s.exit_status() == 0, "quitting did not end the program with status 0")
        s.expect_terminal_restored()
    harness.expect_file_bytes(demo, original)


def test_command_line(args):
    tmp = harness.TempDir()
    for arguments, status in ((["--bogus"], 2), (["DEMO.EQP", "-V"], 0)):
        with harness.Session(args, arguments, cwd=tmp) as s:
            s.expect(s.exit_status() == status, f"kestedit {' '.join(arguments)} did not end with status {status}")
            expected = "unknown option \"--bogus\" (see \"kestedit --help\")" if status == 2 else "kestedit "
            s.expect(s.screen().find(expected), f"kestedit {' '.join(arguments)} did not say {expected!r}")
    if (tmp / "--BOGUS.EQP").exists():
        raise harness.Failure("an option was taken as a file name")


if __name__ == "__main__":
    harness.main([test_find_help_home, test_command_line])
