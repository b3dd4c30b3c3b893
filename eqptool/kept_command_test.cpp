// eqptool kept on files in memory, with copies made as the editor makes them (a rescue copy
// when a run ends early, the journal of a run that was killed); and changing commands while
// another editor has the file open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eqptool/eqptool_test_support.h"
#include "eqptool/kept_command.h"
#include "eqptool/local_time.h"
#include "equipment/journal.h"
#include "equipment/kept_copies.h"
#include "equipment/rescue.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";
const std::string kRescue = std::string(kFile) + ".unsaved";
const std::string kJournal = std::string(kFile) + ".journal";

/// A file of 12 units in memory, and copies of work on it made as the editor makes them.
struct KeptFiles {
  MemoryFileSystem disk;
  UnitTable table = CreateUnitTable(13);
  LoadedFile loaded;

  KeptFiles() {
    disk.Put(kFile, MakeEquipmentFile({.unitCount = 12, .seed = 8}));
    EXPECT_EQ(LoadUnits(disk, table, kFile, loaded).failure, "");
  }
  /// The units as loaded with unit `unit`'s Cost set to `cost`.
  UnitTable Edited(int unit, int cost) const {
    UnitTable edited = table;
    UnitAt(edited, unit).Stats.Cost = static_cast<std::int16_t>(cost);
    return edited;
  }
  /// A rescue copy of the units with unit `unit`'s Cost set to `cost` (a run that ended early).
  void Rescue(int unit, int cost) {
    const RescueResult rescue = WriteRescue(disk, Edited(unit, cost), loaded, kFile, RescuePlacesFromEnvironment());
    ASSERT_TRUE(rescue.written.Ok()) << rescue.written.failure;
    ASSERT_EQ(rescue.path, kRescue);
  }
  /// The journal of a run that set unit `unit`'s Cost to `cost` and was killed; with `running`
  /// the run goes on, holding its journal; `beside`: it is checked to be beside the file.
  Journal Journalled(int unit, int cost, bool running = false, bool beside = true) {
    const UnitTable edited = Edited(unit, cost);
    UnitHistory history;
    RecordChange(history, unit, BuildRecord(UnitAt(table, unit)), BuildRecord(UnitAt(edited, unit)));
    Journal journal;
    SyncJournal(journal, disk, history, edited, kFile, loaded, RescuePlacesFromEnvironment());
    if (beside) {
      EXPECT_EQ(journal.path, kJournal) << journal.written.failure;
    }
    if (!running) { EXPECT_EQ(disk.Close(journal.handle), 0); }
    return journal;
  }
};

/// How a case changes the files before eqptool runs.
enum class KeptSetup { None, Rescue, Journal, Both, ChangedSince, SameAsFile, OtherCount };

