// What the user sees of the changes: the marks beside changed names in the list,
// the count, and the changes window with where Enter goes from it.
#include "app/changes_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "app/list_browser.h"
#include "equipment/labels.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// 420 units named "Unit 1" to "Unit 420", or with names of 20 characters that fill
/// every cell the list shows of a name; the list run from `start` with a script.
struct MarksRun : SessionRun {
  explicit MarksRun(bool longNames = false, ListPosition start = {}) : SessionRun(NamedUnits(420)) {
    if (longNames) {
      for (Unit& unit : session.units.Units) unit.Name = "ABCDEFGHIJKLMNOPQRST";
    }
    session.position = start;
    DrawWindow(screen, window_specs::ListBackground);
  }
  /// Changes unit `unit`'s Cost to `cost` as one step, as the editor would.
  MarksRun& Change(int unit, std::int16_t cost = 5) {
    Unit& changed = UnitAt(session.units, unit);
    const RawRecord before = BuildRecord(changed);
    changed.Stats.Cost = cost;
    RecordChange(session.history, unit, before, BuildRecord(changed));
    return *this;
  }
  bool Run(std::string_view script) {
    Keys(script);
    return SessionRun::Run(ListBrowser);
  }
  /// Every cell where this screen and `other`'s differ.
  std::vector<std::pair<int, int>> CellsDifferingFrom(const MarksRun& other) const {
    std::vector<std::pair<int, int>> cells;
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int column = 1; column <= TextScreen::kColumns; ++column) {
        if (!(screen.At(row, column) == other.screen.At(row, column))) cells.emplace_back(row, column);
      }
    }
    return cells;
  }
};

using Cells = std::vector<std::pair<int, int>>;

TEST(ChangeMarks, NothingChangedDrawsNothing) {
  MarksRun run;
  ASSERT_FALSE(run.Run(""));
  const std::string shown = run.screen.Dump();
  const std::uint64_t writes = run.screen.WriteCount();
  DrawChangeMarks(run.screen, run.session.history, run.session.position, LayoutOf(420));
  EXPECT_EQ(run.screen.WriteCount(), writes);
  EXPECT_EQ(run.screen.Dump(), shown);
}

TEST(ChangeMarks, OneBlankCellBesideEachChangedNameHidingNoCharacter) {
  // Units 2, 25, 48 and 71 stand on row 5 in positions 1 to 4; every name fills its 17 cells.
  MarksRun plain(true);
  ASSERT_FALSE(plain.Run(""));
  MarksRun marked(true);
  marked.Change(2).Change(25).Change(48).Change(71);
  ASSERT_FALSE(marked.Run(""));
  EXPECT_EQ(marked.CellsDifferingFrom(plain), (Cells{{5, 2}, {5, 37}, {5, 39}, {5, 59}}));
  // Before the name, except in position 2, whose name follows position 1's straight on: after it.
  const struct {
    int column;
    std::uint8_t mark;
  } marks[] = {{2, 0x10}, {37, 0x11}, {39, 0x10}, {59, 0x10}};
  for (const auto& mark : marks) {
    EXPECT_EQ(marked.screen.CodeAt(5, mark.column), mark.mark) << mark.column;
    EXPECT_EQ(marked.screen.ForegroundAt(5, mark.column), 11) << mark.column;
    EXPECT_EQ(marked.screen.BackgroundAt(5, mark.column), 4) << mark.column;
  }
  for (const int column : {3, 20, 40, 60}) EXPECT_EQ(marked.Text(5, column, 17), "ABCDEFGHIJKLMNOPQ") << column;
}

TEST(ChangeMarks, FollowTheirUnitsAcrossPagesAndGoWhenUndone) {
  // Unit 410 (list column 18, row 19: screen row 39) shows in position 4 while list column 15
  // is first; Right goes to the last page, where it is in position 3 and position 4's list
  // column 19 ends at row 6.
  const ListPosition onColumn15(410, 15);
  MarksRun run(false, onColumn15);
  run.Change(410);
  ASSERT_FALSE(run.Run(""));
  EXPECT_EQ(run.screen.CodeAt(39, 59), 0x10);
  ASSERT_FALSE(run.Run(">"));
  ASSERT_EQ(run.session.position.FirstVisibleColumn(), 16);
  EXPECT_EQ(run.screen.CodeAt(39, 39), 0x10);
  EXPECT_EQ(run.Text(39, 59, 1), " ") << "no mark is left beside an empty row";
  EXPECT_EQ(run.screen.ForegroundAt(39, 59), 15);

  // Undone, the list is as if nothing had changed, cell by cell.
  ASSERT_FALSE(run.Run("u"));
  MarksRun unchanged(false, run.session.position);
  ASSERT_FALSE(unchanged.Run(""));
  ASSERT_FALSE(run.Run(""));
  EXPECT_EQ(run.CellsDifferingFrom(unchanged), Cells{});
}

