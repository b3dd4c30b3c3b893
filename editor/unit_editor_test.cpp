#include "editor/unit_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/editor_test_support.h"
#include "editor/form_fields.h"
#include "equipment/labels.h"
#include "equipment/journal.h"
#include "equipment/provenance.h"
#include "equipment/rescue.h"
#include "testing/memory_files.h"

namespace kest {
namespace {

const UnitStats kClipboardStats{.Type = 6, .SoftAttack = 40, .AirAttack = 90, .TargetType = 2, .AirStat = 20,
                                .Cost = 17, .ImageNumber = 5, .ReleaseMonth = 3, .ReleaseYear = 41, .LastYear = 45};

/// The window's rows as text, and the background of every cell of it and its shadow.
struct WindowImage {
  std::vector<std::string> rows;
  std::vector<int> backgrounds;
  friend bool operator==(const WindowImage&, const WindowImage&) = default;
};

WindowImage ImageOf(const EditorRun& run) {
  WindowImage image;
  for (int row = 17; row <= 35; ++row) {
    image.rows.push_back(run.Text(row, 13, 57));
    for (int column = 13; column <= 69; ++column) image.backgrounds.push_back(run.screen.BackgroundAt(row, column));
  }
  return image;
}

/// The editor freshly opened on a unit with `name` and `stats`.
WindowImage FreshImage(const std::string& name, const UnitStats& stats, int fieldCursor) {
  EditorRun run;
  run.SetName(name);
  run.Stats() = stats;
  run.fieldCursor = fieldCursor;
  run.Run();
  return ImageOf(run);
}

TEST(UnitEditor, OpeningLeavesTheNameAsTheUnitsHoldItAndDrawsTheWindowOnce) {
  EditorRun run;
  run.Run();
  EXPECT_EQ(run.Name(), EditorRun::Filled("Unit 2")) << "still NUL-filled while the editor waits on it";
  EXPECT_EQ(run.screen.CodeAt(17, 13), 0xC9) << "double frame";
  EXPECT_EQ(run.screen.ForegroundAt(35, 14), 8) << "shadow";
  EXPECT_EQ(run.screen.BackgroundAt(35, 14), 0);

  // At the first wait only, a cell of the window that no form pass prints is marked.
  EditorRun marked;
  bool markedOnce = false;
  marked.keyboard.onWait = [&] {
    if (markedOnce) return;
    marked.screen.SetCursor(18, 14);
    marked.screen.Print("X");
    markedOnce = true;
  };
  marked.Press({keys::Down, keys::Right, keys::Enter, keys::Up, keys::Escape});
  EXPECT_FALSE(marked.Run());
  EXPECT_EQ(marked.screen.CodeAt(18, 14), 'X') << "the form passes after moves and a prompt leave the window as it is";
}

TEST(UnitEditor, CopyLeavesTheFormAsItWas) {
  EditorRun run;
  run.Stats() = kClipboardStats;
  run.fieldCursor = 7;
  run.Type("c");
  run.Run();
  EXPECT_EQ(ImageOf(run), FreshImage("Unit 2", kClipboardStats, 7)) << run.screen.Dump();
  EXPECT_FALSE(HasUnsavedChanges(run.history));
  EXPECT_EQ(run.clipboard.Stats, kClipboardStats);
  EXPECT_EQ(run.clipboard.Name, std::string("Unit 2") + std::string(14, '\0'));
  EXPECT_EQ(run.Name(), EditorRun::Filled("Unit 2"));
}

TEST(UnitEditor, PasteShowsTheClipboardCompleteWithNoOldNameLeft) {
  for (const Key paste : {Key::Ordinary('p'), Key::Ordinary('R'), keys::Insert}) {
    EditorRun run;
    run.SetName("A Very Long Name 20c");
    run.clipboard = {.Name = "Tank", .Stats = kClipboardStats, .copied = true};
    PadNameWithNuls(run.clipboard.Name);
    run.Press({paste});
    run.Run();
    EXPECT_EQ(ImageOf(run), FreshImage("Tank", kClipboardStats, 1)) << run.screen.Dump();
    EXPECT_EQ(run.Name(), EditorRun::Filled("Tank"));
    EXPECT_EQ(run.Stats(), kClipboardStats);
    EXPECT_TRUE(HasUnsavedChanges(run.history));
  }
}

TEST(UnitEditor, EscapeClosesAtOnceGivingBackTheRed) {
  EditorRun run;
  run.SetName("Rifle");
  MakeUnsaved(run.history, run.table);
  run.fieldCursor = 9;
  run.Press({keys::Escape});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.Name(), EditorRun::Filled("Rifle"));
  EXPECT_TRUE(HasUnsavedChanges(run.history));
  EXPECT_EQ(run.fieldCursor, 9);
  for (int row = 17; row <= 35; ++row) {
    EXPECT_EQ(run.Text(row, 13, 57), std::string(57, ' ')) << row;
    for (int column = 13; column <= 69; ++column) ASSERT_EQ(run.screen.BackgroundAt(row, column), 4) << row << "," << column;
  }
  EXPECT_EQ(run.screen.CodeAt(16, 13), ' ');
  EXPECT_EQ(run.screen.BackgroundAt(16, 13), 4) << "the list's own red around it";
}

TEST(UnitEditor, ATwentyCharacterNameIsStoredUnchanged) {
  EditorRun run;
  run.SetName("Twenty Characters!!!");
  run.Press({keys::Escape});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.Name(), EditorRun::Filled("Twenty Characters!!!"));
}

