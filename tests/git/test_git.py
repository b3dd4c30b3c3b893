"""eqptool in a real git repository: the attributes and config lines of eqptool(1), a clean merge of two
branches that changed different units, a conflict on one field listed again after the merge, a refused
merge, git diff through the text converter, field by field, of a file whose name begins with "-" too, and git log -p
naming the unit of a change on its own line."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

EQPTOOL = ""
MAKE_DEMO = ""

ATTRIBUTES = "*.EQP -text diff=eqp merge=eqp\n*.eqp -text diff=eqp merge=eqp\n"


def offset(unit, byte):
    """Position of `byte` (0-based) of unit `unit`'s record in the file."""
    return 2 + 50 * unit + byte


TYPE = 20
COST = 41
SOFT_ATTACK = 21
TANK = 1
ANTI_TANK = 3


class GitRepository(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="eqptool_git_")
        self.addCleanup(shutil.rmtree, self.folder)
        tool_folder = os.path.dirname(EQPTOOL)
        self.env = dict(os.environ, PATH=tool_folder + os.pathsep + os.environ.get("PATH", ""),
                        GIT_CONFIG_NOSYSTEM="1", HOME=self.folder, GIT_PAGER="cat", LC_ALL="C")
        self.repo = os.path.join(self.folder, "mod")
        os.mkdir(self.repo)
        self.git("init", "-q", "-b", "trunk")
        self.git("config", "user.name", "Test")
        self.git("config", "user.email", "test@example.invalid")
        # The manual page's lines, as a user types them.
        self.git("config", "diff.eqp.textconv", "eqptool show --all --")
        self.git("config", "merge.eqp.name", "equipment file, field by field")
        self.git("config", "merge.eqp.driver", "eqptool merge -- %O %A %B")
        with open(os.path.join(self.repo, ".gitattributes"), "w") as f:
            f.write(ATTRIBUTES)
        subprocess.run([MAKE_DEMO, self.path(), "30", "4"], check=True, stdout=subprocess.DEVNULL)
        self.git("add", ".")
        self.git("commit", "-q", "-m", "units")
        self.base = self.read()

    def path(self):
        return os.path.join(self.repo, "UNITS.EQP")

    def git(self, *args, check=True):
        result = subprocess.run(["git", *args], cwd=self.repo, env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            self.fail(f"git {' '.join(args)}: {result.returncode}\n{result.stdout}{result.stderr}")
        return result

    def read(self):
        with open(self.path(), "rb") as f:
            return f.read()

    def unit_name(self, unit, name="UNITS.EQP"):
        """Unit `unit`'s name in the file `name`, from the header line of show."""
        header = subprocess.run([EQPTOOL, "show", "--", name, str(unit)], cwd=self.repo, capture_output=True, text=True,
                                check=True).stdout.splitlines()[0]
        return header[header.index('"') + 1:-1]

    def changed_lines(self, diff):
        return [line for line in diff.splitlines(keepends=True)
                if line[:1] in "+-" and not line.startswith(("+++", "---"))]

    def write_bytes(self, changes):
        data = bytearray(self.read())
        for position, value in changes.items():
            data[position] = value
        with open(self.path(), "wb") as f:
            f.write(data)

    def branch_with(self, name, changes, start="trunk"):
        self.git("checkout", "-q", "-b", name, start)
        self.write_bytes(changes)
        self.git("commit", "-q", "-am", name)

    def test_branches_that_change_different_units_merge_cleanly(self):
        ours = {offset(3, COST): 100, offset(3, SOFT_ATTACK): 7}
        theirs = {offset(10, SOFT_ATTACK): 99, offset(3, SOFT_ATTACK): 7}  # the same change on both sides too
        self.branch_with("theirs", theirs)
        self.branch_with("ours", ours)
        merge = self.git("merge", "-q", "--no-edit", "theirs", check=False)
        self.assertEqual(merge.returncode, 0, merge.stdout + merge.stderr)
        expected = bytearray(self.base)
        for position, value in {**ours, **theirs}.items():
            expected[position] = value
        self.assertEqual(self.read(), bytes(expected))
        self.assertEqual(self.git("status", "--porcelain").stdout, "")

    def test_the_same_field_changed_both_ways_stops_with_the_conflict_listed(self):
        old = self.base[offset(5, COST)]
        self.branch_with("theirs", {offset(5, COST): 30, offset(6, COST): 31})
        self.branch_with("ours", {offset(5, COST): 20})
        merge = self.git("merge", "--no-edit", "theirs", check=False)
        self.assertNotEqual(merge.returncode, 0)
        report = merge.stdout + merge.stderr
        self.assertIn("unit 5", report)
        self.assertIn("Cost", report)
        for value in (old, 20, 30):
            self.assertIn(str(value), report)
        self.assertIn("CONFLICT", report)
        # Ours kept where both changed, theirs taken where only they did.
        data = self.read()
        self.assertEqual(data[offset(5, COST)], 20)
        self.assertEqual(data[offset(6, COST)], 31)
        self.assertIn("UU UNITS.EQP", self.git("status", "--porcelain").stdout)
        # The listing again, from the three stages git keeps; nothing is written.
        stages = []
        for stage in (1, 2, 3):
            blob = subprocess.run(["git", "show", f":{stage}:UNITS.EQP"], cwd=self.repo, env=self.env,
                                  capture_output=True, check=True).stdout
            stages.append(os.path.join(self.folder, f"stage{stage}.EQP"))
            with open(stages[-1], "wb") as f:
                f.write(blob)
        listing = subprocess.run([EQPTOOL, "merge", "--conflicts", *stages], capture_output=True, text=True)
        self.assertEqual(listing.returncode, 1, listing.stderr)
        self.assertEqual(listing.stderr, "")
        lines = listing.stdout.splitlines()
        self.assertEqual(len(lines), 1, listing.stdout)
        self.assertTrue(lines[0].startswith("conflict in unit 5 "), lines[0])
        self.assertIn(f"Cost: base {old}, ours 20, theirs 30 (shown ", lines[0])
        self.assertEqual(self.read(), data)

    def test_files_of_different_unit_counts_are_not_merged(self):
        self.git("checkout", "-q", "-b", "theirs")
        data = bytearray(self.read())
        data[0] += 1
        data += bytes(50)
        with open(self.path(), "wb") as f:
            f.write(data)
        self.git("commit", "-q", "-am", "one more unit")
        self.branch_with("ours", {offset(2, COST): 9}, start="trunk")
        ours = self.read()
        merge = self.git("merge", "--no-edit", "theirs", check=False)
        self.assertNotEqual(merge.returncode, 0)
        self.assertEqual(self.read(), ours)

    def test_git_diff_shows_the_changed_values_field_by_field(self):
        self.check_diff_field_by_field()

    def test_a_file_named_like_an_option_is_diffed_as_a_file(self):
        # "-n.EQP" would be read as the option -n without the "--" of the configuration.
        os.rename(self.path(), os.path.join(self.repo, "-n.EQP"))
        self.git("add", "-A")
        self.git("commit", "-q", "-m", "renamed")
        self.check_diff_field_by_field("-n.EQP")

    def check_diff_field_by_field(self, name="UNITS.EQP"):
        changed_file = os.path.join(self.repo, name)
        with open(changed_file, "rb") as f:
            data = bytearray(f.read())
        data[offset(3, COST)] = 133
        data[offset(3, SOFT_ATTACK)] = 77
        with open(changed_file, "wb") as f:
            f.write(data)
        result = self.git("diff", check=False)
        self.assertEqual(result.stderr, "")
        diff = result.stdout
        self.assertNotIn("\r", diff)
        old_cost = self.base[offset(3, COST)] * 12
        unit = f"3 {self.unit_name(3, name)}: "
        self.assertEqual(self.changed_lines(diff), [f"-{unit}Soft Attack: {self.base[offset(3, SOFT_ATTACK)]}\n",
                                                    f"+{unit}Soft Attack: 77\n",
                                                    f"-{unit}Cost: {old_cost:,}\n",
                                                    f"+{unit}Cost: 1,596\n"], diff)

    def test_a_change_in_a_units_first_field_names_that_unit_on_its_line_in_git_log(self):
        # The hunk's context and label are the unit before's lines: only the changed line can say whose it is.
        old = self.base[offset(4, TYPE)]
        self.write_bytes({offset(4, TYPE): ANTI_TANK if old == TANK else TANK})
        self.git("commit", "-q", "-am", "retyped")
        log = self.git("log", "-p", "-1").stdout
        unit = f"4 {self.unit_name(4)}: Type: "
        changed = self.changed_lines(log)
        self.assertEqual(len(changed), 2, log)
        self.assertTrue(changed[0].startswith("-" + unit), log)
        self.assertEqual(changed[1], "+" + unit + ("Anti-Tank" if old == TANK else "Tank") + "\n", log)
        self.assertNotEqual(changed[0][1:], changed[1][1:], log)
        # The lines above the change, past the blank between units, are unit 3's.
        lines = log.splitlines()
        above = [line for line in lines[:lines.index(changed[0].rstrip("\n"))] if line.strip()]
        self.assertTrue(above[-1].startswith(" 3 "), log)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--eqptool", required=True)
    parser.add_argument("--make-demo", required=True)
    arguments, rest = parser.parse_known_args()
    EQPTOOL = os.path.abspath(arguments.eqptool)
    MAKE_DEMO = os.path.abspath(arguments.make_demo)
    unittest.main(argv=[sys.argv[0], *rest])