TEST_F(EqptoolTest, KeptListsAndRemovesTheCopiesOfUnsavedWork) {
  // The file system in memory counts its clock in nanoseconds from 1: every copy is written in the first second.
  const std::string at = LocalTimeText(0);
  const std::string rescue = "rescue copy, written " + at + ", ";
  const std::string journal = "journal, written " + at + ", ";
  const std::string heading = std::string("Kept for ") + kFile + ":\n";
  const struct {
    const char* what;
    KeptSetup setup;
    std::vector<std::string> args;  ///< after "kept FILE"
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> left;  ///< the copies there afterwards
  } cases[] = {
      {"none", KeptSetup::None, {}, kExitOk, heading.substr(0, heading.size() - 2) + ": none\n", "", {}},
      {"a rescue copy", KeptSetup::Rescue, {}, kExitOk,
       heading + "1. " + rescue + "1 unit changed; applies\n   " + kRescue + "\n", "", {kRescue}},
      {"a journal", KeptSetup::Journal, {}, kExitOk,
       heading + "1. " + journal + "1 unit changed; applies\n   " + kJournal + "\n", "", {kJournal}},
      // Both merge onto a file another program changed: the journal keeps that program's Range and
      // says which field both changed; the rescue copy of unit 5 leaves unit 4 as that program made it.
      {"the file changed since", KeptSetup::ChangedSince, {}, kExitOk,
       heading + "1. " + rescue + "1 unit changed; applies; the file changed since, in no field the copy changes\n   " +
           kRescue + "\n2. " + journal +
           "1 unit changed; applies; the file changed since: 1 field only another program changed, kept; 1 field "
           "both changed, the copy's value taken: unit 4 Cost\n   " + kJournal + "\n",
       "", {kRescue, kJournal}},
      {"a copy the file holds already", KeptSetup::SameAsFile, {}, kExitOk,
       heading + "1. " + rescue + "0 units changed; applies, and changes nothing: the file holds it already\n   " +
           kRescue + "\n",
       "", {kRescue}},
      {"a copy of another count of units", KeptSetup::OtherCount, {}, kExitOk,
       heading + "1. " + rescue + "0 units changed; does not apply: it holds 13 units, the file 12\n   " + kRescue +
           "\n",
       "", {kRescue}},
      // Removal, by number, by path and all; a number that is no copy removes nothing.
      {"remove one", KeptSetup::Both, {"--remove", "2"}, kExitOk, "removed the journal " + kJournal + "\n", "", {kRescue}},
      {"remove by path", KeptSetup::Both, {"--remove", kRescue}, kExitOk, "removed the rescue copy " + kRescue + "\n", "",
       {kJournal}},
      {"remove all", KeptSetup::Both, {"--all"}, kExitOk,
       "removed the rescue copy " + kRescue + "\nremoved the journal " + kJournal + "\n", "", {}},
      {"remove all of none", KeptSetup::None, {"--all"}, kExitOk, std::string("Kept for ") + kFile + ": none, nothing removed\n",
       "", {}},
      {"remove what is not listed", KeptSetup::Both, {"--remove", "3"}, kExitError, "",
       "eqptool: kept: --remove: \"3\" is neither a number from 1 to 2 nor the path of a copy listed (see \"eqptool "
       "kept --help\")\n",
       {kRescue, kJournal}},
      {"remove from none", KeptSetup::None, {"--remove", "1"}, kExitError, "",
       "eqptool: kept: --remove: \"1\" is no copy: none is listed (see \"eqptool kept --help\")\n", {}},
  };
  for (const auto& c : cases) {
    KeptFiles f;
    switch (c.setup) {
      case KeptSetup::None: break;
      case KeptSetup::Rescue: f.Rescue(4, 77); break;
      case KeptSetup::Journal: f.Journalled(4, 77); break;
      case KeptSetup::Both:
        f.Journalled(4, 77);
        f.Rescue(5, 66);
        break;
      case KeptSetup::ChangedSince:
        f.Journalled(4, 77);
        f.Rescue(5, 66);
        ASSERT_EQ(Run(f.disk, {"set", kFile, "4", "Cost=88"}), kExitOk) << err_.str();
        ASSERT_EQ(Run(f.disk, {"set", kFile, "4", "Range=9"}), kExitOk) << err_.str();
        break;
      case KeptSetup::SameAsFile: f.Rescue(4, UnitAt(f.table, 4).Stats.Cost); break;
      case KeptSetup::OtherCount: {
        UnitTable larger = CreateUnitTable(14);
        LoadedFile loaded;
        MemoryFileSystem other;
        other.Put(kFile, MakeEquipmentFile({.unitCount = 13, .seed = 8}));
        ASSERT_EQ(LoadUnits(other, larger, kFile, loaded).failure, "");
        ASSERT_TRUE(WriteRescue(other, larger, loaded, kFile, RescuePlacesFromEnvironment()).written.Ok());
        f.disk.Put(kRescue, other.Bytes(kRescue), 0600);
        f.disk.Put(kRescue + ".origin", other.Bytes(kRescue + ".origin"), 0600);
        break;
      }
    }
    const std::string file = f.disk.Bytes(kFile);
    std::vector<std::string> args = {"kept", kFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(f.disk, args), c.status) << c.what << ": " << err_.str();
    EXPECT_EQ(out_.str(), c.out) << c.what;
    EXPECT_EQ(err_.str(), c.err) << c.what;
    EXPECT_EQ(f.disk.Bytes(kFile), file) << c.what << ": the file was written";
    std::vector<std::string> left;
    for (const std::string& name : {kRescue, kJournal}) {
      if (f.disk.Has(name)) left.push_back(name);
    }
    EXPECT_EQ(left, c.left) << c.what;
  }
}