TEST(ChangesWindow, ListsEachChangedFieldOldToNewAsTheFormShowsIt) {
  Session session = NamedUnits(420);
  Unit& three = UnitAt(session.units, 3);
  const RawRecord before = BuildRecord(three);
  three.Name = "Renamed";
  three.Stats.Cost = 5;
  three.Stats.Type = unit_type::Tank;
  three.Stats.ReleaseMonth = 6;
  three.Stats.ReleaseYear = 41;
  three.ByteAt39 = 9;
  RecordChange(session.history, 3, before, BuildRecord(three));
  const HistoryStep changes = UnsavedChanges(session.history, session.units);
  std::vector<std::string> texts;
  for (const ChangeLine& line : ChangeLines(changes)) texts.push_back(ChangeLineText(line, changes));
  EXPECT_EQ(texts, (std::vector<std::string>{"Unit 3  Renamed", "    Name: Unit 3 \x1A Renamed",
                                             "    Type: Infantry \x1A Tank", "    Cost: 0 \x1A 60",
                                             "    Release Date: 0. 0 \x1A 6.41", "    Byte 40: 0 \x1A 9"}));
}

/// The list with units 1 to `count` each given a Cost of 5, then `script`.
MarksRun WithChanges(int count, std::string_view script) {
  MarksRun run;
  for (int unit = 1; unit <= count; ++unit) run.Change(unit);
  EXPECT_FALSE(run.Run(script));
  return run;
}

TEST(ChangesWindow, DrawnOverTheListCellByCell) {
  MarksRun run = WithChanges(2, "v=");
  const TextScreen& screen = run.screen;
  EXPECT_EQ(screen.CodeAt(4, 6), 0xC9);
  EXPECT_EQ(screen.CodeAt(46, 75), 0xBC);
  EXPECT_EQ(screen.BackgroundAt(10, 30), 1);
  EXPECT_EQ(screen.ForegroundAt(47, 76), 8);  // the shadow's corner
  EXPECT_EQ(run.Text(5, 9, 53), "2 units differ from the file as loaded or last saved:");
  const struct {
    int row;
    std::string_view text;
    int colour;
  } rows[] = {
      {7, "Unit 1  Unit 1", 14},  // selected
      {8, "    Cost: 0 \x1A 60", 15},
      {9, "Unit 2  Unit 2", 11},
      {10, "    Cost: 0 \x1A 60", 15},
      {11, "", 15},
  };
  for (const auto& row : rows) {
    std::string text(row.text);
    text.resize(64, ' ');
    EXPECT_EQ(screen.CodesAt(row.row, 9, 64), text) << row.row;
    EXPECT_EQ(screen.ForegroundAt(row.row, 9), row.colour) << row.row;
  }
  EXPECT_EQ(run.Text(45, 9, 61), "Up/Down move, Enter goes to the unit or value, Escape closes.");
}

TEST(ChangesWindow, UpAndDownScrollThroughMoreLinesThanItShows) {
  // 30 units give 60 lines; the window shows 38, rows 7 to 44.
  MarksRun run = WithChanges(30, "=" + std::string(45, 'v'));
  EXPECT_EQ(run.Text(44, 9, 16), "    Cost: 0 → 60");  // line 46 selected, in the last row
  EXPECT_EQ(run.screen.ForegroundAt(44, 9), 14);
  EXPECT_EQ(run.Text(7, 9, 14), "Unit 5  Unit 5");  // lines 9 to 46 shown
  MarksRun back = WithChanges(30, "=" + std::string(45, 'v') + std::string(41, '^'));
  EXPECT_EQ(back.Text(7, 9, 14), "Unit 3  Unit 3");
  EXPECT_EQ(back.screen.ForegroundAt(7, 9), 14);
  MarksRun end = WithChanges(30, "=" + std::string(80, 'v'));
  EXPECT_EQ(end.Text(44, 9, 16), "    Cost: 0 → 60");
  EXPECT_EQ(end.Text(43, 9, 16), "Unit 30  Unit 30");
}

TEST(ChangesWindow, EnterGoesToTheUnitOrItsFieldAndEscapeChangesNothing) {
  // Enter on a unit's line highlights it in the list.
  MarksRun unit = WithChanges(30, "=" + std::string(40, 'v') + "E");
  EXPECT_EQ(unit.session.position.CurrentUnit(), 21);
  EXPECT_EQ(unit.screen.ForegroundAt(43, 3), 14);
  // Enter on a value's line opens the form with that field selected.
  MarksRun field = WithChanges(30, "=" + std::string(41, 'v') + "E");
  EXPECT_EQ(field.session.position.CurrentUnit(), 21);
  EXPECT_EQ(field.session.FieldCursor, 17);  // Cost
  EXPECT_EQ(field.Text(24, 38, 4), "Cost");
  EXPECT_EQ(field.screen.ForegroundAt(24, 38), 12);
  EXPECT_EQ(field.Text(19, 38, 7), "Unit 21");

  // Escape, and Enter with nothing changed: the list exactly as before.
  for (const auto& [count, script] : {std::pair{2, "=X"}, std::pair{0, "=EX"}, std::pair{0, "=vX"}}) {
    MarksRun before = WithChanges(count, "");
    MarksRun after = WithChanges(count, script);
    EXPECT_EQ(after.CellsDifferingFrom(before), Cells{}) << script;
    EXPECT_EQ(after.session.position, before.session.position) << script;
  }
}

}  // namespace
}  // namespace kest
