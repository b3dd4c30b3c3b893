// Undo and redo as the user meets them: keys into the list and the editor, the
// units, the highlight, the marks and the leave prompts out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/app_test_support.h"
#include "app/list_browser.h"
#include "screen/draw_window.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

/// The list on 420 named units from unit 1, its keys given as a script
/// (^ v < > arrows, E Enter, X Escape, u undo, \x1A Ctrl+Z, \x19 Ctrl+Y, \x12 Ctrl+R).
struct HistoryRun : SessionRun {
  explicit HistoryRun(Session start = NamedUnits(420)) : SessionRun(std::move(start)) {
    DrawWindow(screen, window_specs::ListBackground);
  }
  bool Run(std::string_view script) {
    Keys(script);
    return SessionRun::Run(ListBrowser);
  }
  const Unit& Of(int unit) const { return UnitAt(session.units, unit); }
};

/// Each kind of step, made on unit 3, the list then moved away to unit 5.
struct StepCase {
  const char* what;
  std::string_view change;
  void (*expect)(Unit& unit);  // makes the unchanged unit 3 what the change makes it
};
const StepCase kStepCases[] = {
    {"a value kept in the editor", "vvEvE^EXvv", [](Unit& unit) { unit.Stats.SoftAttack = 1; }},
    {"a name kept in the editor", "vvEEQEXvv", [](Unit& unit) { unit.Name = std::string("Unit 3Q") + std::string(13, '\0'); }},
    {"a paste in the list", "cvvpvv", [](Unit& unit) { unit.Name = std::string("Unit 1") + std::string(14, '\0'); }},
    {"a paste in the editor", "cvvEpXvv", [](Unit& unit) { unit.Name = std::string("Unit 1") + std::string(14, '\0'); }},
};

TEST(History, EachKindOfStepIsUndoneAndRedoneByEachOfItsKeys) {
  for (const StepCase& c : kStepCases) {
    Unit changed = HistoryRun().Of(3);
    c.expect(changed);
    for (const std::string_view undo : {"u", "\x1A"}) {
      for (const std::string_view redo : {"\x19", "\x12"}) {
        HistoryRun run;
        const Unit original = run.Of(3);
        ASSERT_FALSE(run.Run(c.change));
        ASSERT_EQ(run.Of(3), changed) << c.what;
        ASSERT_TRUE(HasUnsavedChanges(run.session.history)) << c.what;

        // Undone: the unit as loaded, highlighted, nothing unsaved.
        ASSERT_FALSE(run.Run(undo));
        EXPECT_EQ(run.Of(3), original) << c.what;
        EXPECT_EQ(run.session.position.CurrentUnit(), 3) << c.what;
        EXPECT_EQ(run.screen.ForegroundAt(7, 3), 14) << c.what;
        EXPECT_FALSE(HasUnsavedChanges(run.session.history)) << c.what;
        EXPECT_EQ(ChangedUnitCount(run.session.history), 0) << c.what;

        // Redone from elsewhere: the change again, highlighted, unsaved.
        ASSERT_FALSE(run.Run(std::string("vv").append(redo)));
        EXPECT_EQ(run.Of(3), changed) << c.what;
        EXPECT_EQ(run.session.position.CurrentUnit(), 3) << c.what;
        EXPECT_TRUE(HasUnsavedChanges(run.session.history)) << c.what;

        // Nothing further either way: the keys change nothing.
        const std::string shown = run.screen.Dump();
        ASSERT_FALSE(run.Run(redo));
        EXPECT_EQ(run.screen.Dump(), shown) << c.what;
        ASSERT_FALSE(run.Run(std::string(undo).append(undo)));
        EXPECT_EQ(run.Of(3), original) << c.what;
      }
    }
  }
}

