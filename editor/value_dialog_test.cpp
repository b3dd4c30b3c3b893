#include "editor/value_dialog.h"

#include <gtest/gtest.h>

#include "editor/editor_test_support.h"
#include "editor/form.h"

namespace kest {
namespace {

/// The editor open on `field` holding `start`, with the prompt opened and `script` pressed.
EditorRun& InPrompt(EditorRun& run, int field, std::int32_t start, std::string_view script) {
  run.fieldCursor = field;
  WriteSlot(run.Stats(), FormFieldOf(field).slot, start);
  run.Press({keys::Enter}).Keys(script);
  EXPECT_FALSE(run.Run()) << "the editor closed";
  return run;
}

struct StepCase {
  int field;
  std::int32_t start;
  std::string_view script;
  std::int32_t expected;
  int column;             // where the prompt shows the value
  std::string_view cells;
};

const StepCase kStepCases[] = {
    // One-byte values wrap between 0 and 255.
    {.field = 5, .start = 0, .script = "v", .expected = 255, .column = 33, .cells = "255"},
    {.field = 5, .start = 255, .script = "^", .expected = 0, .column = 33, .cells = "  0"},
    {.field = 13, .start = 254, .script = "^", .expected = 255, .column = 33, .cells = "255"},
    {.field = 9, .start = 7, .script = "<>5c0pRhpx", .expected = 7, .column = 33, .cells = "  7"},
    {.field = 9, .start = 7, .script = "HHP", .expected = 8, .column = 33, .cells = "  8"},
    {.field = 21, .start = 0, .script = "v", .expected = 255, .column = 64, .cells = "255"},
    {.field = 21, .start = 255, .script = "^", .expected = 0, .column = 64, .cells = "  0"},
    // Last Year wraps between 36 and 46; a year below the range steps down and stops at 0.
    {.field = 14, .start = 46, .script = "^", .expected = 36, .column = 65, .cells = "36"},
    {.field = 14, .start = 36, .script = "v", .expected = 46, .column = 65, .cells = "46"},
    {.field = 14, .start = 45, .script = "^", .expected = 46, .column = 65, .cells = "46"},
    {.field = 14, .start = 1, .script = "vv", .expected = 0, .column = 65, .cells = " 0"},
    // Cost steps in stored units and shows twelve times them.
    {.field = 17, .start = 0, .script = "v", .expected = 255, .column = 62, .cells = "3,060"},
    {.field = 17, .start = 255, .script = "^", .expected = 0, .column = 62, .cells = "    0"},
    {.field = 17, .start = 10, .script = "^", .expected = 11, .column = 62, .cells = "  132"},
    // Image and Animation Number wrap between 0 and 255; larger values step and stop at 65535.
    {.field = 23, .start = 0, .script = "v", .expected = 255, .column = 61, .cells = "   255"},
    {.field = 23, .start = 255, .script = "^", .expected = 0, .column = 61, .cells = "     0"},
    {.field = 23, .start = 300, .script = "^", .expected = 301, .column = 61, .cells = "   301"},
    {.field = 23, .start = 300, .script = "v", .expected = 299, .column = 61, .cells = "   299"},
    {.field = 24, .start = 256, .script = "v", .expected = 255, .column = 61, .cells = "   255"},
    {.field = 24, .start = 256, .script = "v^", .expected = 0, .column = 61, .cells = "     0"},
    {.field = 24, .start = 40000, .script = "^", .expected = 40001, .column = 61, .cells = "40,001"},
    {.field = 23, .start = 65535, .script = "^", .expected = 65535, .column = 61, .cells = "65,535"},
    {.field = 23, .start = 65535, .script = "v", .expected = 65534, .column = 61, .cells = "65,534"},
    // Coded values wrap over their tables; unknown codes step without wrapping up to 255.
    {.field = 18, .start = 17, .script = "^", .expected = 0, .column = 52, .cells = "       Infantry"},
    {.field = 18, .start = 0, .script = "v", .expected = 17, .column = 52, .cells = "  Sea Transport"},
    {.field = 18, .start = 16, .script = "^", .expected = 17, .column = 52, .cells = "  Sea Transport"},
    {.field = 18, .start = 19, .script = "vv", .expected = 17, .column = 52, .cells = "  Sea Transport"},
    {.field = 18, .start = 200, .script = "^", .expected = 201, .column = 52, .cells = "       code 201"},
    {.field = 18, .start = 255, .script = "^", .expected = 255, .column = 52, .cells = "       code 255"},
    {.field = 19, .start = 0, .script = "v", .expected = 3, .column = 56, .cells = " sea target"},
    {.field = 19, .start = 3, .script = "^", .expected = 0, .column = 56, .cells = "soft target"},
    {.field = 22, .start = 7, .script = "^", .expected = 0, .column = 55, .cells = "     tracked"},
    {.field = 22, .start = 0, .script = "v", .expected = 7, .column = 55, .cells = " All Terrain"},
    {.field = 25, .start = 3, .script = "^", .expected = 0, .column = 58, .cells = "   native"},
    {.field = 25, .start = 0, .script = "v", .expected = 3, .column = 58, .cells = "     para"},
    // Air Stat runs round 0, 1, 20, 40; other codes stay.
    {.field = 20, .start = 0, .script = "^", .expected = 1, .column = 48, .cells = "    tactical bomber"},
    {.field = 20, .start = 0, .script = "^^", .expected = 20, .column = 48, .cells = " light level bomber"},
    {.field = 20, .start = 0, .script = "^^^", .expected = 40, .column = 48, .cells = " heavy level bomber"},
    {.field = 20, .start = 0, .script = "^^^^", .expected = 0, .column = 48, .cells = "non air, firing air"},
    {.field = 20, .start = 0, .script = "v", .expected = 40, .column = 48, .cells = " heavy level bomber"},
    {.field = 20, .start = 20, .script = "v", .expected = 1, .column = 48, .cells = "    tactical bomber"},
    {.field = 20, .start = 5, .script = "^^vv^", .expected = 5, .column = 48, .cells = "             code 5"},
    // Standard Location toggles; a stored 2 becomes 1 at the first step.
    {.field = 16, .start = 0, .script = "^", .expected = 1, .column = 61, .cells = "   Air"},
    {.field = 16, .start = 0, .script = "v", .expected = 1, .column = 61, .cells = "   Air"},
    {.field = 16, .start = 1, .script = "v", .expected = 0, .column = 61, .cells = "Ground"},
    {.field = 16, .start = 2, .script = "", .expected = 2, .column = 61, .cells = "Ground"},
    {.field = 16, .start = 2, .script = "^", .expected = 1, .column = 61, .cells = "   Air"},
    {.field = 16, .start = 2, .script = "^^", .expected = 0, .column = 61, .cells = "Ground"},
};

TEST(ValueDialog, StepsAndShowsEveryRange) {
  for (const StepCase& c : kStepCases) {
    EditorRun run;
    InPrompt(run, c.field, c.start, c.script);
    const FormField& field = FormFieldOf(c.field);
    const std::string what = std::string(field.label) + " from " + std::to_string(c.start) + " by \"" +
                             std::string(c.script) + "\"";
    EXPECT_EQ(ReadSlot(run.Stats(), field.slot), c.expected) << what;
    const int length = static_cast<int>(c.cells.size());
    EXPECT_EQ(run.Text(field.row, c.column, length), c.cells) << what;
    EXPECT_EQ(run.Colour(field.row, c.column, length), 12) << what;
    EXPECT_EQ(run.Colour(field.row, field.labelColumn, static_cast<int>(field.label.size()) + 1), 15)
        << "the prompt's label is plain: " << what;
    EXPECT_EQ(run.Text(field.row, c.column + length, 1), " ") << "the value ends in its column: " << what;
  }
}

TEST(ValueDialog, EveryFieldOfZeroTo255WrapsAtBothEnds) {
  for (const int field : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 21, 23, 24}) {
    for (const bool up : {false, true}) {
      EditorRun run;
      InPrompt(run, field, up ? 255 : 0, up ? "^" : "v");
      EXPECT_EQ(ReadSlot(run.Stats(), FormFieldOf(field).slot), up ? 0 : 255) << FormFieldOf(field).label;
    }
  }
}

struct CloseCase {
  const char* what;
  int field;
  std::int32_t start;
  std::string_view script;  // ends in Enter (E) or Escape (X)
  bool flagBefore;
  std::int32_t expected;
  bool flagAfter;
};

const CloseCase kCloseCases[] = {
    {"a net change sets the flag", 6, 10, "^^E", false, 12, true},
    {"a net change with the flag set", 6, 10, "vE", true, 9, true},
    {"away and back leaves the flag clear", 6, 10, "^^vvE", false, 10, false},
    {"a wrap away and back leaves it too", 6, 0, "v^E", false, 0, false},
    {"Escape restores and leaves the flag clear", 6, 10, "^^^X", false, 10, false},
    {"Escape restores and leaves the flag set", 6, 10, "vX", true, 10, true},
    {"Escape restores a code", 18, 4, "^^^X", false, 4, false},
    {"Escape restores a loaded 40000", 23, 40000, "^^vvvX", false, 40000, false},
    {"40000 away and back", 23, 40000, "^vE", false, 40000, false},
    {"Escape restores a stored Standard Location 2", 16, 2, "^X", false, 2, false},
};

TEST(ValueDialog, EnterKeepsAndEscapeRestores) {
  for (const CloseCase& c : kCloseCases) {
    EditorRun run;
    if (c.flagBefore) MakeUnsaved(run.history, run.table);
    InPrompt(run, c.field, c.start, c.script);
    const FormField& field = FormFieldOf(c.field);
    EXPECT_EQ(ReadSlot(run.Stats(), field.slot), c.expected) << c.what;
    EXPECT_EQ(run.history.ModifiedFlag, c.flagAfter) << c.what;
    EXPECT_EQ(run.fieldCursor, c.field) << c.what;
    EXPECT_EQ(run.Colour(field.row, field.labelColumn, static_cast<int>(field.label.size())), 12)
        << "the form is drawn again with the field selected: " << c.what;
  }
}

// The wheel never changes a value, nor does a click: in every kind of prompt,
// notches of the wheel and clicks then Enter keep the value and the flag as they were.
TEST(ValueDialog, TheMouseNeverChangesAValue) {
  for (const int field : {2, 15, 17, 18, 20, 23}) {
    EditorRun run;
    run.fieldCursor = field;
    const std::int32_t before = ReadSlot(run.Stats(), FormFieldOf(field).slot);
    const UnitStats stats = run.Stats();
    run.Press({keys::Enter});
    for (const MouseAction action : {MouseAction::WheelUp, MouseAction::WheelDown, MouseAction::WheelUp,
                                     MouseAction::Click, MouseAction::DoubleClick}) {
      run.Press({Key::Mouse(action, FormFieldOf(field).row, FormFieldOf(field).valueColumn)});
    }
    run.Press({keys::Enter});
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(ReadSlot(run.Stats(), FormFieldOf(field).slot), before) << FormFieldOf(field).label;
    EXPECT_EQ(run.Stats(), stats) << FormFieldOf(field).label;
    EXPECT_FALSE(run.history.ModifiedFlag) << FormFieldOf(field).label;
  }
}

TEST(ValueDialog, TheOpeningEnterDoesNotCloseAndTheClosingKeyIsUsedUp) {
  EditorRun open;
  InPrompt(open, 7, 10, "");
  EXPECT_EQ(open.Colour(26, 15, 11), 15) << "still in the prompt";
  EXPECT_EQ(open.Colour(26, 33, 3), 12);

  for (const std::string_view close : {"E", "X"}) {
    EditorRun run;
    InPrompt(run, 7, 10, std::string(1, '^') + std::string(close) + "v");
    EXPECT_EQ(run.Stats().AirDefense, close == "E" ? 11 : 10);
    EXPECT_EQ(run.fieldCursor, 8) << "Down after the prompt moved the field cursor";
  }
}

struct AttackCase {
  const char* what;
  int field;
  std::int16_t type;
  std::int16_t airStat;
  std::int16_t start;
  std::string_view script;
  std::string_view cells;  // columns 32 to 36 of the field's row
  std::string_view colours;  // per cell: 'w' 15, 'r' 12, '.' not checked
};

const AttackCase kAttackCases[] = {
    {"Type 6 brackets 1", 2, 6, 0, 1, "", "  [1]", "..wrw"},
    {"Type 6 shows 0 plain", 2, 6, 0, 0, "", "   0 ", "...r."},
    {"other Types are plain", 2, 5, 0, 1, "", "   1 ", "...r."},
    {"100 down to 99 clears column 32", 2, 6, 0, 100, "v", " [99]", ".wrrw"},
    {"255 up to 0 clears and turns plain", 2, 6, 0, 255, "^", "   0 ", "...r."},
    {"99 up to 100 and back clears column 32", 2, 6, 0, 99, "^v", " [99]", ".wrrw"},
    {"Hard Attack 10 down to 9", 3, 6, 0, 10, "v", "  [9]", "..wrw"},
    {"Air Attack 100 down to 99", 4, 5, 0, 100, "v", " [99]", ".wrrw"},
    {"Air Attack 99 up to 100 and back", 4, 5, 0, 99, "^v", " [99]", ".wrrw"},
    {"Air Attack of a Fighter is plain", 4, 8, 0, 100, "", " 100 ", ".rrr."},
    {"Air Attack of a Fortification is bracketed", 4, 7, 0, 12, "", " [12]", ".wrrw"},
    {"Air Attack 0 is plain", 4, 5, 20, 1, "v", "   0 ", "...r."},
};

TEST(ValueDialog, AttackValuesSwitchBetweenPlainAndBracketed) {
  for (const AttackCase& c : kAttackCases) {
    EditorRun run;
    run.Stats().Type = c.type;
    run.Stats().AirStat = c.airStat;
    InPrompt(run, c.field, c.start, c.script);
    const int row = FormFieldOf(c.field).row;
    EXPECT_EQ(run.Text(row, 32, 5), c.cells) << c.what;
    for (int i = 0; i < 5; ++i) {
      if (c.colours[static_cast<std::size_t>(i)] == '.') continue;
      EXPECT_EQ(run.screen.ForegroundAt(row, 32 + i), c.colours[static_cast<std::size_t>(i)] == 'r' ? 12 : 15)
          << c.what << ", column " << 32 + i;
    }
  }
}

TEST(ValueDialog, CancellingAirAttackLeavesNoDigitOfAWiderValue) {
  EditorRun run;
  run.Stats().Type = 5;
  InPrompt(run, 4, 5, "vvvvvvX");  // through 0 to 255, shown as "[255]" from column 32
  EXPECT_EQ(run.Stats().AirAttack, 5);
  EXPECT_EQ(run.Text(23, 32, 5), "  [5]");
}

TEST(ValueDialog, AirAttackPlainIsReadAgainAfterTypeOrAirStatChange) {
  EditorRun plain;
  plain.Stats() = {.Type = 8, .AirAttack = 12};
  InPrompt(plain, 4, 12, "");
  EXPECT_EQ(plain.Text(23, 32, 5), "  12 ");

  EditorRun type;
  type.Stats() = {.Type = 8, .AirAttack = 12};
  InPrompt(type, 18, 8, "vE<^^E");  // Type 8 to 7, then over to Air Attack
  EXPECT_EQ(type.Stats().Type, 7);
  EXPECT_EQ(type.Text(23, 32, 5), " [12]");

  EditorRun airStat;
  airStat.Stats() = {.Type = 8, .AirAttack = 12};
  InPrompt(airStat, 20, 0, "^E<^^^^E");  // Air Stat 0 to 1, then over to Air Attack
  EXPECT_EQ(airStat.Stats().AirStat, 1);
  EXPECT_EQ(airStat.Text(23, 32, 5), " [12]");
}

struct DateCase {
  std::int16_t month;
  std::int16_t year;
  std::string_view script;
  std::int16_t expectedMonth;
  std::int16_t expectedYear;
  std::string_view shown;
  bool yearSelected;
};

const DateCase kDateCases[] = {
    {12, 40, "^", 1, 40, " 1.40", false},   {1, 40, "v", 12, 40, "12.40", false},
    {5, 46, ">^", 5, 35, " 5.35", true},     {5, 35, "<v", 5, 46, " 5.46", true},
    {5, 40, ">>^", 6, 40, " 6.40", false},   {5, 40, "<>^", 6, 40, " 6.40", false},
    {5, 40, "K^", 5, 41, " 5.41", true},     {5, 40, "M^", 5, 41, " 5.41", true},
    {0, 40, "v", 0, 40, " 0.40", false},     {12, 46, ">^<^", 1, 35, " 1.35", false},
};

TEST(ValueDialog, ReleaseDateStepsTheSelectedPart) {
  for (const DateCase& c : kDateCases) {
    EditorRun run;
    run.Stats().ReleaseYear = c.year;
    InPrompt(run, 15, c.month, c.script);
    const std::string what = std::to_string(c.month) + "." + std::to_string(c.year) + " by " + std::string(c.script);
    EXPECT_EQ(run.Stats().ReleaseMonth, c.expectedMonth) << what;
    EXPECT_EQ(run.Stats().ReleaseYear, c.expectedYear) << what;
    EXPECT_EQ(run.Text(22, 62, 5), c.shown) << what;
    EXPECT_EQ(run.Colour(22, 62, 2), c.yearSelected ? 15 : 12) << what;
    EXPECT_EQ(run.Colour(22, 64, 1), 15) << what;
    EXPECT_EQ(run.Colour(22, 65, 2), c.yearSelected ? 12 : 15) << what;
  }
}

TEST(ValueDialog, ReleaseDateFlagAndRestore) {
  struct Case {
    std::string_view script;
    std::int16_t month, year;
    bool flag;
  };
  for (const Case c : {Case{">^E", 5, 41, true}, Case{"^vE", 5, 40, false}, Case{"^>vvX", 5, 40, false}}) {
    EditorRun run;
    run.Stats().ReleaseYear = 40;
    InPrompt(run, 15, 5, c.script);
    EXPECT_EQ(run.Stats().ReleaseMonth, c.month) << c.script;
    EXPECT_EQ(run.Stats().ReleaseYear, c.year) << c.script;
    EXPECT_EQ(run.history.ModifiedFlag, c.flag) << c.script;
  }
}

struct WideCase {
  const char* what;
  int field;
  std::int16_t start;  // Last Year, or the release month
  std::int16_t year;
  std::string script;
  std::string_view cells;    // columns 58 to 68, the frame in 68
  std::string_view colours;  // columns 58 to 66: 'r' 12, 'w' 15
};

// A damaged file's Last Year or release date may be too wide for "##"; it moves left to end
// in column 66, and what it covered before the value column is blanked once it shrinks.
const WideCase kWideCases[] = {
    {"Last Year 46", 14, 46, 0, "", "       46 ║", "wwwwwwwrr"},
    {"Last Year 100", 14, 100, 0, "", "     %100 ║", "wwwwwrrrr"},
    {"Last Year 255 held", 14, 255, 0, "^", "     %255 ║", "wwwwwrrrr"},
    {"Last Year 100 down to 99", 14, 100, 0, "v", "       99 ║", "wwwwwwwrr"},
    {"Last Year 99 up to 100 and back", 14, 99, 0, "^v", "       99 ║", "wwwwwwwrr"},
    {"Last Year 99 kept, form drawn", 14, 100, 0, "vE", "       99 ║", "wwwwwwwww"},
    {"date 5.39", 15, 5, 39, "", "     5.39 ║", "wwwwrrwww"},
    {"date 5.39, year selected", 15, 5, 39, ">", "     5.39 ║", "wwwwwwwrr"},
    {"date 100.200", 15, 100, 200, "", "%100.%200 ║", "rrrrwwwww"},
    {"date 100.200, year selected", 15, 100, 200, ">", "%100.%200 ║", "wwwwwrrrr"},
    {"date 100.200, and back to the month", 15, 100, 200, "><", "%100.%200 ║", "rrrrwwwww"},
    {"month 100 down to 99", 15, 100, 200, "v", "  99.%200 ║", "wwrrwwwww"},
    {"year 200 down to 199", 15, 100, 200, ">v", "%100.%199 ║", "wwwwwrrrr"},
    {"both down to 99", 15, 100, 200, "v>" + std::string(101, 'v'), "    99.99 ║", "wwwwwwwrr"},
    {"both down to 99, month selected", 15, 100, 200, "v>" + std::string(101, 'v') + "<", "    99.99 ║",
     "wwwwrrwww"},
    {"both down to 99, form drawn", 15, 100, 200, "v>" + std::string(101, 'v') + "E", "    99.99 ║",
     "wwwwwwwww"},
};

TEST(ValueDialog, TooWideYearsAndMonthsEndInColumn66) {
  for (const WideCase& c : kWideCases) {
    EditorRun run;
    run.Stats().ReleaseYear = c.year;
    InPrompt(run, c.field, c.start, c.script);
    const int row = FormFieldOf(c.field).row;
    EXPECT_EQ(run.Text(row, 58, 11), c.cells) << c.what;
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(run.screen.ForegroundAt(row, 58 + i), c.colours[static_cast<std::size_t>(i)] == 'r' ? 12 : 15)
          << c.what << ", column " << 58 + i;
    }
    EXPECT_EQ(run.screen.ForegroundAt(row, 68), 15) << c.what;
  }
}

