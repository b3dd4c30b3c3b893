"""The bash completions of eqptool and kestedit with names made to run as shell code: unit names and file
names holding $(...), backticks, both quotes, a backslash and "!", completed after no quote, ' and ".
Each unit name's reply is put on the command line as readline puts it and read back by bash, which
must give the name whole and run nothing; then units and files through an interactive bash in tmux
(type, Tab, Enter), where readline itself quotes the files; and the numbers kept offers after --remove.
Exits 77 (CTest's skip) when tmux is missing, after the function calls have run."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

EQPTOOL = ""
MAKE_DEMO = ""
COMPLETIONS = ""

# Each name's first two letters are typed; every name runs `touch` on a file of its own if it is
# ever read as code, and "d$HOME" would grow if it were expanded.
UNIT_NAMES = [
    "Zed $(touch P1)",
    "Ba`touch P2`",
    "Qu'ote\"touch P3\"",
    "Wo\\$(touch P4)!x",
    "d$HOME",
    "Yo'$(touch P5)'",
]
FILE_NAMES = ["Fi $(touch P6).EQP", "Fo'`touch P7`\".EQP"]
QUOTES = ["", "'", '"']
MARKERS = ["P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"]

# Each reply as readline puts it on the line: in place of the opening quote when it starts with it, else
# after it, and the closing quote added unless the reply ends in it; then read back by `set --`.
READ_BACK = r"""
for reply in "${COMPREPLY[@]}"; do
  line=$reply
  [[ -n $quote && $line != "$quote"* ]] && line=$quote$line
  [[ -n $quote && $line != *"$quote" ]] && line+=$quote
  eval "set -- $line"
  printf '%s\0' "$#" "$@"
done
"""

# COMP_WORDS (the last word the one being completed), and each reply of the function read back.
REPLY_SCRIPT = r"""
source "$1/eqptool.bash"
source "$1/kestedit.bash"
function=$2 quote=$3
shift 3
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMPREPLY=()
"$function"
""" + READ_BACK

# A text that no unit can be named (the file's names are code page 437, which has no newline) goes
# through the offering itself, as the labels of a coded field do.
OFFER_SCRIPT = r"""
source "$1/eqptool.bash"
quote=$2 word=$3
shift 3
_eqptool_offer "$word" "$@"
""" + READ_BACK


class Failures:
    def __init__(self):
        self.items = []

    def check(self, condition, what):
        if not condition:
            self.items.append(what)


def typed_word(quote, name):
    """What a user types of `name` after `quote`: its first letters, which need no quoting."""
    return quote + re.match(r"[A-Za-z]{1,2}", name).group()


def read_back(output):
    """The argument lists the script printed: a count, then that many arguments, each NUL-ended."""
    fields = output.split("\0")[:-1]
    lists = []
    while fields:
        count = int(fields.pop(0))
        lists.append(fields[:count])
        fields = fields[count:]
    return lists


def make_folder():
    folder = tempfile.mkdtemp(prefix="eqptool_completion_")
    demo = os.path.join(folder, "F.EQP")
    subprocess.run([MAKE_DEMO, demo, "8", "3"], check=True, stdout=subprocess.DEVNULL)
    csv = os.path.join(folder, "names.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("index,name\n")
        for unit, name in enumerate(UNIT_NAMES, start=1):
            f.write(f'{unit},"{name.replace(chr(34), chr(34) * 2)}"\n')
    subprocess.run([EQPTOOL, "import", demo, csv], check=True, stdout=subprocess.DEVNULL)
    os.remove(csv)
    for name in FILE_NAMES:
        shutil.copyfile(demo, os.path.join(folder, name))
    return folder


def ran(folder):
    """The markers a name run as code made, removed so that the next case starts clean."""
    made = [marker for marker in MARKERS if os.path.exists(os.path.join(folder, marker))]
    for marker in made:
        os.remove(os.path.join(folder, marker))
    return made


def run_script(folder, script, args):
    path = os.path.dirname(EQPTOOL) + os.pathsep + os.environ.get("PATH", "")
    return subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "completion", COMPLETIONS, *args],
                          cwd=folder, capture_output=True, text=True, env=dict(os.environ, PATH=path, HOME=folder))


# The replies as they are, one a line.
PLAIN_SCRIPT = r"""
source "$1/eqptool.bash"
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMPREPLY=()
_eqptool
printf '%s\n' "${COMPREPLY[@]}"
"""


def test_kept_numbers(folder, failures):
    """After kept's --remove, the numbers of the copies it lists."""
    # Two rescue copies as the editor leaves them (whole files of the user's own, 0600): their numbers.
    for name in ("F.EQP.unsaved", "F.EQP.unsaved.1"):
        shutil.copyfile(os.path.join(folder, "F.EQP"), os.path.join(folder, name))
        os.chmod(os.path.join(folder, name), 0o600)
    result = run_script(folder, PLAIN_SCRIPT, ["eqptool", "kept", "F.EQP", "--remove", ""])
    failures.check(result.stdout == "1\n2\n", f"kept --remove: {result.stdout!r} {result.stderr!r}")
    for name in ("F.EQP.unsaved", "F.EQP.unsaved.1"):
        os.remove(os.path.join(folder, name))


