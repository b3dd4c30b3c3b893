"""What the terminal sends around the end of a run never reaches the shell: a click answers on the
button's release, so the program has read all of it before it ends, and input it has not read when
it ends (keys typed ahead while it could not read them) is read and dropped before the terminal's
modes go back. A wrapper runs the program and then reads, as a shell would, whatever is left."""

import copy
import os
import signal
import time
from pathlib import Path

import harness

# The program, then whatever input is left, read without waiting for a line.
_READS_WHAT_IS_LEFT = r"""#!/bin/sh
"$KESTEDIT_PROGRAM" "$@"
status=$?
stty -icanon min 0 time 5
cat > "$LEFT_FILE"
exit $status
"""


def child_of(parent):
    """The process id of `parent`'s one child: the program under the wrapper."""
    for _ in range(500):
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == parent:
                return int(entry.name)
        time.sleep(0.02)
    raise harness.Failure("the program under the wrapper did not start")


def session(args):
    """The program on a demo file under the wrapper, with the file the wrapper writes what is left to."""
    tmp = harness.TempDir()
    demo = harness.make_demo(args, tmp / "DEMO.EQP", units=30, seed=4)
    wrapper = tmp / "reads-what-is-left.sh"
    wrapper.write_text(_READS_WHAT_IS_LEFT)
    wrapper.chmod(0o755)
    wrapped = copy.copy(args)
    wrapped.kestedit = str(wrapper)
    left = tmp / "left"
    env = {"KESTEDIT_PROGRAM": args.kestedit, "LEFT_FILE": str(left)}
    return harness.Session(wrapped, [demo.name], cwd=tmp, env=env), demo, left


def press(row, column):
    return f"\x1b[<0;{column};{row}M".encode()


def release(row, column):
    return f"\x1b[<0;{column};{row}m".encode()


def test_a_click_on_yes_answers_on_the_release(args):
    s, demo, left = session(args)
    with s:
        s.to_list(demo)
        s.send("Escape")
        s.wait_for(lambda screen: screen.find("Really quit?"), what="the quit prompt")
        s.send_bytes(press(27, 38))  # Yes, held down
        s.wait_quiet()
        s.expect(s.screen().find("Really quit?") and not left.exists(),
                 "the press of the button answered before its release")
        s.send_bytes(release(27, 38))
        s.expect(s.exit_status() == 0, "the release on Yes did not end the program with status 0")
        s.expect_terminal_restored()
        s.expect(left.read_bytes() == b"", f"input reached the shell: {left.read_bytes()!r}")
        s.expect(not s.screen().find("[<0;"), "a mouse report was echoed after the end")


def test_keys_typed_while_the_program_could_not_read_are_dropped(args):
    s, demo, left = session(args)
    with s:
        s.to_list(demo)
        program = child_of(s.pid())
        os.kill(program, signal.SIGSTOP)  # it reads nothing now: what is sent waits in the terminal
        s.send_bytes(b"typed ahead" + press(5, 5))
        time.sleep(0.3)
        os.kill(program, signal.SIGTERM)
        os.kill(program, signal.SIGCONT)
        s.expect(s.exit_status() == 128 + signal.SIGTERM, "SIGTERM did not end the program")
        s.expect_terminal_restored()
        s.expect(left.read_bytes() == b"", f"input reached the shell: {left.read_bytes()!r}")
        s.expect(not s.screen().find("typed ahead"), "the keys typed ahead were echoed after the end")


if __name__ == "__main__":
    harness.main([test_a_click_on_yes_answers_on_the_release,
                  test_keys_typed_while_the_program_could_not_read_are_dropped])
