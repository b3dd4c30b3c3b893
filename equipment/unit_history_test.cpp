#include "equipment/unit_history.h"

#include <gtest/gtest.h>

#include <string_view>

#include "equipment/results.h"

namespace kest {
namespace {

/// Three units whose Cost is what the steps make it; the file holds Cost 0 for each.
struct HistoryTable {
  UnitTable table = CreateUnitTable(4);
  UnitHistory history;

  void Set(int unit, std::int16_t cost) {
    Unit& changed = UnitAt(table, unit);
    // Taken before the edit, because recording needs both sides and does not touch the table
    // itself.
    const RawRecord before = BuildRecord(changed);
    changed.Stats.Cost = cost;
    RecordChange(history, unit, before, BuildRecord(changed));
  }
};

TEST(UnitHistory, ModifiedIsWhereTheFileWasSavedAndChangedIsWhatDiffersFromIt) {
  // Each script: "1=5" sets unit 1's Cost to 5, "u" undoes, "r" redoes, "s" saves, "U" undoes
  // every step there is; "full" changes unit 3 until the history holds as many changes as it keeps.
  struct Case {
    std::string_view what;
    std::initializer_list<std::string_view> script;
    bool modified;
    int changed;
    std::size_t steps;
  };
  const Case cases[] = {
      {"nothing", {}, false, 0, 0},
      {"one change", {"1=5"}, true, 1, 1},
      {"changed and undone", {"1=5", "u"}, false, 0, 1},
      {"two changes of one unit", {"1=5", "1=7"}, true, 1, 2},
      {"changed back by hand: a step all the same", {"1=5", "1=0"}, true, 0, 2},
      {"undo with nothing done", {"u", "u"}, false, 0, 0},
      {"redo with nothing undone", {"1=5", "r"}, true, 1, 1},
      {"undone and redone", {"1=5", "2=3", "u", "u", "r"}, true, 1, 2},
      {"saved", {"1=5", "s"}, false, 0, 1},
      {"undone past a save", {"1=5", "s", "u"}, true, 1, 1},
      {"and redone to it", {"1=5", "s", "u", "r"}, false, 0, 1},
      {"saved, changed, undone to the save", {"1=5", "s", "2=3", "u"}, false, 0, 2},
      {"a change after undoing drops the undone", {"1=5", "2=3", "u", "3=1"}, true, 2, 2},
      {"the save dropped with the undone steps", {"1=5", "s", "u", "2=3"}, true, 2, 1},
      // Past the limit the oldest steps go, one for each new one: as many as were made before the
      // save leave it the oldest state an undo reaches, and one more leaves it out of reach.
      {"as many steps dropped as led to the save", {"1=5", "2=3", "s", "full", "3=1", "3=2", "U"}, false, 0,
       kHistoryChangeLimit},
      {"one more dropped", {"1=5", "2=3", "s", "full", "3=1", "3=2", "3=1", "U"}, true, 1, kHistoryChangeLimit},
  };
  for (const Case& c : cases) {
    HistoryTable run;
    for (const std::string_view op : c.script) {
      if (op == "u") {
        IgnoreResult(UndoStep(run.history, run.table), "the script may go past either end");
      } else if (op == "r") {
        IgnoreResult(RedoStep(run.history, run.table), "the script may go past either end");
      } else if (op == "s") {
        MarkSaved(run.history);
      } else if (op == "U") {
        while (UndoStep(run.history, run.table) != 0) {
        }
      } else if (op == "full") {
        for (std::int16_t cost = 1; run.history.changeCount < kHistoryChangeLimit; cost = 3 - cost) run.Set(3, cost);
      } else {
        run.Set(op[0] - '0', static_cast<std::int16_t>(op[2] - '0'));
      }
    }
    EXPECT_EQ(HasUnsavedChanges(run.history), c.modified) << c.what;
    EXPECT_EQ(ChangedUnitCount(run.history), c.changed) << c.what;
    EXPECT_EQ(run.history.steps.size(), c.steps) << c.what;
  }
}

TEST(UnitHistory, UndoAndRedoGiveTheStepsFirstUnitAndItsRecords) {
  HistoryTable run;
  run.Set(2, 4);
  Unit& two = UnitAt(run.table, 2);
  // Set without recording a step, to show further down that undo and redo write the full record
  // and the loose name does not survive.
  two.Name = "Named";  // as the editor leaves an open name, without its NULs
  // The saved record is the one from before the first change, which equals that of a freshly
  // created unit.
  EXPECT_EQ(*SavedRecordOf(run.history, 2), BuildRecord(UnitAt(CreateUnitTable(4), 2)));
  EXPECT_EQ(SavedRecordOf(run.history, 1), nullptr);
  RecordStep(run.history, {});
  EXPECT_EQ(run.history.steps.size(), 1u) << "an empty step is none";
  EXPECT_EQ(UndoStep(run.history, run.table), 2);
  EXPECT_EQ(UnitAt(run.table, 2).Stats.Cost, 0);
  // With nothing left to undo the result is 0, which is no unit's number.
  EXPECT_EQ(UndoStep(run.history, run.table), 0);
  EXPECT_EQ(RedoStep(run.history, run.table), 2);
  EXPECT_EQ(UnitAt(run.table, 2).Stats.Cost, 4);
  EXPECT_EQ(UnitAt(run.table, 2).Name, std::string(20, '\0')) << "the record's name, NUL-filled";
  EXPECT_EQ(RedoStep(run.history, run.table), 0);
}

}  // namespace
}  // namespace kest
