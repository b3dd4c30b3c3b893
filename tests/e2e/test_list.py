"""A whole edit in a real terminal: copy a unit onto another, save, quit, and check the file's bytes."""

import harness


def highlighted_at(s, row, column):
    return s.styled().console_colours(row, column) == harness.HIGHLIGHT


def test_copy_paste_save_quit(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=3)
    original = demo.read_bytes()
    source, target = 5, 9
    if any(harness.record(original, source)[b] == harness.record(original, target)[b] for b in harness.RAW_BYTES):
        raise harness.Failure("the generated units share a raw byte: the test would not see it copied")
    with harness.Session(args, ["demo"], cwd=tmp) as s:
        s.past_title()
        s.wait_for(lambda screen: screen.at(1, 1) == "╔", what="the list")

        for _ in range(source - 1):
            s.send("Down")
        s.wait_for(lambda screen: highlighted_at(s, 2 * source + 1, 3), what=f"unit {source} highlighted")
        s.type("c")
        s.wait_for(lambda screen: screen.find("Unit copied"), what="the copy popup")
        s.wait_for(lambda screen: not screen.find("Unit copied"), what="the copy popup to be covered")

        for _ in range(target - source):
            s.send("Down")
        s.wait_for(lambda screen: highlighted_at(s, 2 * target + 1, 3), what=f"unit {target} highlighted")
        s.type("p")
        s.wait_for(lambda screen: screen.find("Unit pasted"), what="the paste popup")
        name = harness.record_name(demo, source)[:17]
        s.wait_for(lambda screen: not screen.find("Unit pasted") and screen.at(2 * target + 1, 3, len(name)) == name,
                   what="the paste popup covered and the pasted name shown in the list")

        s.save_and_quit()
        s.expect_terminal_restored()

    expected = bytearray(original)
    start = 2 + 50 * target
    expected[start:start + 50] = harness.pasted_record(original, source, target)
    harness.expect_file_bytes(demo, expected)


if __name__ == "__main__":
    harness.main([test_copy_paste_save_quit])