def help_options(command):
    """The options `eqptool COMMAND --help` lists, short and long, in the form the completion offers them."""
    text = subprocess.run([EQPTOOL, command, "--help"], capture_output=True, text=True, check=True).stdout
    options = set()
    for line in text[text.index("\nOptions:\n"):].splitlines()[1:]:
        found = re.match(r"  (-\w)?(?:, )?\s*(--[\w-]+)", line)
        if found:
            options.update(option for option in found.groups() if option)
    return options


def test_commands_and_options(folder, failures):
    """The completion offers each command eqptool has and, after "-", each option that command's help lists."""
    commands = run_script(folder, PLAIN_SCRIPT, ["eqptool", ""]).stdout.split()
    listed = subprocess.run([EQPTOOL, "--help"], capture_output=True, text=True, check=True).stdout
    named = re.findall(r"^  eqptool (\w+)", listed, re.MULTILINE)
    failures.check(named and sorted(set(named) | {"--help", "--version"}) == sorted(commands),
                   f"commands offered {commands}, eqptool --help names {sorted(set(named))}")
    for command in sorted(set(named)):
        offered = set(run_script(folder, PLAIN_SCRIPT, ["eqptool", command, "F.EQP", "-"]).stdout.split())
        expected = help_options(command)
        failures.check(offered == expected, f"{command} -: offered {sorted(offered)}, its help lists {sorted(expected)}")


def test_function_calls(folder, failures):
    """Every name after every opening quote, through show's and set's units: each reply reads back as
    exactly the name, and nothing ran."""
    cases = []
    for quote in QUOTES:
        for name in UNIT_NAMES:
            for words in (["eqptool", "show", "F.EQP"], ["eqptool", "set", "F.EQP"]):
                cases.append(("_eqptool", quote, words + [typed_word(quote, name)], name))
        # The file named as it was typed, with quotes or from the home folder, leads to its units all the same.
        for typed_file in (f"{quote}F.EQP{quote}", "~/F.EQP"):
            cases.append(("_eqptool", quote, ["eqptool", "show", typed_file, typed_word(quote, UNIT_NAMES[0])],
                          UNIT_NAMES[0]))
    for function, quote, words, name in cases:
        result = run_script(folder, REPLY_SCRIPT, [function, quote, *words])
        what = f"{function} {words!r}"
        failures.check(result.returncode == 0 and result.stderr == "", f"{what}: {result.stderr}")
        failures.check(read_back(result.stdout) == [[name]], f"{what}: read back {read_back(result.stdout)!r}")
        made = ran(folder)
        failures.check(not made, f"{what}: ran {made}")
    for quote in QUOTES:
        # Unquoted the newline is written as $'\n'; in quotes it is not offered.
        result = run_script(folder, OFFER_SCRIPT, [quote, quote + "Ne", "Ne\nw $(touch P8)"])
        expected = [["Ne\nw $(touch P8)"]] if quote == "" else []
        failures.check(read_back(result.stdout) == expected, f"newline after [{quote}]: {read_back(result.stdout)!r}")
    made = ran(folder)
    failures.check(not made, f"the newline: ran {made}")


