"""The mouse in a real terminal: tmux hands the program the reports it asks for. The wheel
moves the list's highlight and never a value, a click highlights a unit and a double click
opens it, a click answers a prompt; the mouse modes are off again on every way out. And
Escape sent with a key's sequence in one burst is Alt with that key, which does nothing."""

import signal

import harness
from test_keys import highlighted


def press(row, column):
    return f"\x1b[<0;{column};{row}M\x1b[<0;{column};{row}m".encode()


def wheel(down, row=10, column=10):
    return f"\x1b[<{65 if down else 64};{column};{row}M".encode()


def test_the_wheel_and_clicks_in_the_list_editor_and_prompt(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=3)
    original = demo.read_bytes()
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.to_list(demo)
        s.expect(s.mouse_modes() == (True, True), "the program did not ask for mouse reports in the SGR form")

        s.send_bytes(wheel(down=True) * 2)
        s.wait_for(lambda _: highlighted(s, 15, 3), what="unit 7 highlighted after two notches down")
        s.send_bytes(wheel(down=False))
        s.wait_for(lambda _: highlighted(s, 9, 3), what="unit 4 highlighted after a notch up")

        s.send_bytes(press(5, 25))
        s.wait_for(lambda _: highlighted(s, 5, 20) and not highlighted(s, 9, 3), what="unit 25 highlighted by a click")

        # Alt+Insert as some terminals send it: Escape and Insert's sequence in one burst.
        s.send_bytes(b"\x1b\x1b[2~" b"\x1b\x1bOA" b"\x1b\x1b[6~")
        s.wait_quiet()
        s.expect(not s.screen().find("Really quit?") and highlighted(s, 5, 20),
                 "Escape with a key's sequence in one burst acted as Escape or as the key")

        s.send_bytes(press(5, 25) + press(5, 25))
        name = harness.record_name(demo, 25)
        s.wait_for(lambda screen: name in screen.at(19, 14, 54) and screen.at(17, 13, 1) == "╔",
                   what="a double click opened unit 25")
        s.send_bytes(press(24, 20))  # Naval Attack
        s.wait_for(lambda _: s.styled().console_colours(24, 15)[0] == 12, what="Naval Attack selected by a click")
        before = s.screen().rows
        s.send("Enter")
        s.wait_quiet()
        s.send_bytes(wheel(down=True) * 3 + wheel(down=False) + press(24, 33))
        s.send("Enter")
        s.wait_quiet()
        s.expect(s.screen().rows == before, "the wheel or a click changed a value")
        s.send_bytes(wheel(down=True) * 2)
        s.wait_quiet()
        s.expect(s.screen().rows == before, "the wheel changed the editor")

        s.send("Escape")
        s.wait_for(lambda _: highlighted(s, 5, 20), what="back in the list on unit 25")
        s.send("Escape")
        s.wait_for(lambda screen: screen.find("Really quit?"), what="the quit prompt")
        s.send_bytes(press(27, 43))  # No
        s.wait_for(lambda screen: not screen.find("Really quit?"), what="No clicked: back to the list")
        s.send("Escape")
        s.wait_for(lambda screen: screen.find("Really quit?"), what="the quit prompt again")
        s.send_bytes(press(27, 38))  # Yes
        s.expect(s.exit_status() == 0, "a click on Yes did not end the program with status 0")
        s.expect_terminal_restored()
    harness.expect_file_bytes(demo, original)


def test_mouse_modes_are_off_after_a_signal(args):
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=30, seed=2)
    with harness.Session(args, ["DEMO.EQP"], cwd=tmp) as s:
        s.to_list(demo)
        s.expect(s.mouse_modes() == (True, True), "the program did not ask for mouse reports")
        s.kill(signal.SIGTERM)
        s.expect(s.exit_status() == 128 + signal.SIGTERM, "SIGTERM did not end the program")
        s.expect_terminal_restored()


if __name__ == "__main__":
    harness.main([test_the_wheel_and_clicks_in_the_list_editor_and_prompt,
                  test_mouse_modes_are_off_after_a_signal])