TEST(UnitEditor, PageUpAndPageDownTurnToTheNeighboursOnTheSameField) {
  struct Case {
    const char* what;
    int from;
    Key key;
    int to;
  };
  const Case cases[] = {
      {"Page Down", 2, keys::PageDown, 3},
      {"Page Up", 2, keys::PageUp, 1},
      {"Page Down on the last goes round to the first", 3, keys::PageDown, 1},
      {"Page Up on the first goes round to the last", 1, keys::PageUp, 3},
  };
  for (const Case& c : cases) {
    EditorRun run;
    run.unit = c.from;
    UnitAt(run.table, 1).Name = EditorRun::Filled("A much longer name");  // a shorter name turned to must not leave it behind
    UnitAt(run.table, 3).Stats = kClipboardStats;
    run.fieldCursor = 5;
    run.Press({keys::Right, keys::Left, c.key});  // on field 5 again, the way there remembered
    EXPECT_FALSE(run.Run()) << c.what;
    EXPECT_EQ(run.unit, c.to) << c.what;
    EXPECT_EQ(run.fieldCursor, 5) << c.what;
    EXPECT_EQ(UnitAt(run.table, c.from).Name.size(), 20u) << "the unit left holds its name as before: " << c.what;
    const Unit& turned = UnitAt(run.table, c.to);
    EXPECT_EQ(ImageOf(run), FreshImage(turned.Name, turned.Stats, 5)) << c.what;
    EXPECT_FALSE(HasUnsavedChanges(run.history)) << c.what;
  }
  // Escape after turning closes the editor on the unit turned to.
  EditorRun closed;
  closed.Press({keys::PageDown, keys::Escape});
  EXPECT_TRUE(closed.Run());
  EXPECT_EQ(closed.unit, 3);
}

/// A unit of one display kind: every value `width` digits wide where its range allows, the soft, hard and
/// air attack bracketed or plain by `type` and `airStat`, each label at one end of its codes.
Unit KindOf(int kindNumber) {
  constexpr std::int16_t kTypes[] = {unit_type::AntiAircraft, unit_type::AirDefense, unit_type::Fighter};
  constexpr std::int32_t kValues[] = {0, 7, 37, 255};
  const std::int16_t type = kTypes[kindNumber % 3];
  const std::int16_t airStat = (kindNumber / 3) % 2 == 0 ? air_stat::NonAirFiringAir : air_stat::TacticalBomber;
  const std::int32_t value = kValues[kindNumber / 6 % 4];
  Unit unit{.Name = EditorRun::Filled(std::string(static_cast<std::size_t>(1 + kindNumber % 20), 'W'))};
  for (const FormField& field : kFormFields) {
    const ValueRange range = field.unitField->stored.range;
    const std::int32_t wide = field.slot.wide != nullptr && value == 255 ? 54321 : value;  // from a file, past the steps
    WriteSlot(unit.Stats, field.slot,
              field.display == FieldDisplay::Label ? (value % 2 == 0 ? range.lowest : range.highest)
                                                   : std::max(wide, range.lowest));
    if (field.secondSlot.narrow != nullptr || field.secondSlot.wide != nullptr) {
      const ValueRange years = field.unitField->second.range;
      WriteSlot(unit.Stats, field.secondSlot, value % 2 == 0 ? years.lowest : years.highest);
    }
  }
  unit.Stats.Type = type;
  unit.Stats.AirStat = airStat;
  return unit;
}