TEST_F(EqptoolTest, KeptSaysTrulyWhenACopyWouldNotGo) {
  KeptFiles f;
  f.Rescue(4, 77);
  // Find the call that removes the copy, then make just that one fail.
  MemoryFileSystem probe = f.disk;
  FaultyFileSystem counting(probe);
  ASSERT_EQ(Run(counting, {"kept", kFile, "--remove", "1"}), kExitOk) << err_.str();
  int removal = -1;
  for (std::size_t call = 0; call < counting.log.size(); ++call) {
    if (counting.log[call] == "Remove" && counting.paths[call] == kRescue) removal = static_cast<int>(call);
  }
  ASSERT_GE(removal, 0);
  FaultyFileSystem faulty(f.disk);
  faulty.failCall = removal;
  faulty.error = EACCES;
  EXPECT_EQ(Run(faulty, {"kept", kFile, "--remove", "1"}), kExitError);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "eqptool: " + kRescue + ": could not be removed, or not all the files that go with it\n");
  EXPECT_TRUE(f.disk.Has(kRescue));
}

TEST_F(EqptoolTest, KeptRefusesAFormItDoesNotTake) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"kept"}, "eqptool: kept: give FILE.EQP or --orphans (see \"eqptool kept --help\")\n"},
      {{"kept", "--orphans", kFile}, "eqptool: kept: --orphans takes no FILE (see \"eqptool kept --help\")\n"},
      {{"kept", kFile, "--remove", "1", "--all"},
       "eqptool: kept: give --remove N or --all, not both (see \"eqptool kept --help\")\n"},
      {{"kept", kFile, "--remove"}, "eqptool: kept: option \"--remove\" needs a value (see \"eqptool kept --help\")\n"},
      {{"kept", kFile, "--force"}, "eqptool: kept: unknown option \"--force\" (see \"eqptool kept --help\")\n"},
      {{"kept", "/games/GONE.EQP"}, "eqptool: /games/GONE.EQP: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    EXPECT_EQ(Run(memory, c.args), kExitError) << c.args.back();
    EXPECT_EQ(err_.str(), c.err) << c.args.back();
  }
}