TEST(ValueDialog, ReleaseDatePartLastsUntilTheEditorCloses) {
  EditorRun run;
  run.Stats().ReleaseYear = 40;
  InPrompt(run, 15, 5, ">EE");  // year chosen, prompt closed and opened again
  EXPECT_EQ(run.Colour(22, 65, 2), 12) << "the second prompt opens on the year";
  EXPECT_EQ(run.Colour(22, 62, 2), 15);

  EditorRun reopened;
  reopened.Stats().ReleaseYear = 40;
  reopened.Stats().ReleaseMonth = 5;
  reopened.fieldCursor = 15;
  reopened.Keys("E>EX");
  ASSERT_TRUE(reopened.Run());
  reopened.Keys("E^");
  EXPECT_FALSE(reopened.Run());
  EXPECT_EQ(reopened.Stats().ReleaseMonth, 6) << "reopening the editor selects the month again";
  EXPECT_EQ(reopened.Stats().ReleaseYear, 40);
  EXPECT_EQ(reopened.Colour(22, 62, 2), 12);
}

// The prompt takes its column and picture from the form unless its row says otherwise; either
// way it must open on the very cells the form drew, or opening a field would shift its value.
TEST(ValueDialog, OpensOnTheCellsTheFormDrew) {
  for (const FormField& field : kFormFields) {
    for (const std::int32_t value : {7, 255}) {
      EditorRun form;
      form.fieldCursor = field.number;
      WriteSlot(form.Stats(), field.slot, value);
      EXPECT_FALSE(form.Run());
      EditorRun prompt;
      InPrompt(prompt, field.number, value, "");
      EXPECT_EQ(prompt.Text(field.row, 0, 80), form.Text(field.row, 0, 80)) << field.label << " holding " << value;
    }
  }
}

TEST(SteppedValue, HoldsValuesWithinTheirBytes) {
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {0, 17}, 255, 255, true), 255);
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {36, 46}, 255, 0, false), 0);
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {0, 255}, 65535, 65535, true), 65535);
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {0, 255}, 65535, 65534, true), 65535);
}

}  // namespace
}  // namespace kest