TEST(UnitEditor, PagesDrawTheNextUnitAsFreshlyAsOpeningItBetweenEveryPairOfDisplayKinds) {
  constexpr int kKinds = 24;
  for (int from = 0; from < kKinds; ++from) {
    for (int to = 0; to < kKinds; ++to) {
      for (const Key key : {keys::PageDown, keys::PageUp}) {
        EditorRun turned;
        UnitAt(turned.table, 2) = KindOf(from);
        UnitAt(turned.table, key == keys::PageDown ? 3 : 1) = KindOf(to);
        turned.fieldCursor = 4;
        turned.Press({key});
        ASSERT_FALSE(turned.Run());
        EditorRun fresh;
        fresh.unit = turned.unit;
        fresh.table = turned.table;
        fresh.fieldCursor = 4;
        ASSERT_FALSE(fresh.Run());
        for (int row = 1; row <= TextScreen::kRows; ++row) {
          for (int column = 1; column <= TextScreen::kColumns; ++column) {
            ASSERT_TRUE(turned.screen.At(row, column) == fresh.screen.At(row, column))
                << "kind " << from << " to kind " << to << (key == keys::PageDown ? " by Page Down" : " by Page Up")
                << ": cell (" << row << ", " << column << ")\n" << turned.screen.Dump() << "\n" << fresh.screen.Dump();
          }
        }
      }
    }
  }
}

// A paste draws the pasted values as freshly as opening the unit would, under the cover of its popup:
// no bracket or digit of the values before survives. Blanks are compared by what shows of them.
TEST(UnitEditor, APasteDrawsThePastedUnitAsFreshlyAsOpeningIt) {
  constexpr int kKinds = 24;
  for (int from = 0; from < kKinds; ++from) {
    for (int to = 0; to < kKinds; ++to) {
      EditorRun pasted;
      UnitAt(pasted.table, 2) = KindOf(from);
      pasted.clipboard = {.Name = KindOf(to).Name, .Stats = KindOf(to).Stats, .copied = true};
      pasted.fieldCursor = 4;
      pasted.Type("p");
      pasted.Press({keys::F2});  // ends the popup's pause, and is no key of the form
      ASSERT_FALSE(pasted.Run());
      EditorRun fresh;
      fresh.table = pasted.table;
      fresh.fieldCursor = 4;
      ASSERT_FALSE(fresh.Run());
      for (int row = 1; row <= TextScreen::kRows; ++row) {
        for (int column = 1; column <= TextScreen::kColumns; ++column) {
          const Cell was = pasted.screen.At(row, column);
          const Cell is = fresh.screen.At(row, column);
          ASSERT_TRUE(was.code == is.code && was.background == is.background &&
                      (was.code == ' ' || was.foreground == is.foreground))
              << "kind " << from << " pasted over kind " << to << ": cell (" << row << ", " << column << ")\n"
              << pasted.screen.Dump() << "\n" << fresh.screen.Dump();
        }
      }
    }
  }
}

TEST(UnitEditor, IgnoredKeysDrawNothing) {
  EditorRun run;
  run.fieldCursor = 5;
  run.Type("Chkmr1590x ");
  run.Press({keys::F2, keys::Home, keys::End, keys::Backspace});
  // The wheel is no key of the form, and a click where no field stands selects nothing.
  run.Press({Key::Mouse(MouseAction::WheelUp, 24, 20), Key::Mouse(MouseAction::WheelDown, 24, 20),
             Key::Mouse(MouseAction::Click, 20, 30), Key::Mouse(MouseAction::DoubleClick, 10, 10)});
  std::vector<std::uint64_t> writesAtWait;
  run.keyboard.onWait = [&run, &writesAtWait] { writesAtWait.push_back(run.screen.WriteCount()); };
  run.Run();
  ASSERT_GE(writesAtWait.size(), 2u);
  for (const std::uint64_t writes : writesAtWait) EXPECT_EQ(writes, writesAtWait.front());
  EXPECT_EQ(run.fieldCursor, 5);
}

