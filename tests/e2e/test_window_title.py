"""The window title names the file and whether it is saved, and the title the terminal had is back on
every way out; a terminal that takes no title is sent none."""

import os
import time

import harness

BEFORE = "the shell's title"
# Titles set the xterm family's way, and by the description's tsl and fsl (whose smcup and rmcup,
# unlike xterm's, keep no title of their own).
TITLED = ("xterm-256color", "tmux-256color")


def demo(args):
    tmp = harness.TempDir()
    path = harness.make_demo(args, tmp / "DEMO.EQP", units=420, seed=3)
    return tmp, path, path.read_bytes()


def release_wrapper(s, timeout=30):
    """Once the program is gone (it drops what was typed ahead as it ends), lets the wrapper go on."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            os.kill(s.pid(), 0)
        except ProcessLookupError:
            break
        if time.monotonic() > deadline:
            raise harness.Failure("the program did not end")
        time.sleep(0.05)
    s.send("Enter")


def started(s):
    s.wait_for(lambda screen: screen.find("KESTRAN EQUIPMENT EDITOR"), what="the title screen")
    s.wait_for_title("kestedit: DEMO.EQP", what="the file named in the title")
    s.send("Space")
    s.wait_for(lambda screen: screen.find("╔"), what="the list")


def test_set_marked_unsaved_and_given_back_on_quitting(args, server):
    for term in TITLED:
        quit_in(args, server, term)


def quit_in(args, server, term):
    tmp, path, data = demo(args)
    with server.session(args, ["DEMO.EQP"], cwd=tmp, term=term, env={"E2E_TITLE": BEFORE}) as s:
        started(s)
        s.type("c")
        s.wait_for(lambda screen: screen.find("Unit copied"), what="the copy popup")
        s.send("Down")
        s.type("p")
        s.wait_for_title("kestedit: DEMO.EQP *", what="the unsaved mark in the title")
        s.type("u")
        s.wait_for_title("kestedit: DEMO.EQP", what="the mark gone with the change undone")
        s.send("Escape")
        s.wait_for(lambda screen: screen.find("Really quit?"), what="Really quit?")
        s.type("y")  # a letter answers at once
        s.wait_for_title(BEFORE, what="the terminal's own title back after quitting")
        release_wrapper(s)
        s.expect(s.exit_status() == 0, "quitting did not end with status 0")
    if path.read_bytes() != data:
        raise harness.Failure("the file changed without a save")


def test_given_back_when_ended_by_a_signal(args, server):
    for term in TITLED:
        tmp, _, _ = demo(args)
        with server.session(args, ["DEMO.EQP"], cwd=tmp, term=term, env={"E2E_TITLE": BEFORE}) as s:
            started(s)
            s.kill()
            s.wait_for_title(BEFORE, what=f"{term}: the terminal's own title back after SIGTERM")
            release_wrapper(s)
            s.expect(s.exit_status() == 143, f"{term}: SIGTERM did not end with status 143")


def test_never_sent_where_the_terminal_takes_none(args, server):
    for term in ("linux", "screen"):
        tmp, _, _ = demo(args)
        with server.session(args, ["DEMO.EQP"], cwd=tmp, term=term, env={"E2E_TITLE": BEFORE}) as s:
            s.wait_for(lambda screen: screen.find("KESTRAN EQUIPMENT EDITOR"), what=f"{term}: the title screen")
            s.send("Space")
            s.wait_for(lambda screen: screen.find("Really quit?") is None and not screen.find("KESTRAN"),
                       what=f"{term}: the list")
            s.wait_quiet()
            s.expect(s.title() == BEFORE, f"{term}: a title was sent: {s.title()!r}")
            s.send("Escape")
            s.wait_for(lambda screen: screen.find("Really quit?"), what=f"{term}: Really quit?")
            s.send("Enter")
            s.wait_quiet()
            s.expect(s.title() == BEFORE, f"{term}: the title changed: {s.title()!r}")
            release_wrapper(s)
            s.expect(s.exit_status() == 0, f"{term}: quitting did not end with status 0")


if __name__ == "__main__":
    with harness.SharedServer() as shared:
        harness.main(harness.sharing(shared, (
            test_set_marked_unsaved_and_given_back_on_quitting, test_given_back_when_ended_by_a_signal,
            test_never_sent_where_the_terminal_takes_none)))
