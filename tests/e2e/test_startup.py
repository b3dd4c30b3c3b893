"""Start-up in a real terminal: title, list frame, ending by signal, refusal, a small terminal."""

import signal

import harness

TITLE = "KESTRAN EQUIPMENT EDITOR"
USAGE = ["", "Usage: kestedit <equipmentfile.eqp>", "Example: kestedit vedodozi.eqp", ""]


def title_shown(screen):
    return screen.at(24, 26, len(TITLE)) == TITLE


def test_title_list_and_sigterm(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=1)
    first_name = harness.record_name(demo, 1)[:17]
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.wait_for(lambda screen: title_shown(screen) and s.styled().console_colours(24, 26) == (14, 4),
                   what="the title, yellow on red")

        s.send("Space")
        s.wait_for(lambda screen: screen.at(3, 3, len(first_name)) == first_name
                   and screen.at(1, 1) == "╔" and screen.at(50, 1) == "╚",
                   what="unit 1 at row 3, column 3 in the list's frame")

        s.kill(signal.SIGTERM)
        s.expect(s.exit_status() == 128 + signal.SIGTERM, "SIGTERM did not end the program with 143")
        s.expect_terminal_restored()


def test_missing_file_prints_usage(args):
    tmp = harness.TempDir()
    with harness.Session(args, ["NOSUCH"], cwd=tmp) as s:
        s.expect(s.exit_status() == 1, "a missing file does not end with status 1")
        rows = [row.rstrip() for row in s.text()]
        s.expect(rows[:5] == ["kestedit: NOSUCH.EQP: No such file or directory"] + USAGE,
                 "the reason and the usage lines are not what the shell shows")
        s.expect_terminal_restored()
    if list(tmp.path.iterdir()):
        raise harness.Failure(f"the refusal left files behind: {list(tmp.path.iterdir())}")


def test_small_terminal_shows_size_note(args):
    tmp = harness.TempDir()
    harness.make_demo(args, tmp / "DEMO.EQP")
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp, width=72, height=40) as s:
        note = harness.size_note(72, 40)
        s.wait_for(lambda screen: [row.strip() for row in screen.rows if row.strip()] == note,
                   what="the size note and nothing else")

        s.send("Space")  # dropped: the title must still wait for its key
        s.wait_quiet()
        s.resize(80, 50)
        s.wait_for(lambda screen: title_shown(screen) and screen.at(21, 16) == "╔" and screen.at(30, 65) == "╝"
                   and screen.at(1, 1, 80) == "░" * 80,
                   what="the title after enlarging, its window and the shaded background intact")

        s.send("Space")
        s.wait_for(lambda screen: screen.at(1, 1) == "╔", what="the list after a key")
        s.kill(signal.SIGTERM)
        s.exit_status()


if __name__ == "__main__":
    harness.main([test_title_list_and_sigterm, test_missing_file_prints_usage, test_small_terminal_shows_size_note])