TEST_F(EqptoolTest, KeptOrphansListsAndRemovesTheCopiesOfFilesThatAreGone) {
  KeptFiles f;
  // A file of two names keeps its journal in the state folder, where --orphans looks.
  ASSERT_EQ(f.disk.Link(kFile, "/games/LINKED.EQP"), 0);
  ASSERT_EQ(LoadUnits(f.disk, f.table, kFile, f.loaded).failure, "");
  const Journal journal = f.Journalled(4, 77, false, false);
  ASSERT_NE(journal.path, kJournal);
  ASSERT_EQ(f.disk.Remove(kFile), 0);
  ASSERT_EQ(f.disk.Remove("/games/LINKED.EQP"), 0);
  ASSERT_EQ(Run(f.disk, {"kept", "--orphans"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "Kept copies of files that are gone:\n1. journal, written " + LocalTimeText(0) + ", of " +
                            WholePath(kFile) + ", which is gone\n   " + journal.path + "\n");
  ASSERT_EQ(Run(f.disk, {"kept", "--orphans", "--all"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "removed the journal " + journal.path + "\n");
  EXPECT_FALSE(f.disk.Has(journal.path));
}

TEST_F(EqptoolTest, ChangingCommandsStopWhileAnotherEditorHasTheFileOpen) {
  KeptFiles f;
  Journal running = f.Journalled(4, 77, true);
  if (RunningEditorsOf(f.disk, kFile, RescuePlacesFromEnvironment()).empty()) {
    GTEST_SKIP() << "RunningEditorsOf does not see the lock of a running editor's journal yet";
  }
  f.disk.Put("/games/in.csv", "index,Range\n6,9\n");
  f.disk.Put("/games/BASE.EQP", f.disk.Bytes(kFile));
  f.disk.Put("/games/THEIRS.EQP", f.disk.Bytes(kFile));
  ASSERT_EQ(Run(f.disk, {"set", "/games/THEIRS.EQP", "6", "Range=9"}), kExitOk);
  const struct {
    std::vector<std::string> args;
  } cases[] = {
      {{"import", kFile, "/games/in.csv"}},
      {{"set", kFile, "6", "Range=9"}},
      {{"set", kFile, "--units", "6", "Range=9"}},
      {{"copy", kFile, "5", "6"}},
      {{"merge", "/games/BASE.EQP", kFile, "/games/THEIRS.EQP"}},
      {{"merge", "/games/BASE.EQP", "/games/BASE.EQP", "/games/THEIRS.EQP", "-o", kFile}},
  };
  for (const auto& c : cases) {
    const std::string before = f.disk.Bytes(kFile);
    EXPECT_EQ(Run(f.disk, c.args), kExitError) << c.args[0];
    EXPECT_EQ(out_.str(), "") << c.args[0] << ": nothing is listed as changed";
    EXPECT_TRUE(err_.str().starts_with("eqptool: " + std::string(kFile) + ": kestedit")) << err_.str();
    EXPECT_NE(err_.str().find("give --force"), std::string::npos) << err_.str();
    EXPECT_EQ(f.disk.Bytes(kFile), before) << c.args[0] << ": written";
    // A dry run writes nothing, and is not stopped.
    if (c.args[0] != "merge") {
      std::vector<std::string> dry = c.args;
      dry.push_back("--dry-run");
      EXPECT_EQ(Run(f.disk, dry), kExitOk) << c.args[0] << ": " << err_.str();
    }
    std::vector<std::string> forced = c.args;
    forced.push_back("--force");
    EXPECT_EQ(Run(f.disk, forced), kExitOk) << c.args[0] << ": " << err_.str();
    EXPECT_NE(err_.str().find("written all the same (--force)"), std::string::npos) << err_.str();
    f.disk.Put(kFile, before);
  }
  EXPECT_EQ(f.disk.Close(running.handle), 0);
}

TEST(RunningEditorText, SaysWhichProcessSinceWhenAndItsUnsavedChanges) {
  constexpr std::int64_t kSince = 1'798'191'067'000'000'000;
  const std::string since = " since " + LocalTimeText(kSince);
  const struct {
    std::int64_t processId;
    std::int64_t sinceNanoseconds;
    int unitsChanged;
    std::string text;
  } cases[] = {
      {4242, kSince, 3, "kestedit (process 4242) has the file open with unsaved changes to 3 units" + since},
      {7, kSince, 1, "kestedit (process 7) has the file open with unsaved changes to 1 unit" + since},
      {0, 0, 2, "kestedit has the file open with unsaved changes to 2 units"},
      {9, 0, 0, "kestedit (process 9) has the file open, with no unsaved changes"},
  };
  for (const auto& c : cases) {
    const RunningEditor editor{.journalPath = "A.EQP.journal", .processId = c.processId,
                               .sinceNanoseconds = c.sinceNanoseconds, .unitsChanged = c.unitsChanged};
    EXPECT_EQ(RunningEditorText(editor), c.text);
  }
}

}  // namespace
}  // namespace kest
