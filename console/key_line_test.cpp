/*
 * Checks the text of the key line at exact widths, character by character. A table of cases pairs
 * a file name, work state and width with the whole expected line; one loop turns each row into a
 * `ScreenNotes`, calls `KeyLineText` and compares both text and length. Rows that share their
 * inputs but differ in width pin the order in which hints, name, unit and count give way. A
 * separate test covers notes with nothing set.
 */
#include "console/key_line.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

// Only "Enter" can give way here: "arrows" stays as the first hint and "Esc" by its key. So the
// hints take 34 characters in full and 22 at the fewest, the two sizes behind the widths below.
constexpr KeyHint kKeys[] = {{.key = "arrows", .does = "move"}, {.key = "Enter", .does = "edit"},
                             {.key = "Esc", .does = "leave"}};

TEST(KeyLine, KeysLeftStatusRightGivingWayInOrder) {
  constexpr bool modified = true;
  constexpr bool clean = false;
  constexpr int unit = 7;
  constexpr int noUnit = 0;
  constexpr bool journalFailing = true;
  // The defaulted members are filled by position, so a row that sets a later one must spell out
  // those before it, as in `3, false, journalFailing`.
  struct Case {
    const char* what;
    std::string fileName;
    bool unsaved;
    int currentUnit;  // 0: none chosen
    int width;
    std::string line;
    int changedUnits = 0;
    bool readOnly = false;
    bool journalFailing = false;
    bool otherEditor = false;
  };
  // Several widths sit right at a limit. With "*  unit 7 of 420" (16 characters), the fewest hints
  // and the gap need 22 + 2 + 16 = 40: width 40 keeps the unit, while at 39 all hints return and
  // only "*" fits. For the cut path at width 60, the room is 60 - 22 - 2 = 36 and the status is
  // 46, so the name keeps 29 - 10 - 3 = 16 characters after "...".
  const Case cases[] = {
      {"everything fits", "DEMO.EQP", clean, unit, 60,
       "arrows move  Enter edit  Esc leave   DEMO.EQP  unit 7 of 420"},
      {"the unsaved mark", "DEMO.EQP", modified, unit, 62,
       "arrows move  Enter edit  Esc leave   DEMO.EQP *  unit 7 of 420"},
      {"no unit chosen yet", "DEMO.EQP", clean, noUnit, 50, "arrows move  Enter edit  Esc leave        DEMO.EQP"},
      {"a long path whole before the hints", "/home/someone/games/UNITS.EQP", modified, unit, 70,
       "arrows move  Esc leave  /home/someone/games/UNITS.EQP *  unit 7 of 420"},
      {"a long path keeps its end with the fewest hints", "/home/someone/games/UNITS.EQP", modified, unit, 60,
       "arrows move  Esc leave  .../games/UNITS.EQP *  unit 7 of 420"},
      {"the whole width of a wide terminal", "/home/someone/games/UNITS.EQP", modified, unit, 100,
       "arrows move  Enter edit  Esc leave" + std::string(20, ' ') + "/home/someone/games/UNITS.EQP *  unit 7 of 420"},
      {"the name before the hints", "UNITS.EQP", modified, unit, 54,
       "arrows move  Esc leave      UNITS.EQP *  unit 7 of 420"},
      {"no room for the name", "UNITS.EQP", modified, unit, 44, "arrows move  Esc leave      *  unit 7 of 420"},
      {"hints give way before the unit", "UNITS.EQP", modified, unit, 40, "arrows move  Esc leave  *  unit 7 of 420"},
      {"no room for the unit", "UNITS.EQP", modified, unit, 39, "arrows move  Enter edit  Esc leave    *"},
      {"keys cut at the width", "UNITS.EQP", modified, unit, 20, "arrows move  Enter e"},
      {"the units changed", "DEMO.EQP", modified, unit, 72,
       "arrows move  Enter edit  Esc leave   DEMO.EQP * 3 changed  unit 7 of 420", 3},
      {"unsaved with no unit changed", "DEMO.EQP", modified, unit, 62,
       "arrows move  Enter edit  Esc leave   DEMO.EQP *  unit 7 of 420", 0},
      {"hints give way before the count", "UNITS.EQP", modified, unit, 50,
       "arrows move  Esc leave  * 3 changed  unit 7 of 420", 3},
      {"the count gives way after the unit", "UNITS.EQP", modified, unit, 49,
       "arrows move  Enter edit  Esc leave    * 3 changed", 3},
      {"and before the mark", "UNITS.EQP", modified, unit, 42, "arrows move  Enter edit  Esc leave       *",
       3},
      {"a file that cannot be written", "DEMO.EQP", clean, unit, 70,
       "arrows move  Enter edit  Esc leave   DEMO.EQP read-only  unit 7 of 420", 0, true},
      {"read-only and changed", "DEMO.EQP", modified, unit, 82,
       "arrows move  Enter edit  Esc leave   DEMO.EQP read-only * 3 changed  unit 7 of 420", 3, true},
      {"the read-only mark stays with the unsaved one", "UNITS.EQP", modified, unit, 50,
       "arrows move  Enter edit  Esc leave     read-only *", 3, true},
      {"a name beyond ASCII", "\xc3\x84\n.EQP", clean, noUnit, 44, "arrows move  Enter edit  Esc leave   ???.EQP"},
      {"no crash copy", "DEMO.EQP", modified, unit, 80,
       "arrows move  Esc leave        no crash copy  DEMO.EQP * 3 changed  unit 7 of 420", 3, false,
       journalFailing},
      {"no crash copy wins over the hints", "DEMO.EQP", modified, unit, 60,
       "arrows move  Esc leave       no crash copy  *  unit 7 of 420", 0, false, journalFailing},
      {"and stays with the unsaved mark", "DEMO.EQP", modified, unit, 40,
       "arrows move  Esc leave  no crash copy  *", 3, false, journalFailing},
      {"a journal holds the changes", "DEMO.EQP", modified, unit, 62,
       "arrows move  Enter edit  Esc leave   DEMO.EQP *  unit 7 of 420", 0, false, false},
      {"nothing unsaved needs no crash copy", "DEMO.EQP", clean, unit, 60,
       "arrows move  Enter edit  Esc leave   DEMO.EQP  unit 7 of 420", 0, false, journalFailing},
      {"another editor", "DEMO.EQP", clean, unit, 80,
       "arrows move  Enter edit  Esc leave       another editor  DEMO.EQP  unit 7 of 420", 0, false, false, true},
      {"both warnings", "DEMO.EQP", modified, unit, 80,
       "arrows move  Esc leave  another editor  no crash copy  DEMO.EQP *  unit 7 of 420", 0, false, journalFailing,
       true},
  };
  for (const Case& c : cases) {
    // The lambda below captures this by value, so the notes hold their own copy of the row's
    // state.
    const WorkStatus work{.currentUnit = c.currentUnit, .unsaved = c.unsaved, .changedUnits = c.changedUnits,
                          .journalFailing = c.journalFailing};
    const ScreenNotes notes{.fileName = c.fileName, .unitCount = 420, .work = [work] { return work; },
                            .readOnly = c.readOnly, .otherEditor = c.otherEditor, .focus = {}, .keys = kKeys};
    const std::string line = KeyLineText(notes, c.width);
    // `EXPECT_EQ` lets the loop go on after a mismatch, and `c.what` tells which row failed.
    EXPECT_EQ(line, c.line) << c.what;
    // Also catches a row whose expected text was typed with a length other than its width.
    EXPECT_EQ(std::ssize(line), c.width) << c.what;
  }
}

TEST(KeyLine, NothingPublishedIsABlankLine) {
  // With no hints and no status, the line is padding alone, still filled to the full width.
  EXPECT_EQ(KeyLineText(ScreenNotes{}, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace kest
