"""Installs the build into a temporary prefix and tries everything from there:
the files and where they go, both programs, an export and import round trip,
the manual pages through both linters, and the bash completion of both programs."""

import argparse
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import harness  # noqa: E402  (the runner of the end-to-end tests)

EXPECTED_FILES = {
    "bin/kestedit",
    "bin/eqptool",
    "share/man/man1/kestedit.1.gz",
    "share/man/man1/eqptool.1.gz",
    "share/doc/kestedit/README.md",
    "share/doc/kestedit/LICENSE",
    "share/bash-completion/completions/eqptool",
    "share/bash-completion/completions/kestedit",
}
COMPLETIONS_FOLDER = "share/bash-completion/completions"
LICENCE = "MIT licence <https://opensource.org/licenses/MIT>"


class Failure(AssertionError):
    """A failed check."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(argv, cwd=None, status=0, stdin=None):
    """Runs `argv`; fails unless it exits with `status`. Returns (stdout, stderr)."""
    result = subprocess.run(argv, cwd=cwd, input=stdin, capture_output=True, text=True, timeout=60)
    check(result.returncode == status,
          f"{shlex.join(map(str, argv))}: exit {result.returncode}, wanted {status}\n{result.stdout}{result.stderr}")
    return result.stdout, result.stderr


class Installed:
    """The build installed into a fresh prefix, with a work folder beside it."""

    def __init__(self, args):
        self.args = args
        # A short prefix: the manual pages name paths in it, which a line of the page must hold.
        self.root = Path(tempfile.mkdtemp(prefix="kest-"))
        self.prefix = self.root / "usr"
        self.work = self.root / "work"
        self.work.mkdir()
        run(["cmake", "--install", args.build, "--prefix", self.prefix])

    def bin(self, program):
        return str(self.prefix / "bin" / program)

    def demo(self, path, units=60, seed=3):
        """A generated equipment file at `path`."""
        run([self.args.make_demo, path, str(units), str(seed)])
        return path

    def eqptool_commands(self):
        """The commands `eqptool --help` lists."""
        out, _ = run([self.bin("eqptool"), "--help"])
        return re.findall(r"^  eqptool ([a-z]+)", out, re.MULTILINE)


def test_install_layout(inst):
    found = {str(p.relative_to(inst.prefix)) for p in inst.prefix.rglob("*") if not p.is_dir()}
    check(found == EXPECTED_FILES,
          f"installed files differ: missing {sorted(EXPECTED_FILES - found)}, extra {sorted(found - EXPECTED_FILES)}")
    for program in ("kestedit", "eqptool"):
        check(os.access(inst.bin(program), os.X_OK), f"bin/{program} is not executable")
    licence = (inst.prefix / "share/doc/kestedit/LICENSE").read_text()
    check(licence.startswith("MIT License\n") and "the kestedit developers" in licence,
          f"LICENSE is not the MIT licence of the kestedit developers:\n{licence[:200]}")


@dataclass(frozen=True)
class Run:
    argv: tuple
    status: int
    stdout: str  # a regular expression the whole of standard output matches


def test_installed_programs_run(inst):
    version = re.escape(inst.args.version)
    licence = re.escape(LICENCE)
    rows = (
        Run(("kestedit", "--version"), 0, rf"kestedit {version}\n{licence}\n"),
        Run(("eqptool", "--version"), 0, rf"eqptool {version}\n{licence}\n"),
        Run(("eqptool", "-V"), 0, rf"eqptool {version}\n{licence}\n"),
        Run(("kestedit", "-V"), 0, rf"kestedit {version}\n{licence}\n"),
        Run(("kestedit", "--help"), 0, r"kestedit: .*\nUsage: kestedit \[OPTION\]\.\.\. \[FILE\]\n.*\nKeys .*"),
        Run(("kestedit", "-h"), 0, r"kestedit: .*\nUsage: kestedit \[OPTION\]\.\.\. \[FILE\]\n.*\nKeys .*"),
        Run(("kestedit", "--bogus"), 2, r""),
        Run(("eqptool", "--help"), 0, r"Usage: eqptool .*\n  eqptool export .*"),
        Run(("eqptool", "export", "--help"), 0, r"Usage: eqptool export .*"),
        Run(("eqptool", "no-such-command"), 2, r""),
    )
    problems = []
    for row in rows:
        result = subprocess.run([inst.bin(row.argv[0]), *row.argv[1:]], cwd=inst.work, capture_output=True,
                                text=True, timeout=30)
        if result.returncode != row.status or not re.fullmatch(row.stdout, result.stdout, re.DOTALL):
            problems.append(f"{' '.join(row.argv)}: exit {result.returncode}\n{result.stdout}{result.stderr}")
    check(not problems, "\n".join(problems))


@dataclass(frozen=True)
class OptionForm:
    case: str
    argv: tuple      # after "eqptool"; OUT is the output file, IN the CSV, FILE the equipment file
    stdin: str = ""  # "CSV": the export is fed on standard input
    writes: str = ""  # "OUT": the export lands in OUT; "STDOUT": on standard output


# fmt: off
OPTION_FORMS = (
    OptionForm("-o FILE",         ("export", "FILE", "-o", "OUT"),          writes="OUT"),
    OptionForm("-oFILE",          ("export", "FILE", "-oOUT"),              writes="OUT"),
    OptionForm("--output FILE",   ("export", "--output", "OUT", "FILE"),    writes="OUT"),
    OptionForm("--output=FILE",   ("export", "--output=OUT", "FILE"),       writes="OUT"),
    OptionForm("-o - is stdout",  ("export", "-o", "-", "FILE"),            writes="STDOUT"),
    OptionForm("-- ends options", ("export", "--", "-FILE"),                writes="STDOUT"),
    OptionForm("- is stdin",      ("import", "--dry-run", "FILE", "-"),     stdin="CSV"),
)
# fmt: on


def test_option_forms(inst):
    eqptool = inst.bin("eqptool")
    folder = inst.root / "options"
    folder.mkdir()
    units = inst.demo(folder / "UNITS.EQP", units=12)
    shutil.copy(units, folder / "-UNITS.EQP")
    expected, _ = run([eqptool, "export", units])
    problems = []
    for row in OPTION_FORMS:
        out_file = folder / "out.csv"
        out_file.unlink(missing_ok=True)
        names = {"FILE": "UNITS.EQP", "-FILE": "-UNITS.EQP", "OUT": "out.csv", "-oOUT": "-oout.csv",
                 "--output=OUT": "--output=out.csv"}
        argv = [eqptool, *(names.get(word, word) for word in row.argv)]
        result = subprocess.run(argv, cwd=folder, capture_output=True, text=True, timeout=30,
                                input=expected if row.stdin else None)
        if result.returncode != 0:
            problems.append(f"{row.case}: exit {result.returncode}: {result.stderr}")
        elif row.writes == "OUT" and (not out_file.exists() or out_file.read_text() != expected):
            problems.append(f"{row.case}: the export did not land in the output file")
        elif row.writes == "STDOUT" and result.stdout != expected:
            problems.append(f"{row.case}: the export did not come on standard output:\n{result.stdout[:200]}")
        elif row.stdin and "nothing written" not in result.stdout:
            problems.append(f"{row.case}: the CSV from standard input was not checked:\n{result.stdout}")
    check(not problems, "\n".join(problems))
    for argv, hint in ((("--no-such-option",), "eqptool --help"), (("export", "--no-such-option"), "eqptool export --help"),
                       (("no-such-command",), "eqptool --help")):
        result = subprocess.run([eqptool, *argv], capture_output=True, text=True, timeout=30)
        check(result.returncode == 2 and result.stderr.count("\n") == 1 and hint in result.stderr,
              f"eqptool {' '.join(argv)}: exit {result.returncode}, wanted 2 and one line naming {hint!r}:\n{result.stderr}")


def test_export_import_round_trip(inst):
    eqptool = inst.bin("eqptool")
    units = inst.demo(inst.work / "UNITS.EQP")
    original = units.read_bytes()
    csv = inst.work / "units.csv"
    run([eqptool, "export", units, "-o", csv])
    out, _ = run([eqptool, "import", units, csv])
    check(units.read_bytes() == original, f"importing the unchanged export changed the file\n{out}")

    # One name changed in the CSV reaches the file, and diff finds exactly that unit.
    rows = csv.read_bytes().split(b"\r\n")
    fields = rows[5].split(b",")
    fields[1] = b"Renamed Unit"
    rows[5] = b",".join(fields)
    csv.write_bytes(b"\r\n".join(rows))
    before = inst.work / "BEFORE.EQP"
    shutil.copy(units, before)
    run([eqptool, "import", units, csv])
    changed = units.read_bytes()
    name_at = 2 + 50 * 5 + 0
    check(changed[name_at:name_at + 20] == b"Renamed Unit".ljust(20, b"\0"), "unit 5's name was not written")
    check(changed[:name_at] == original[:name_at] and changed[name_at + 20:] == original[name_at + 20:],
          "the import changed more than unit 5's name")
    out, _ = run([eqptool, "diff", before, units], status=1)
    check(out.startswith("unit 5 ") and "Renamed Unit" in out, f"diff does not show unit 5's new name:\n{out}")


def test_manual_pages_lint_clean(inst):
    commands = inst.eqptool_commands()
    check(commands, "eqptool --help lists no commands")
    for page in ("kestedit", "eqptool"):
        installed = inst.prefix / f"share/man/man1/{page}.1.gz"
        source = inst.work / f"{page}.1"
        source.write_bytes(gzip.decompress(installed.read_bytes()))
        out, err = run(["mandoc", "-T", "lint", "-W", "warning", source], status=0)
        check(not out and not err, f"mandoc -T lint on {page}(1):\n{out}{err}")
        _, err = run(["groff", "-ww", "-z", "-mandoc", source])
        check(not err, f"groff -ww on {page}(1):\n{err}")
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        result = subprocess.run(["man", "--warnings", "-l", installed], capture_output=True, text=True, env=env,
                                timeout=30)
        check(result.returncode == 0 and not result.stderr, f"man -l {page}(1):\n{result.stderr}")
        text = result.stdout
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
            check(re.search(rf"^{section}$", text, re.MULTILINE), f"{page}(1) has no {section} section")
        check(re.search(rf"kestedit {re.escape(inst.args.version)}\s", text),
              f"{page}(1) does not carry version {inst.args.version}")
        # FILES names the completion where this install put it, whatever prefix the build was configured with.
        completion = inst.prefix / COMPLETIONS_FOLDER / page
        named = [line[len(".It Pa "):].replace("\\-", "-")
                 for line in source.read_text().splitlines() if line.startswith(".It Pa ") and "completions" in line]
        check(named == [str(completion)], f"{page}(1) names its completion as {named}, installed as {completion}")
    kestedit = (inst.work / "kestedit.1").read_text()
    for section in ("ENVIRONMENT", "FILES"):
        check(f".Sh {section}" in kestedit, f"kestedit(1) has no {section} section")
    eqptool = (inst.work / "eqptool.1").read_text()
    for command in commands:
        check(re.search(rf"^\.Cm {command}\b", eqptool, re.MULTILINE), f"eqptool(1) does not describe {command}")


@dataclass(frozen=True)
class Completion:
    line: str       # the command line up to the cursor
    offered: tuple  # what the completion offers, sorted


# Files in the folder: A.EQP, b.eqp, NAMES.EQP, units.csv, units.json, units.jsonl, NOTES.txt and the folder
# maps/; A.EQP is a real equipment file, so set can offer its columns, and so is NAMES.EQP, whose units are named
# NAMED_UNITS. Words are split at blanks, but not at a blank after a backslash or inside double quotes; as in
# bash, "FIELD=VALUE" comes as three words (FIELD, = and VALUE), and "=" is the word being completed after "FIELD=".
NAMED_UNITS = ("Palo Tank Mk4", "Palo Tank Mk5 ", 'Orlen "AA", Gun', "Recon")
EQP_FILES = ("A.EQP", "NAMES.EQP", "b.eqp", "maps/")
TYPES = ("Air-Defense", "Air\\ Transport", "Anti-Aircraft", "Anti-Tank", "Artillery", "Capital\\ Ship", "Carrier",
         "Destroyer", "Fighter", "Fortification", "Infantry", "Land\\ Transport", "Level\\ Bomber", "Recon",
         "Sea\\ Transport", "Submarine", "Tactical\\ Bomber", "Tank")
# fmt: off
COMPLETIONS = (
    Completion("eqptool ",                          ("--help", "--version", "copy", "diff", "export", "import",
                                                     "kept", "list", "merge", "set", "show")),
    Completion("eqptool ex",                        ("export",)),
    Completion("eqptool export ",                   EQP_FILES),
    Completion("eqptool export A.EQP --f",          ("--format",)),
    Completion("eqptool export A.EQP --",           ("--columns", "--format", "--help", "--name", "--output", "--shown",
                                                     "--sort", "--units", "--where")),
    Completion("eqptool export A.EQP -o ",          ("NOTES.txt", "maps/", "units.csv", "units.json", "units.jsonl")),
    Completion("eqptool export A.EQP --output = ",  ("NOTES.txt", "maps/", "units.csv", "units.json", "units.jsonl")),
    Completion("eqptool export A.EQP --format ",    ("csv", "json", "jsonl", "table")),
    Completion("eqptool export -f json ",           EQP_FILES),
    Completion("eqptool export -u 3 --name ",       ()),
    Completion("eqptool export --units 3-5 ",       EQP_FILES),
    Completion("eqptool import ",                   EQP_FILES),
    Completion("eqptool import -n A.EQP ",          ("maps/", "units.csv", "units.json", "units.jsonl")),
    Completion("eqptool import A.EQP units.j",      ("units.json", "units.jsonl")),
    Completion("eqptool import A.EQP units.csv -f j", ("json", "jsonl")),
    Completion("eqptool diff A.EQP ",               EQP_FILES),
    Completion("eqptool diff A.EQP b.eqp --w",      ("--where",)),
    Completion("eqptool diff A.EQP b.eqp ",         ()),
    Completion("eqptool diff -- -x ",               EQP_FILES),
    Completion("eqptool show ",                     EQP_FILES),
    # Unit names from the file named, trailing blanks dropped, quoted for the shell: in the quote the word
    # opened, which the reply starts with, for readline to put in place of the one typed.
    Completion("eqptool show NAMES.EQP ",           ('Orlen\\ \\"AA\\"\\,\\ Gun', "Palo\\ Tank\\ Mk4", "Palo\\ Tank\\ Mk5",
                                                     "Recon")),
    Completion("eqptool show NAMES.EQP Pa",         ("Palo\\ Tank\\ Mk4", "Palo\\ Tank\\ Mk5")),
    Completion("eqptool show NAMES.EQP Palo\\ Tank\\ Mk5", ("Palo\\ Tank\\ Mk5",)),
    Completion('eqptool show NAMES.EQP "Palo Tank M', ('"Palo Tank Mk4', '"Palo Tank Mk5')),
    Completion("eqptool show NAMES.EQP 'Or",        ('\'Orlen "AA", Gun',)),
    Completion("eqptool show NAMES.EQP 2 Re",       ("Recon",)),
    Completion("eqptool show NAMES.EQP pa",         ()),
    Completion("eqptool show b.eqp ",               ()),
    Completion("eqptool set NAMES.EQP ",            ('Orlen\\ \\"AA\\"\\,\\ Gun', "Palo\\ Tank\\ Mk4", "Palo\\ Tank\\ Mk5",
                                                     "Recon")),
    Completion("eqptool set -s NAMES.EQP R",        ("Recon",)),
    Completion("eqptool set NAMES.EQP Recon Ty",    ("Type=",)),
    Completion('eqptool set NAMES.EQP "Palo Tank Mk4" Ty', ("Type=",)),
    Completion("eqptool show NAMES.EQP --raw R",    ("Recon",)),
    Completion("eqptool show NAMES.EQP --all ",     ()),
    Completion("eqptool show -a NAMES.EQP R",       ()),
    # A selection of units takes the place of UNIT; --where takes a field and its value.
    Completion("eqptool set NAMES.EQP --units 1-2 Ty", ("Type=",)),
    Completion("eqptool set -s --name Palo NAMES.EQP Ty", ("Type=",)),
    Completion("eqptool set NAMES.EQP -w Type = 1 Cos", ("Cost=",)),
    Completion("eqptool set A.EQP --where Ty",      ("Type=",)),
    Completion("eqptool set A.EQP --where = Rel",   ("ReleaseMonth=", "ReleaseYear=")),
    Completion("eqptool set -s A.EQP --where Type = Ta", ("Tactical\\ Bomber", "Tank")),
    Completion("eqptool set -s --where Type = Ta",  ("Tactical\\ Bomber", "Tank")),
    Completion("eqptool set --where Ty",            ()),
    # list, and every command that reads units, takes the selection; --columns and --sort a list of fields.
    Completion("eqptool li",                        ("list",)),
    Completion("eqptool list ",                     EQP_FILES),
    Completion("eqptool list A.EQP --",             ("--columns", "--format", "--help", "--name", "--shown", "--sort",
                                                     "--units", "--where")),
    Completion("eqptool list A.EQP --format t",     ("table",)),
    Completion("eqptool list A.EQP --where Mov",    ("Movement=", "MovementType=")),
    Completion("eqptool list -s A.EQP --where Type = Ta", ("Tactical\\ Bomber", "Tank")),
    Completion("eqptool list A.EQP --columns Type,Mov", ("Type,Movement", "Type,MovementType")),
    Completion("eqptool list A.EQP --sort Cost,-Rel", ("Cost,-ReleaseMonth", "Cost,-ReleaseYear")),
    Completion("eqptool list -s A.EQP --sort Rel",  ("ReleaseDate",)),
    Completion("eqptool show A.EQP --where Cos",    ("Cost=",)),
    Completion("eqptool export A.EQP -c Co",        ("Cost",)),
    Completion("eqptool set A.EQP 3 -",             ("--clamp", "--dry-run", "--force", "--help", "--name", "--shown", "--units", "--where", "-h", "-n", "-s", "-u", "-w")),
    Completion("eqptool set A.EQP 3 ",              ("AirAttack=", "AirCapability=", "AirDefense=", "AirStat=",
                                                     "AnimationNumber=", "CloseDefense=", "Cost=",
                                                     "GroundDefense=", "HardAttack=", "ImageNumber=", "Initiative=",
                                                     "LastYear=", "MaximumAmmo=", "MaximumFuel=", "Movement=",
                                                     "MovementType=", "NavalAttack=", "Range=", "RawByte31=",
                                                     "RawByte40=", "RawByte41=", "ReleaseMonth=", "ReleaseYear=",
                                                     "SoftAttack=", "Spotting=", "StandardLocation=", "TargetType=",
                                                     "Type=", "name=")),
    Completion("eqptool set A.EQP 3 Cost=20 Rel",   ("ReleaseMonth=", "ReleaseYear=")),
    Completion("eqptool set --shown A.EQP 3 Rel",   ("ReleaseDate=",)),
    Completion("eqptool set b.eqp 3 ",              ()),
    # After FIELD= the texts of a coded field with --shown, quoted as the names are; no numbers.
    Completion("eqptool set -s A.EQP 3 Type =",     TYPES),
    Completion("eqptool set -s A.EQP 3 Type = ",    TYPES),
    Completion("eqptool set A.EQP 3 Type =",        ()),
    Completion("eqptool set -s A.EQP 3 Type = Ta",  ("Tactical\\ Bomber", "Tank")),
    Completion('eqptool set -s A.EQP 3 Type = "Ta', ('"Tactical Bomber', '"Tank')),
    Completion("eqptool set -s A.EQP 3 Type = Level\\ B", ("Level\\ Bomber",)),
    Completion("eqptool set A.EQP 3 --shown AirStat =", ("heavy\\ level\\ bomber", "light\\ level\\ bomber",
                                                     "non\\ air\\,\\ firing\\ air", "tactical\\ bomber")),
    Completion("eqptool set -s A.EQP 3 StandardLocation =", ("Air", "Ground")),
    Completion("eqptool set -s A.EQP 3 MovementType = h", ("half-tracked",)),
    Completion("eqptool set -s A.EQP 3 Cost =",     ()),
    Completion("eqptool set -s A.EQP 3 ReleaseDate = 5", ()),
    Completion("eqptool set -s A.EQP 3 Type = Tank Cost = 2 Mov", ("Movement=", "MovementType=")),
    # copy: a file, then units by name as show takes them; --fields takes a list of its own.
    Completion("eqptool cop",                       ("copy",)),
    Completion("eqptool copy ",                     EQP_FILES),
    Completion("eqptool copy NAMES.EQP Pa",         ("Palo\\ Tank\\ Mk4", "Palo\\ Tank\\ Mk5")),
    Completion("eqptool copy NAMES.EQP Recon R",    ("Recon",)),
    Completion("eqptool copy NAMES.EQP 1 --fields ", ()),
    Completion("eqptool copy --fields Cost NAMES.EQP R", ("Recon",)),
    Completion("eqptool copy NAMES.EQP 1 2 -",      ("--dry-run", "--fields", "--force", "--help", "--with-name", "-h",
                                                     "-n")),
    Completion("eqptool merge A.EQP b.eqp ",        EQP_FILES),
    Completion("eqptool merge A.EQP b.eqp A.EQP -o ", EQP_FILES),
    # kept: a file, or none after --orphans; after --remove the numbers of the copies listed (none here).
    Completion("eqptool k",                         ("kept",)),
    Completion("eqptool kept ",                     EQP_FILES),
    Completion("eqptool kept --remove 1 ",          EQP_FILES),
    Completion("eqptool kept --orphans ",           ()),
    Completion("eqptool kept A.EQP --remove ",      ()),
    Completion("eqptool nonsense ",                 ()),
    # kestedit: its options first, else one equipment file; after "--" a file even if it begins with "-".
    Completion("kestedit ",                         EQP_FILES),
    Completion("kestedit N",                        ("NAMES.EQP",)),
    Completion("kestedit -",                        ("--", "--help", "--version", "-V", "-h")),
    Completion("kestedit --v",                      ("--version",)),
    Completion("kestedit -- ",                      EQP_FILES),
    Completion("kestedit -- -",                     ()),
    Completion("kestedit -- A.EQP ",                ()),
    Completion("kestedit A.EQP ",                   ()),
    Completion("kestedit --help ",                  ()),
)
# fmt: on


def command_words(line):
    """`line` split into words as bash hands them to a completion: at blanks outside quotes and not after a
    backslash, each word as typed."""
    words, word, quote, escaped = [], "", "", False
    for c in line:
        if escaped:
            escaped = False
        elif c == "\\" and quote != "'":
            escaped = True
        elif quote:
            quote = "" if c == quote else quote
        elif c in "\"'":
            quote = c
        elif c == " ":
            words.append(word)
            word = ""
            continue
        word += c
    return [*words, word]


def complete(inst, line):
    """What the installed completion offers at the end of `line`, in a bash without bash-completion."""
    words = command_words(line)
    program = words[0]
    script = (
        f"source {shlex.quote(str(inst.prefix / COMPLETIONS_FOLDER / program))}\n"
        f"COMP_WORDS=({' '.join(shlex.quote(w) for w in words)}); COMP_CWORD={len(words) - 1}\n"
        f"COMP_LINE={shlex.quote(line)}; COMP_POINT={len(line)}\n"
        f"$(complete -p {program} | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p') {program} "
        '"${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"\n'
        'printf "%s\\n" "${COMPREPLY[@]}"\n'
    )
    folder = inst.root / "completion"
    env = dict(os.environ, PATH=f"{inst.prefix / 'bin'}{os.pathsep}{os.environ.get('PATH', '')}")
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=folder, env=env,
                            capture_output=True, text=True, timeout=30)
    check(result.returncode == 0 and not result.stderr, f"completing {line!r}: {result.stderr}")
    out = result.stdout
    # Folders come back bare; readline adds their slash, so mark them here the same way.
    return tuple(sorted(w + "/" if (folder / w).is_dir() else w for w in out.split("\n") if w))


def test_bash_completion(inst):
    folder = inst.root / "completion"
    (folder / "maps").mkdir(parents=True)
    for name in ("b.eqp", "units.csv", "units.json", "units.jsonl", "NOTES.txt"):
        (folder / name).write_bytes(b"")
    inst.demo(folder / "A.EQP", units=5)
    names = inst.demo(folder / "NAMES.EQP", units=len(NAMED_UNITS))
    for unit, name in enumerate(NAMED_UNITS, start=1):
        run([inst.bin("eqptool"), "set", names, str(unit), f"name={name}"])
    problems = [f"{row.line!r}: offered {complete(inst, row.line)}, wanted {row.offered}"
                for row in COMPLETIONS if complete(inst, row.line) != row.offered]
    check(not problems, "\n".join(problems))
    # Every command and every option the program's help lists is offered, and nothing else.
    commands = inst.eqptool_commands()
    offered = set(complete(inst, "eqptool ")) - {"--help", "--version"}
    check(offered == set(commands), f"the completion offers the commands {sorted(offered)}, eqptool has {commands}")
    for command in commands:
        out, _ = run([inst.bin("eqptool"), command, "--help"])
        listed = out.partition("Options:\n")[2]
        options = set(re.findall(r"^ +(?:(-\w), )? *(--[\w-]+)", listed, re.MULTILINE))
        options = {form for pair in options for form in pair if form}
        offered = set(complete(inst, f"eqptool {command} -"))
        check(offered == options, f"{command}: the completion offers {sorted(offered)}, the help lists {sorted(options)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the configured and built build folder")
    parser.add_argument("--make-demo", required=True, help="the make_demo binary")
    parser.add_argument("--version", required=True, help="the project's version")
    args = parser.parse_args()
    inst = Installed(args)
    try:
        harness.run_tests((test_install_layout, test_installed_programs_run, test_option_forms,
                           test_export_import_round_trip, test_manual_pages_lint_clean, test_bash_completion), inst)
    finally:
        shutil.rmtree(inst.root, ignore_errors=True)

if __name__ == "__main__":
    main()
