/*
 * Runs make_demo inside the test process, on files in memory and string streams, so that the
 * status, both outputs and the files left behind can be checked. The first test covers command
 * lines that end without writing, by help, version or refusal. The second covers those that write
 * a file, compared byte for byte with what MakeEquipmentFile gives for the same options.
 */
#include "tools/demo_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

TEST(MakeDemo, TakesItsOptionsAsEveryProgramHereDoes) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string firstLine;  ///< of standard output for 0, else the one line of standard error
  } cases[] = {
      {{"--help"}, 0, "Usage: make_demo OUTPUT.EQP [UNITS [SEED]]"},
      {{"-h"}, 0, "Usage: make_demo OUTPUT.EQP [UNITS [SEED]]"},
      {{"/d/DEMO.EQP", "--help"}, 0, "Usage: make_demo OUTPUT.EQP [UNITS [SEED]]"},
      {{"--version"}, 0, "make_demo " KESTEDIT_VERSION},
      {{"-V"}, 0, "make_demo " KESTEDIT_VERSION},
      {{}, 2, "make_demo: usage: make_demo OUTPUT.EQP [UNITS [SEED]] (see \"make_demo --help\")"},
      {{"/d/A", "1", "2", "3"}, 2, "make_demo: usage: make_demo OUTPUT.EQP [UNITS [SEED]] (see \"make_demo --help\")"},
      {{"--frob"}, 2, "make_demo: unknown option \"--frob\" (see \"make_demo --help\")"},
      {{"--help=yes"}, 2, "make_demo: option \"--help\" takes no value (see \"make_demo --help\")"},
      {{"-x", "/d/A"}, 2, "make_demo: unknown option \"-x\" (see \"make_demo --help\")"},
      {{"/d/A", "0"}, 2, "make_demo: UNITS must be 1 to 32766 (see \"make_demo --help\")"},
      {{"/d/A", "32767"}, 2, "make_demo: UNITS must be 1 to 32766 (see \"make_demo --help\")"},
      {{"/d/A", "12x"}, 2, "make_demo: UNITS must be 1 to 32766 (see \"make_demo --help\")"},
      {{"/d/A", "3", "-1"}, 2, "make_demo: unknown option \"-1\" (see \"make_demo --help\")"},
      {{"/d/A", "3", "seed"}, 2, "make_demo: SEED must be a whole number from 0 to 4294967295 (see \"make_demo --help\")"},
  };
  for (const auto& c : cases) {
    // A new file system for each case, so the check of the names below sees this run alone.
    MemoryFileSystem files;
    std::ostringstream out, err;
    EXPECT_EQ(RunMakeDemo(files, c.args, out, err), c.status) << c.firstLine;
    const std::string shown = c.status == 0 ? out.str() : err.str();
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.firstLine);
    // The other stream must stay empty: standard error on success, standard output on a refusal.
    EXPECT_EQ((c.status == 0 ? err : out).str(), "") << c.firstLine;
    if (c.status != 0) {
      // An error is exactly one line, whereas the help goes on after its first.
      EXPECT_EQ(shown, c.firstLine + "\n");
    }
    EXPECT_EQ(files.Names(), std::vector<std::string>{}) << c.firstLine << ": no file written";
  }
  // The version names the licence on a line of its own.
  MemoryFileSystem files;
  std::ostringstream out, err;
  EXPECT_EQ(RunMakeDemo(files, std::vector<std::string>{"--version"}, out, err), 0);
  EXPECT_EQ(out.str(), "make_demo " KESTEDIT_VERSION "\nMIT licence <https://opensource.org/licenses/MIT>\n");
}

TEST(MakeDemo, WritesTheDemoFileOfItsUnitsAndSeed) {
  const struct {
    std::vector<std::string> args;
    DemoOptions made;
  } cases[] = {
      {{"/d/DEMO.EQP"}, {}},
      {{"/d/DEMO.EQP", "30"}, {.unitCount = 30}},
      {{"/d/DEMO.EQP", "420", "7"}, {.unitCount = 420, .seed = 7}},
      {{"--", "/d/DEMO.EQP", "1", "0"}, {.unitCount = 1, .seed = 0}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    // An old file stands there first, so the run has to replace it, not just create it.
    files.Put("/d/DEMO.EQP", "old");
    std::ostringstream out, err;
    EXPECT_EQ(RunMakeDemo(files, c.args, out, err), 0) << err.str();
    EXPECT_EQ(out.str() + err.str(), "");
    // The command starts from the same DemoOptions defaults, so a case lists just what its
    // arguments set.
    EXPECT_EQ(files.Bytes("/d/DEMO.EQP"), MakeEquipmentFile(c.made)) << c.args.size();
    // A single name also shows that the save left no other file beside it.
    EXPECT_EQ(files.Names(), std::vector<std::string>{"/d/DEMO.EQP"});
  }
}

}  // namespace
}  // namespace kest