TEST(History, UndoInTheEditorOpensTheUnitItConcerns) {
  // Soft Attack of unit 3 raised; then the editor on unit 6 undoes it.
  HistoryRun run;
  ASSERT_FALSE(run.Run("vvEvE^EXvvvEu"));
  EXPECT_EQ(run.Of(3).Stats, UnitStats{});
  EXPECT_FALSE(HasUnsavedChanges(run.session.history));
  EXPECT_EQ(run.Text(19, 38, 6), "Unit 3");  // the form shows unit 3, its name centred
  EXPECT_EQ(run.Text(21, 33, 3), "  0");
  // Both names stay NUL-filled, the one left and the one open.
  EXPECT_EQ(run.Of(6).Name, std::string("Unit 6") + std::string(14, '\0'));
  EXPECT_EQ(run.Of(3).Name, std::string("Unit 3") + std::string(14, '\0'));

  // Redone there and closed: unit 3 is the list's highlighted unit.
  HistoryRun redone;
  ASSERT_FALSE(redone.Run("vvEvE^EXvvvEu\x19X"));
  EXPECT_EQ(redone.Of(3).Stats.SoftAttack, 1);
  EXPECT_TRUE(HasUnsavedChanges(redone.session.history));
  EXPECT_EQ(redone.Of(3).Name, std::string("Unit 3") + std::string(14, '\0'));
  EXPECT_EQ(redone.session.position.CurrentUnit(), 3);
  EXPECT_EQ(redone.screen.ForegroundAt(7, 3), 14);
}

TEST(History, UndoAndRedoInTheEditorSelectTheFieldThatChanged) {
  // Each change made on unit 3; then, two fields further down unit 6's form, undone, and redone after
  // moving off the field again.
  struct Case {
    const char* what;
    std::string_view change;
    int field;
  };
  const Case cases[] = {
      {"a value", "vvEvE^EX", 2},
      {"a name", "vvEEQEX", 1},
      {"a paste", "cvvp", 1},
  };
  for (const Case& c : cases) {
    for (const std::string_view key : {"u", "uvv\x19"}) {
      HistoryRun run;
      ASSERT_FALSE(run.Run(std::string(c.change).append("vvvEvv").append(key)));
      if (key == "u") {
        EXPECT_EQ(run.Text(19, 38, 6), "Unit 3") << c.what;  // the form is on unit 3
      }
      EXPECT_EQ(run.session.FieldCursor, c.field) << c.what << ", " << key;
    }
  }
}

TEST(History, UndoScrollsTheListToAUnitOffThePage) {
  HistoryRun run;
  ASSERT_FALSE(run.Run("cvvp"));  // unit 3
  ASSERT_FALSE(run.Run(std::string(200, 'v')));
  EXPECT_NE(run.session.position.FirstVisibleColumn(), 1);
  ASSERT_FALSE(run.Run("u"));
  EXPECT_EQ(run.session.position, ListPosition(3, 1));
  EXPECT_EQ(run.Text(3, 3, 6), "Unit 1");
}

TEST(History, ANewChangeAfterAnUndoDropsTheUndoneSteps) {
  HistoryRun run;
  ASSERT_FALSE(run.Run("cvp"));  // unit 2 becomes unit 1
  ASSERT_FALSE(run.Run("vp"));   // unit 3 too
  ASSERT_FALSE(run.Run("u"));
  ASSERT_FALSE(run.Run("vvp"));  // unit 5 instead
  EXPECT_EQ(run.session.history.steps.size(), 2u);
  ASSERT_FALSE(run.Run("\x19"));
  EXPECT_EQ(run.Of(3).Name, std::string("Unit 3") + std::string(14, '\0'));
  EXPECT_EQ(run.session.position.CurrentUnit(), 5);
  EXPECT_EQ(ChangedUnitCount(run.session.history), 2);
  ASSERT_FALSE(run.Run("uu"));
  EXPECT_FALSE(HasUnsavedChanges(run.session.history));
}