// A click on a field of the form selects it: the name, and each field's line
// from the window's edge to the other column.
TEST(UnitEditor, AClickSelectsTheFieldUnderIt) {
  struct Case {
    int row, column;
    int fieldCursor;  // after the click, from field 5
  };
  const Case cases[] = {
      {21, 15, 2},  {21, 14, 2},  {21, 37, 2},  {32, 33, 13}, {21, 38, 14}, {22, 62, 15},
      {32, 67, 25}, {27, 50, 20}, {19, 41, 1},  {19, 14, 1},  {20, 30, 5},  {18, 30, 5},
      {33, 30, 5},  {21, 13, 5},  {21, 68, 5},  {24, 20, 5},  {10, 10, 5},
  };
  for (const Case& c : cases) {
    EditorRun run;
    run.fieldCursor = 5;
    run.Press({Key::Mouse(MouseAction::Click, c.row, c.column)});
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.fieldCursor, c.fieldCursor) << c.row << "," << c.column;
  }
}

// While a value prompt or name editing is open, a rescue copy and the journal hold the unit as
// last kept: what is being stepped or typed is no change until Enter. The journal here writes the
// units as they are, as it does after a write that failed (no room at the first kept change).
TEST(UnitEditor, CopiesWrittenWhileAFieldIsEditedHoldOnlyWhatWasKept) {
  struct Case {
    const char* what;
    int field;
    std::string_view first;    // a change kept with Enter
    std::string_view second;   // another, typed ahead of the next sync
    std::string_view editing;  // the prompt opened again, and changed
  };
  const Case cases[] = {
      {"a value", 2, "E^E", "E^E", "E^^"},
      {"the release date's month and year", 15, "E^E", "E>^E", "E^^<v"},
      {"a code by its label", 18, "E^E", "EtE", "Ea"},
      {"a typed value", 5, "E^E", "E77E", "E42"},
      {"the name", 1, "EaE", "EbE", "Ecd\b"},
  };
  constexpr const char* kFile = "/games/UNITS.EQP";
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.Put(kFile, MakeEquipmentFile({.unitCount = 3, .seed = 3}));
    FaultyFileSystem files(disk);
    files.refusedPrefix = "/";  // the first sync finds no room for a journal
    EditorRun run;
    LoadedFile loaded;
    ASSERT_EQ(LoadUnits(disk, run.table, kFile, loaded).failure, "");
    run.fieldCursor = c.field;
    EditorRun kept = run;  // the same keys up to the last Enter, and no further
    kept.Keys(c.first).Keys(c.second);
    EXPECT_FALSE(kept.Run()) << c.what;
    const RawRecord last = BuildRecord(UnitAt(kept.table, 2));

    run.Keys(c.first).Keys(c.second).Keys(c.editing);
    Journal journal;
    RescueResult rescue;
    const std::size_t afterFirst = c.second.size() + c.editing.size();
    run.keyboard.onWait = [&] {
      // Synced after the first kept change, then not until the keys typed ahead have run out.
      if (run.keyboard.Remaining() != afterFirst && run.keyboard.Remaining() != 0) return;
      SyncJournal(journal, files, run.history, run.table, kFile, loaded, {});
      if (run.keyboard.Remaining() != 0) {
        files.refusedPrefix.clear();
        return;
      }
      rescue = WriteRescue(files, run.table, loaded, kFile, {});
    };
    EXPECT_FALSE(run.Run()) << c.what;
    EXPECT_TRUE(BuildRecord(UnitAt(run.table, 2)) == last) << c.what;
    ASSERT_TRUE(rescue.written.Ok()) << c.what << ": " << rescue.written.failure;
    EXPECT_EQ(disk.Bytes(rescue.path).substr(static_cast<std::size_t>(RecordOffset(2)), kRecordSize),
              std::string(last.begin(), last.end()))
        << c.what;
    ASSERT_FALSE(journal.path.empty()) << c.what << ": " << journal.written.failure;
    const ProvenanceContents contents = ReadProvenanceBytes(disk.Bytes(journal.path));
    ASSERT_EQ(contents.steps, 1) << c.what;
    ASSERT_EQ(contents.units.size(), 1u) << c.what;
    EXPECT_TRUE(contents.units.begin()->second.ours == last) << c.what;
  }
}

}  // namespace
}  // namespace kest