class Terminal:
    """An interactive bash in a pane of a private tmux server, with both completions loaded."""

    def __init__(self, folder):
        self.socket = f"completion-{os.getpid()}"
        rc = os.path.join(folder, ".bashrc")
        with open(rc, "w") as f:
            # No history file: the user's own is left alone, and "!" is still read as history expansion.
            f.write(f"PS1='$ '\nunset HISTFILE\nPATH={os.path.dirname(EQPTOOL)}:$PATH\n"
                    f"source {COMPLETIONS}/eqptool.bash\nsource {COMPLETIONS}/kestedit.bash\n"
                    "kestedit() { printf '<%s>\\n' \"$@\"; }\n")
        self.tmux("new-session", "-d", "-x", "200", "-y", "50", "-c", folder,
                  f"bash --noprofile --rcfile {rc} -i")
        self.wait(lambda text: text.rstrip().endswith("$"), "the prompt")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", os.devnull, *args], capture_output=True, text=True,
                              check=True).stdout

    def text(self):
        return self.tmux("capture-pane", "-p", "-J")

    def wait(self, predicate, what, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            text = self.text()
            if predicate(text):
                return text
            time.sleep(0.05)
        raise AssertionError(f"waited for {what}:\n{self.text()}")

    def complete(self, typed):
        """Types `typed`, Tab, waits for the completion, Enter; what the command printed."""
        self.tmux("send-keys", "C-l")
        self.wait(lambda text: text.strip() == "$", "a clear screen")
        self.tmux("send-keys", "-l", typed)
        self.wait(lambda text: typed in text, "the typed line")
        self.tmux("send-keys", "Tab")
        self.wait(lambda text: text.strip() != "$ " + typed, "the completion")
        time.sleep(0.1)
        self.tmux("send-keys", "Enter")
        try:
            text = self.wait(lambda text: len(text.strip().splitlines()) >= 3 and text.rstrip().endswith("$"),
                             "the command's end", timeout=5)
        except AssertionError as waited:
            # A quote left open waits for more lines: that line is the answer, and the shell is freed.
            self.tmux("send-keys", "C-c")
            return [str(waited)]
        return text.strip().splitlines()[1:-1]

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def test_interactive_bash(folder, failures):
    """Through readline itself: each completed name arrives whole at the program and runs nothing."""
    terminal = Terminal(folder)
    try:
        for quote in QUOTES:
            for unit, name in enumerate(UNIT_NAMES, start=1):
                lines = terminal.complete(f"eqptool show F.EQP {typed_word(quote, name)}")
                failures.check(lines[:1] == [f'unit {unit} "{name}"'], f"show [{quote}] {name!r}: {lines[:3]!r}")
            for name in FILE_NAMES:
                lines = terminal.complete(f"kestedit {typed_word(quote, name)}")
                failures.check(lines == [f"<{name}>"], f"kestedit [{quote}] {name!r}: {lines!r}")
                lines = terminal.complete(f"eqptool show {typed_word(quote, name)}")
                failures.check(lines[-1:] == ["eqptool: show: give UNIT..., --all, or --units, --name or --where (see \"eqptool show --help\")"],
                               f"eqptool show [{quote}] {name!r}: {lines!r}")
            made = ran(folder)
            failures.check(not made, f"after [{quote}]: ran {made}")
    finally:
        terminal.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--eqptool", required=True)
    parser.add_argument("--make-demo", required=True)
    parser.add_argument("--completions", required=True, help="the folder of eqptool.bash and kestedit.bash")
    arguments = parser.parse_args()
    EQPTOOL = os.path.abspath(arguments.eqptool)
    MAKE_DEMO = os.path.abspath(arguments.make_demo)
    COMPLETIONS = os.path.abspath(arguments.completions)
    failures = Failures()
    folder = make_folder()
    try:
        test_kept_numbers(folder, failures)
        test_commands_and_options(folder, failures)
        test_function_calls(folder, failures)
        skipped = shutil.which("tmux") is None
        if not skipped:
            test_interactive_bash(folder, failures)
    finally:
        shutil.rmtree(folder)
    for failure in failures.items:
        print("FAIL:", failure)
    if failures.items:
        sys.exit(1)
    if skipped:
        print("SKIPPED: tmux is missing, the interactive bash was not run")
        sys.exit(77)
    print("OK")