TEST(History, UndoBackToTheLoadedUnitsLeavesWithoutSaveChanges) {
  HistoryRun run;
  ASSERT_FALSE(run.Run("cvpvvEvE^EXuuX"));
  EXPECT_FALSE(HasUnsavedChanges(run.session.history));
  EXPECT_EQ(run.Text(24, 35, 12), "Really quit?");
}

/// A file of 30 units in memory, loaded.
Session LoadedInMemory() {
  auto disk = std::make_shared<MemoryFileSystem>();
  disk->Put("UNITS.EQP", MakeEquipmentFile({.unitCount = 30, .seed = 4}));
  Session session;
  session.files = disk;
  session.EquipmentFileName = "UNITS.EQP";
  session.units = CreateUnitTable(31);
  EXPECT_EQ(LoadUnits(*disk, session.units, "UNITS.EQP", session.loaded).failure, "");
  return session;
}

TEST(History, ASaveKeepsTheHistoryAndUndoPastItIsUnsavedAgain) {
  HistoryRun run(LoadedInMemory());
  auto& disk = static_cast<MemoryFileSystem&>(*run.session.files);
  const std::string loaded = disk.Bytes("UNITS.EQP");
  const Unit original = run.Of(2);
  // Paste unit 1 onto 2, save, stay ("Really quit?" No).
  ASSERT_FALSE(run.Run("cvpXE>E"));
  const std::string saved = disk.Bytes("UNITS.EQP");
  ASSERT_NE(saved, loaded);
  EXPECT_FALSE(HasUnsavedChanges(run.session.history));
  EXPECT_EQ(run.session.history.steps.size(), 1u);

  ASSERT_FALSE(run.Run("u"));
  EXPECT_EQ(run.Of(2), original);
  EXPECT_TRUE(HasUnsavedChanges(run.session.history));
  EXPECT_EQ(ChangedUnitCount(run.session.history), 1);
  ASSERT_FALSE(run.Run("X"));
  EXPECT_EQ(run.Text(24, 35, 12), "Save changes");
  ASSERT_FALSE(run.Run("\x19"));  // back in the list (each run starts there), redone: the file as saved
  EXPECT_FALSE(HasUnsavedChanges(run.session.history));
  ASSERT_FALSE(run.Run("X"));
  EXPECT_EQ(run.Text(24, 35, 12), "Really quit?");
  EXPECT_EQ(disk.Bytes("UNITS.EQP"), saved);
}

TEST(History, NoKeyOfTheHistoryActsWhileANameIsTyped) {
  HistoryRun run;
  ASSERT_FALSE(run.Run("cvvpEE\x1A\x19\x12u=E"));  // the name of unit 3 gets a "u" and nothing else
  EXPECT_EQ(run.Of(3).Name, std::string("Unit 1u") + std::string(13, '\0'));
  EXPECT_EQ(run.session.history.steps.size(), 2u);
}

TEST(History, StaysWithinItsLimitDroppingTheOldestSteps) {
  Session session = NamedUnits(420);
  const Unit first = UnitAt(session.units, 1);
  for (std::size_t i = 0; i < kHistoryChangeLimit + 10; ++i) {
    Unit& unit = UnitAt(session.units, 1);
    const RawRecord before = BuildRecord(unit);
    unit.Stats.Cost = static_cast<std::int16_t>((unit.Stats.Cost + 1) % 256);
    RecordChange(session.history, 1, before, BuildRecord(unit));
  }
  EXPECT_EQ(session.history.steps.size(), kHistoryChangeLimit);
  EXPECT_EQ(session.history.changeCount, kHistoryChangeLimit);
  while (UndoStep(session.history, session.units) != 0) {
  }
  // The first ten steps are gone: the start is no longer reachable, so the state stays unsaved.
  EXPECT_EQ(UnitAt(session.units, 1).Stats.Cost, 10);
  EXPECT_NE(UnitAt(session.units, 1), first);
  EXPECT_TRUE(HasUnsavedChanges(session.history));
  EXPECT_EQ(ChangedUnitCount(session.history), 1);
}

}  // namespace
}  // namespace kest
