/*
 * Plays key scripts into a whole editor and checks four results: the unit's values, the cells and
 * colours drawn, the unsaved flag and the field cursor. Tables of cases drive the larger tests,
 * and a case usually goes through InPrompt, which ends with the prompt still open so that its
 * picture can be read. What Enter would keep is then found by playing the same script in a second
 * editor, through Kept or a twin run, because an open prompt has stored nothing yet. Run gives
 * false while the editor is still open when the keys run out, so nearly every run expects false.
 * The last test calls SteppedValue directly for the limits of the stored bytes.
 */
#include "editor/value_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "editor/editor_test_support.h"
#include "editor/form.h"
#include "equipment/labels.h"
#include "screen/colour_roles.h"

namespace kest {
namespace {

/// The editor open on `field` holding `start`, with the prompt opened and `script` pressed.
EditorRun& InPrompt(EditorRun& run, int field, std::int32_t start, std::string_view script) {
  // Cursor and value go in before Run, which plays the queued keys. Only the field's own slot is
  // written, so whatever else the prompt depends on (Type, Air Stat, the release year) must be set
  // by the caller first. For the release date the slot is the month.
  run.fieldCursor = field;
  // This overwrites what the caller put in the same slot, so `start` decides even where the stats
  // were filled in beforehand.
  WriteSlot(run.Stats(), FormFieldOf(field).slot, start);
  // The first Enter opens the prompt. Unless the script itself ends in Enter or Escape, the run
  // stops inside the prompt, with the opening value still in the unit.
  run.Press({keys::Enter}).Keys(script);
  EXPECT_FALSE(run.Run()) << "the editor closed";
  return run;
}

/// What the unit holds once a prompt of `field`, opened on `stats`, takes `script` and then Enter.
UnitStats Kept(const UnitStats& stats, int field, std::string_view script) {
  // A fresh editor leaves the caller's run, and the prompt open in it, untouched. It also starts
  // with the release date's month selected, whatever part the caller's run had reached.
  EditorRun run;
  run.Stats() = stats;
  run.fieldCursor = field;
  // The script must leave the prompt open: after an Enter of its own, the last Enter here would
  // open the prompt again instead of keeping the value.
  run.Press({keys::Enter}).Keys(script).Press({keys::Enter});
  EXPECT_FALSE(run.Run()) << "the editor closed";
  return run.Stats();
}

// One script judged twice: `cells` is what the open prompt shows at `column`, and `expected` is
// what a second editor holds after a closing Enter. The two can differ in scale, as for Cost,
// where a stored 11 shows as 132.
struct StepCase {
  int field;
  std::int32_t start;
  std::string_view script;
  std::int32_t expected;
  int column;             // where the prompt shows the value
  std::string_view cells;
};

// Wrapping depends on where the value stands before the step. Image Number 300 is outside 0 to
// 255, so Up gives 301; Animation Number 256 goes down to 255, is then inside, and the next Up
// wraps it to 0. Last Year 1 steps to 0 and stays there, since it never was inside 36 to 46. Type
// 19 walks down through 18 to 17. In the script "HHP" the capitals are arrows, up, up and down, so
// 7 becomes 8; the characters of "<>c.pRhpx" leave a number alone.
const StepCase kStepCases[] = {
    // One-byte values wrap between 0 and 255.
    {.field = 5, .start = 0, .script = "v", .expected = 255, .column = 33, .cells = "255"},
    {.field = 5, .start = 255, .script = "^", .expected = 0, .column = 33, .cells = "  0"},
    {.field = 13, .start = 254, .script = "^", .expected = 255, .column = 33, .cells = "255"},
    {.field = 9, .start = 7, .script = "<>c.pRhpx", .expected = 7, .column = 33, .cells = "  7"},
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

// Each row is played in two editors, one left open to be looked at and one closed with Enter to
// see the stored result.
TEST(ValueDialog, StepsAndShowsEveryRange) {
  for (const StepCase& c : kStepCases) {
    EditorRun run;
    InPrompt(run, c.field, c.start, c.script);
    const FormField& field = FormFieldOf(c.field);
    const std::string what = std::string(field.label) + " from " + std::to_string(c.start) + " by \"" +
                             std::string(c.script) + "\"";
    // The unit holds the opening value until Enter keeps the one shown.
    EXPECT_EQ(ReadSlot(run.Stats(), field.slot), c.start) << what;
    // run.Stats() still holds the opening value here, as the check before it shows, so the replay
    // starts from the same unit.
    EXPECT_EQ(ReadSlot(Kept(run.Stats(), c.field, c.script), field.slot), c.expected) << what;
    const int length = static_cast<int>(c.cells.size());
    EXPECT_EQ(run.Text(field.row, c.column, length), c.cells) << what;
    EXPECT_EQ(run.Colour(field.row, c.column, length), 12) << what;
    // The extra cell takes in the one just after the label, which must be plain too. The selected
    // label on the form is 12, so 15 here also proves that the prompt is open.
    EXPECT_EQ(run.Colour(field.row, field.labelColumn, static_cast<int>(field.label.size()) + 1), 15)
        << "the prompt's label is plain: " << what;
    // Values are set to the right, so the cell after the last digit or letter must be blank: no
    // cursor or bracket may be left there.
    EXPECT_EQ(run.Text(field.row, c.column + length, 1), " ") << "the value ends in its column: " << what;
  }
}

// Goes over the number fields that turn round at 0 and 255, one step over each end. Fields 23 and
// 24 are among them although they hold up to 65535, because a value within 0 to 255 still wraps
// there. The scripts end in Enter, so the run's own unit holds the result.
TEST(ValueDialog, EveryFieldOfZeroTo255WrapsAtBothEnds) {
  for (const int field : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 21, 23, 24}) {
    for (const bool up : {false, true}) {
      EditorRun run;
      InPrompt(run, field, up ? 255 : 0, up ? "^E" : "vE");
      EXPECT_EQ(ReadSlot(run.Stats(), FormFieldOf(field).slot), up ? 0 : 255) << FormFieldOf(field).label;
    }
  }
}

// One prompt opened and closed, with the unsaved flag before and after. `flagBefore` is needed
// because a prompt may set the flag but must not clear one set by an earlier change.
struct CloseCase {
  const char* what;
  int field;
  std::int32_t start;
  std::string_view script;  // ends in Enter (E) or Escape (X)
  bool flagBefore;
  std::int32_t expected;
  bool flagAfter;
};

// The flag follows the net change and not the number of steps. From 10, "^^vv" passes 12 and
// returns to 10, so Enter keeps nothing new; from 0, "v^" goes to 255 and wraps back to 0, with
// the same result. Escape must bring back values that stepping could not reach again: Standard
// Location 2 becomes 1 at the first step, and the steps after it only run between 0 and 1.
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
    // Makes a change outside the prompt first, so the flag is already set when the prompt opens.
    if (c.flagBefore) MakeUnsaved(run.history, run.table);
    InPrompt(run, c.field, c.start, c.script);
    const FormField& field = FormFieldOf(c.field);
    EXPECT_EQ(ReadSlot(run.Stats(), field.slot), c.expected) << c.what;
    EXPECT_EQ(HasUnsavedChanges(run.history), c.flagAfter) << c.what;
    // Up and Down belong to the prompt while it is open, so the field cursor must still be on the
    // field it was opened from.
    EXPECT_EQ(run.fieldCursor, c.field) << c.what;
    // Colour 12 on the label is the form's mark for the selected field; the open prompt shows it
    // in 15.
    EXPECT_EQ(run.Colour(field.row, field.labelColumn, static_cast<int>(field.label.size())), 12)
        << "the form is drawn again with the field selected: " << c.what;
  }
}

// The wheel never changes a value, nor does a click: in every kind of prompt,
// notches of the wheel and clicks then Enter keep the value and the flag as they were.
TEST(ValueDialog, TheMouseNeverChangesAValue) {
  // Samples different kinds of prompt: a bracketed attack value, the release date, a Last Year
  // neighbour in Cost, a table of labels, the uneven Air Stat codes and a two-byte number.
  for (const int field : {2, 15, 17, 18, 20, 23}) {
    EditorRun run;
    run.fieldCursor = field;
    const std::int32_t before = ReadSlot(run.Stats(), FormFieldOf(field).slot);
    // The whole unit is compared later as well, because a slot read alone would miss a change to a
    // second value such as the release year.
    const UnitStats stats = run.Stats();
    run.Press({keys::Enter});
    // The notches are up, down, up, so a wheel that did step would leave a net change of one; an
    // even number of ups and downs would cancel out and hide it.
    for (const MouseAction action : {MouseAction::WheelUp, MouseAction::WheelDown, MouseAction::WheelUp,
                                     MouseAction::Click, MouseAction::DoubleClick}) {
      // The mouse is aimed at the value itself, where a click would be most likely to do
      // something.
      run.Press({Key::Mouse(action, FormFieldOf(field).row, FormFieldOf(field).valueColumn)});
    }
    run.Press({keys::Enter});
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(ReadSlot(run.Stats(), FormFieldOf(field).slot), before) << FormFieldOf(field).label;
    EXPECT_EQ(run.Stats(), stats) << FormFieldOf(field).label;
    EXPECT_FALSE(HasUnsavedChanges(run.history)) << FormFieldOf(field).label;
  }
}

// Covers both edges of the prompt: the key that opens it must not close it as well, and the key
// that closes it must not go on to the form.
TEST(ValueDialog, TheOpeningEnterDoesNotCloseAndTheClosingKeyIsUsedUp) {
  EditorRun open;
  InPrompt(open, 7, 10, "");
  // The label in 15 and the value in 12 together are the picture of an open prompt; on the form
  // with the field selected, the label would be 12.
  EXPECT_EQ(open.Colour(26, 15, 11), 15) << "still in the prompt";
  EXPECT_EQ(open.Colour(26, 33, 3), 12);

  for (const std::string_view close : {"E", "X"}) {
    EditorRun run;
    // The trailing Down tells who received the closing key. If Enter also reached the form, it
    // would open the prompt again and Down would step the value, leaving the cursor on 7 instead
    // of moving it to 8.
    InPrompt(run, 7, 10, std::string(1, '^') + std::string(close) + "v");
    EXPECT_EQ(run.Stats().AirDefense, close == "E" ? 11 : 10);
    EXPECT_EQ(run.fieldCursor, 8) << "Down after the prompt moved the field cursor";
  }
}

// An attack value is drawn plain or in brackets depending on the unit's Type and Air Stat and on
// whether it is 0, so a case sets these as well as the value. Five cells are compared because
// "[255]" fills columns 32 to 36 completely.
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

// Digits keep columns 33 to 35 and the brackets move with the width: "[100]" starts in column 32
// and " [99]" in 33, so stepping from 100 to 99 must blank column 32. From 255 up to 0 both
// brackets must go, since 0 is shown plain. Air Attack is bracketed for Types 5 and 7 but plain
// for Type 8, while field 2 has brackets for Type 6 and none for Type 5.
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
    // Type and Air Stat have to be in place before InPrompt, which runs the editor and so draws
    // the value.
    run.Stats().Type = c.type;
    run.Stats().AirStat = c.airStat;
    InPrompt(run, c.field, c.start, c.script);
    const int row = FormFieldOf(c.field).row;
    EXPECT_EQ(run.Text(row, 32, 5), c.cells) << c.what;
    for (int i = 0; i < 5; ++i) {
      // A '.' stands at blank cells, where the text colour cannot be seen and is left open.
      if (c.colours[static_cast<std::size_t>(i)] == '.') continue;
      EXPECT_EQ(run.screen.ForegroundAt(row, 32 + i), c.colours[static_cast<std::size_t>(i)] == 'r' ? 12 : 15)
          << c.what << ", column " << 32 + i;
    }
  }
}

// Escape must redraw over the widest picture the prompt showed, not only over the last cells of
// the opening value. Six Downs from 5 go 4, 3, 2, 1, 0 and then wrap to 255.
TEST(ValueDialog, CancellingAirAttackLeavesNoDigitOfAWiderValue) {
  EditorRun run;
  run.Stats().Type = 5;
  InPrompt(run, 4, 5, "vvvvvvX");  // through 0 to 255, shown as "[255]" from column 32
  EXPECT_EQ(run.Stats().AirAttack, 5);
  EXPECT_EQ(run.Text(23, 32, 5), "  [5]");
}

// The choice between plain and bracketed must follow the unit as it is now. The later two runs
// change Type or Air Stat in one prompt and then open Air Attack without leaving the editor, so a
// choice made once when the editor opened would still show 12 plain.
TEST(ValueDialog, AirAttackPlainIsReadAgainAfterTypeOrAirStatChange) {
  EditorRun plain;
  // The initialiser replaces the whole unit and gives the members it does not name their defaults,
  // so Air Stat does not carry over from the editor's own test unit.
  plain.Stats() = {.Type = 8, .AirAttack = 12};
  InPrompt(plain, 4, 12, "");
  EXPECT_EQ(plain.Text(23, 32, 5), "  12 ");

  EditorRun type;
  type.Stats() = {.Type = 8, .AirAttack = 12};
  // Enter after "v" keeps Type 7, Left and two Ups bring the cursor over, and the second Enter
  // opens the prompt there. Columns 33 and 36 must then have gained brackets.
  InPrompt(type, 18, 8, "vE<^^E");  // Type 8 to 7, then over to Air Attack
  EXPECT_EQ(type.Stats().Type, 7);
  EXPECT_EQ(type.Text(23, 32, 5), " [12]");

  EditorRun airStat;
  airStat.Stats() = {.Type = 8, .AirAttack = 12};
  InPrompt(airStat, 20, 0, "^E<^^^^E");  // Air Stat 0 to 1, then over to Air Attack
  EXPECT_EQ(airStat.Stats().AirStat, 1);
  EXPECT_EQ(airStat.Text(23, 32, 5), " [12]");
}

// A date has two numbers but one prompt, so a case also says which part the arrows end on;
// `yearSelected` decides which cells are highlighted.
struct DateCase {
  std::int16_t month;
  std::int16_t year;
  std::string_view script;
  std::int16_t expectedMonth;
  std::int16_t expectedYear;
  std::string_view shown;
  bool yearSelected;
};

// The parts wrap on their own, without a carry: 12.40 one month up is 1.40, not 1.41. The year
// runs from 35 to 46, one year lower than Last Year's range. Left and Right both change to the
// other part, so "<" reaches the year just as ">" does and ">>" returns to the month. A month of 0
// is outside 1 to 12 and Down cannot take it lower, so it stays. In ">^<^" the year goes from 46
// to 35 and then the month from 12 to 1.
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
    // InPrompt writes only the month for this field, so the year has to be set here.
    run.Stats().ReleaseYear = c.year;
    InPrompt(run, 15, c.month, c.script);
    const std::string what = std::to_string(c.month) + "." + std::to_string(c.year) + " by " + std::string(c.script);
    // Neither part may reach the unit while the prompt is open, whichever of them was stepped.
    EXPECT_EQ(run.Stats().ReleaseMonth, c.month) << what;
    EXPECT_EQ(run.Stats().ReleaseYear, c.year) << what;
    // The script is replayed from the month, since the selected part is not carried from one
    // editor to another.
    const UnitStats kept = Kept(run.Stats(), 15, c.script);
    EXPECT_EQ(kept.ReleaseMonth, c.expectedMonth) << what;
    EXPECT_EQ(kept.ReleaseYear, c.expectedYear) << what;
    EXPECT_EQ(run.Text(22, 62, 5), c.shown) << what;
    // The month takes columns 62 and 63, the point 64 and the year 65 and 66. Only the selected
    // part is 12; the point stays 15 in both cases.
    EXPECT_EQ(run.Colour(22, 62, 2), c.yearSelected ? 15 : 12) << what;
    EXPECT_EQ(run.Colour(22, 64, 1), 15) << what;
    EXPECT_EQ(run.Colour(22, 65, 2), c.yearSelected ? 12 : 15) << what;
  }
}

// The flag has to consider both parts. ">^E" changes only the year and must still set it, and
// "^>vvX" changes both parts and must put both back.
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
    EXPECT_EQ(HasUnsavedChanges(run.history), c.flag) << c.script;
  }
}

// Covers numbers that need more than their two places. `script` owns its text, unlike in the other
// tables, because some rows build it by joining strings, and a view of such a temporary would
// dangle.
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

// A number of three digits is shown with a leading %, so 100 takes four cells and, ending in
// column 66, starts in 63; "%100.%200" fills 58 to 66. As the parts shrink, the start moves right
// and the old cells must be blanked. The script with 101 Downs takes the year from 200 to 99, each
// step being a plain one because the value stays above 46.
TEST(ValueDialog, TooWideYearsAndMonthsEndInColumn66) {
  for (const WideCase& c : kWideCases) {
    EditorRun run;
    // For Last Year this sets a release year that these checks do not look at; for the release
    // date it is the second half of the value.
    run.Stats().ReleaseYear = c.year;
    InPrompt(run, c.field, c.start, c.script);
    const int row = FormFieldOf(c.field).row;
    // The width is written as 11 cells rather than taken from the text's size, because the frame
    // character takes several bytes in UTF-8 and would count more than once.
    EXPECT_EQ(run.Text(row, 58, 11), c.cells) << c.what;
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(run.screen.ForegroundAt(row, 58 + i), c.colours[static_cast<std::size_t>(i)] == 'r' ? 12 : 15)
          << c.what << ", column " << 58 + i;
    }
    // The value ends two cells before the frame, so drawing or highlighting it must not recolour
    // the frame.
    EXPECT_EQ(run.screen.ForegroundAt(row, 68), 15) << c.what;
  }
}

// The selected part lives longer than one prompt but not longer than one stay in the editor:
// ValueDialog gets it by reference, so its caller holds it from one prompt to the next.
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
  // Enter opens the prompt, Right selects the year, Enter closes it with nothing changed, and
  // Escape then leaves the editor itself. This is the run that expects true.
  reopened.Keys("E>EX");
  // Stops the test if the editor did not close, since the keys that follow would then go to the
  // old stay and prove nothing about a new one.
  ASSERT_TRUE(reopened.Run());
  // Run is called again on the same object. Up shows which part is selected: 6.40 means the month,
  // whereas a remembered year would give 5.41.
  reopened.Keys("E^");
  EXPECT_FALSE(reopened.Run());
  EXPECT_EQ(reopened.Text(22, 62, 5), " 6.40") << "reopening the editor selects the month again";
  EXPECT_EQ(reopened.Colour(22, 62, 2), 12);
}

// The prompt takes its column and picture from the form unless its row says otherwise; either
// way it must open on the very cells the form drew, or opening a field would shift its value.
TEST(ValueDialog, OpensOnTheCellsTheFormDrew) {
  for (const FormField& field : kFormFields) {
    // 7 needs padding before it and 255 fills three places, so a column that is off shows with one
    // or the other. In a label field, 255 also brings in the picture of an unknown code.
    for (const std::int32_t value : {7, 255}) {
      EditorRun form;
      form.fieldCursor = field.number;
      WriteSlot(form.Stats(), field.slot, value);
      // With no keys queued, Run draws the form and returns with the editor still open.
      EXPECT_FALSE(form.Run());
      EditorRun prompt;
      InPrompt(prompt, field.number, value, "");
      // The whole row is compared, so a shifted or cut-off value shows up along with its label.
      // Colours are left out because the prompt highlights differently from the form.
      EXPECT_EQ(prompt.Text(field.row, 0, 80), form.Text(field.row, 0, 80)) << field.label << " holding " << value;
    }
  }
}

// What a typed value shows: the cells from `column` on its row (the text, "_" its cursor, or the value
// again), what is stored, whether the prompt is still open, and the note under the fields.
struct TypedCase {
  const char* what;
  int field;
  std::int32_t start;
  std::string_view script;  // digits, "." and "\b" typed; E Enter, X Escape, ^ v < > arrows
  // Compared with the unit only once the prompt has closed. For an open row the unit is compared
  // with `start` instead, so "42^" lists 8, the value on the screen, while the unit still holds 7.
  std::int32_t expected;
  bool open;                // the prompt is still open: the cells are the prompt's
  int column;
  std::string_view cells;
  std::string_view note = {};  // row 33 from column 15; empty: blank
  std::int32_t expectedYear = 0;  // the release date's year, starting at 40
};

// These notes give the values that may be typed, which are not always the ones the arrows wrap
// between: fields 23 and 24 step round at 255 but accept typing up to 65535. Cost is stated as
// shown, 255 stored units times 12 making 3060.
constexpr std::string_view kByteNote = "Allowed: 0 to 255";
constexpr std::string_view kCostNote = "Allowed: a multiple of 12 from 0 to 3060";
constexpr std::string_view kWideNote = "Allowed: 0 to 65535";
constexpr std::string_view kDateNote = "Allowed: month.year from 1.35 to 12.46";

// A number is refused at two moments. 256 has only three digits, so it is refused at Enter, while
// the fourth digit of 2555 is refused as it is typed and "255_" stays. A refusal keeps the prompt
// and the text: after "300E" two Backspaces leave 3, and a 5 makes 35. Typed Cost is divided by
// 12, so 120 stores 10; 3072 is a multiple but would store 256, above what a byte holds. Typing 35
// as Last Year is refused even though a stored value below 36 can be shown and stepped.
const TypedCase kTypedCases[] = {
    // A byte: typed in place, ending where "255" would, the cursor after it.
    {"typed, not kept yet", 5, 7, "42", 7, true, 32, " 42_ "},
    {"one digit", 5, 7, "4", 7, true, 32, "  4_ "},
    {"kept", 5, 7, "42E", 42, false, 32, "  42 "},
    {"kept with a leading 0", 5, 7, "042E", 42, false, 32, "  42 "},
    {"0 kept", 5, 7, "0E", 0, false, 32, "   0 "},
    {"255 kept", 5, 7, "255E", 255, false, 32, " 255 "},
    {"256 refused, the text stays", 5, 7, "256E", 7, true, 32, "256_ ", kByteNote},
    {"a fourth digit refused at once", 5, 7, "2555", 7, true, 32, "255_ ", kByteNote},
    {"the note goes at the next key", 5, 7, "2555\b", 7, true, 32, " 25_ "},
    {"corrected after the note", 5, 7, "300E\b\b5E", 35, false, 32, "  35 "},
    {"Backspace erases a digit", 5, 7, "42\b", 7, true, 32, "  4_ "},
    {"Backspace over the last digit shows the value", 5, 7, "4\b", 7, true, 32, "   7 "},
    {"Backspace with nothing typed", 5, 7, "\b", 7, true, 32, "   7 "},
    {"Escape puts the opening value back", 5, 7, "^42X", 7, false, 32, "   7 "},
    {"Up leaves the typed text and steps", 5, 7, "42^", 8, true, 32, "   8 "},
    {"a point is no digit here", 5, 7, "4.2E", 42, false, 32, "  42 "},
    {"Movement, one column to the right", 21, 7, "200", 7, true, 63, "200_"},
    {"Last Year kept", 14, 40, "44E", 44, false, 63, "  44"},
    {"Last Year below its range", 14, 40, "35E", 40, true, 63, " 35_", "Allowed: 36 to 46"},
    {"Last Year of three digits", 14, 40, "100", 40, true, 63, " 10_", "Allowed: 36 to 46"},
    // Cost is typed as the form shows it, in twelves.
    {"Cost kept", 17, 0, "120E", 10, false, 62, "  120"},
    {"Cost 3060", 17, 0, "3060E", 255, false, 62, "3,060"},
    {"Cost not a multiple of 12", 17, 5, "100E", 5, true, 62, " 100_", kCostNote},
    {"Cost above 3060", 17, 5, "3072E", 5, true, 62, "3072_", kCostNote},
    // Image and Animation Number take all their two bytes hold.
    {"Image Number 10000", 23, 616, "10000E", 10000, false, 61, "10,000"},
    {"Animation Number 65535", 24, 616, "65535E", 65535, false, 61, "65,535"},
    {"Image Number 300 in the prompt", 23, 616, "300", 616, true, 61, "  300_"},
    {"Image Number 65536", 23, 616, "65536E", 616, true, 61, "65536_", kWideNote},
    {"Image Number of six digits", 23, 616, "655360", 616, true, 61, "65536_", kWideNote},
    // The release date is typed as month.year.
    {"date kept", 15, 5, "6.41E", 6, false, 62, " 6.41", {}, 41},
    {"date with a two-digit month", 15, 5, "12.46E", 12, false, 62, "12.46", {}, 46},
    {"date in the prompt", 15, 5, "6.4", 5, true, 61, "  6.4_", {}, 40},
    {"a second point is ignored", 15, 5, "6..41E", 6, false, 62, " 6.41", {}, 41},
    {"month 13", 15, 5, "13.41E", 5, true, 61, "13.41_", kDateNote, 40},
    {"year 47", 15, 5, "1.47E", 5, true, 61, " 1.47_", kDateNote, 40},
    {"no year", 15, 5, "6E", 5, true, 61, "    6_", kDateNote, 40},
    {"Escape after a typed date", 15, 5, ">^6.41X", 5, false, 62, " 5.40", {}, 40},
};

TEST(ValueDialog, TypedValuesAreKeptOnlyWhenAllowed) {
  for (const TypedCase& c : kTypedCases) {
    EditorRun run;
    // The year is fixed for every row, since the month alone goes through the slot and open rows
    // expect to find 40 again.
    run.Stats().ReleaseYear = 40;
    const FormField& field = FormFieldOf(c.field);
    run.fieldCursor = c.field;
    WriteSlot(run.Stats(), field.slot, c.start);
    run.Press({keys::Enter}).Keys(c.script);
    EXPECT_FALSE(run.Run()) << c.what;
    // An open prompt has kept nothing yet.
    EXPECT_EQ(ReadSlot(run.Stats(), field.slot), c.open ? c.start : c.expected) << c.what;
    if (c.field == 15) {
      EXPECT_EQ(run.Stats().ReleaseYear, c.expectedYear) << c.what;
    }
    // A refused Enter must leave the prompt's own look in place, so the label's colour shows
    // whether it really stayed open.
    EXPECT_EQ(run.Colour(field.row, field.labelColumn, static_cast<int>(field.label.size())), c.open ? 15 : 12)
        << "the prompt's label is plain while it is open: " << c.what;
    // An open prompt must not have set the flag, however much was typed. For dates this compares
    // months only, which is enough while the rows that keep a new date also change the month.
    EXPECT_EQ(HasUnsavedChanges(run.history), !c.open && c.expected != c.start) << c.what;
    const int length = static_cast<int>(c.cells.size());
    EXPECT_EQ(run.Text(field.row, c.column, length), c.cells) << c.what;
    // The expected text itself says where the cursor is. Open rows without "_" show the value
    // again, so there is no typed text whose colours could be checked.
    const std::size_t cursor = c.cells.find('_');
    if (c.open && cursor != std::string_view::npos) {
      const int column = c.column + static_cast<int>(cursor);
      // Skips the padding, so only the typed characters are checked. For " 42_ " from column 32
      // the text starts at 1 and the cursor is at 3: columns 33 and 34 must be 12, and column 35
      // has the cursor's colour.
      const std::size_t first = c.cells.find_first_not_of(' ');
      EXPECT_EQ(run.Colour(field.row, c.column + static_cast<int>(first), static_cast<int>(cursor - first)), 12)
          << c.what;
      EXPECT_EQ(run.screen.ForegroundAt(field.row, column), colours::NameCursor) << c.what;
    }
    // The note is padded to 52 cells so that remains of an earlier, longer note would be seen, and
    // an empty one demands a blank row. A note must not be longer than that, because the
    // subtraction is unsigned and would wrap.
    const std::string note = std::string(c.note) + std::string(52 - c.note.size(), ' ');
    EXPECT_EQ(run.Text(33, 15, 52), note) << c.what;
    if (!c.note.empty()) {
      EXPECT_EQ(run.Colour(33, 15, static_cast<int>(c.note.size())), 12) << c.what;
    }
  }
}

// Typed text has no brackets and ends in column 35 with the cursor in 36, so both brackets of
// "[100]" have to go while typing. They return in the right place for the next value: around 100
// after Backspace or Escape, around 5 after Enter, and around 101 after Up, which steps from 100
// and not from the 5.
TEST(ValueDialog, TypingOverABracketedAttackLeavesNothingBehind) {
  struct Case {
    std::string_view script;
    std::string_view cells;  // columns 32 to 36
  };
  for (const Case c : {Case{"5", "   5_"}, Case{"5\b", "[100]"}, Case{"5X", "[100]"}, Case{"5E", "  [5]"},
                       Case{"5^", "[101]"}}) {
    EditorRun run;
    run.Stats().Type = 6;
    InPrompt(run, 2, 100, c.script);
    EXPECT_EQ(run.Text(21, 32, 5), c.cells) << c.script;
  }
}

TEST(ValueDialog, PastedDigitsAreNotTyped) {
  EditorRun run;
  run.fieldCursor = 5;
  run.Stats().NavalAttack = 7;
  // The same digits typed by hand would make 42. Pasted ones are passed over, so the last Enter
  // closes the prompt on its opening value and the flag stays clear.
  run.Press({keys::Enter, Key::Pasted('4'), Key::Pasted('2'), keys::Enter});
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Stats().NavalAttack, 7);
  EXPECT_FALSE(HasUnsavedChanges(run.history));
}

// Page Up and Down stop at the ends rather than wrap: a big step past an end is a slip.
struct PageCase {
  const char* what;
  int field;
  std::int32_t start;
  // Held as keys and not as a script, because some rows must tell a named key such as Home from
  // the ordinary capital letter with the same code.
  std::vector<Key> keys;
  std::int32_t expected;
  std::int32_t expectedYear = 40;  // the release date's, starting at 40
};

// The step is 10 for bytes and 100 for two-byte numbers, and it is cut at the end: 250 gives 255,
// not 4. A value already past the end is not pushed further, so Last Year 100 stays on Page Up but
// comes down to 90. End gives 65535 for fields 23 and 24, although Up would wrap at 255. On a date
// the Page keys move the year by one even with the month selected, and End sets both parts, 12.46.
// In the last row the typed 4 is dropped, so 7 becomes 17 and not 14.
const PageCase kPageCases[] = {
    {"byte up by 10", 5, 7, {keys::PageUp}, 17},
    {"byte down stops at 0", 5, 7, {keys::PageDown}, 0},
    {"byte up stops at 255", 5, 250, {keys::PageUp}, 255},
    {"byte at 255 stays", 5, 255, {keys::PageUp}, 255},
    {"byte Home", 5, 70, {keys::Home}, 0},
    {"byte End", 5, 70, {keys::End}, 255},
    {"Cost up by 10 in stored units", 17, 10, {keys::PageUp}, 20},
    {"Cost End", 17, 10, {keys::End}, 255},
    {"Movement Page Down", 21, 25, {keys::PageDown}, 15},
    {"Last Year stops at 46", 14, 40, {keys::PageUp}, 46},
    {"Last Year stops at 36", 14, 40, {keys::PageDown}, 36},
    {"Last Year Home", 14, 40, {keys::Home}, 36},
    {"a damaged Last Year is not taken further out", 14, 100, {keys::PageUp}, 100},
    {"a damaged Last Year comes down by 10", 14, 100, {keys::PageDown}, 90},
    {"wide up by 100", 23, 616, {keys::PageUp}, 716},
    {"wide down stops at 0", 24, 50, {keys::PageDown}, 0},
    {"wide up stops at 65535", 23, 65500, {keys::PageUp}, 65535},
    {"wide End", 24, 5, {keys::End}, 65535},
    {"wide Home", 23, 40000, {keys::Home}, 0},
    {"date a year on", 15, 5, {keys::PageUp}, 5, 41},
    {"date a year back", 15, 5, {keys::PageDown}, 5, 39},
    {"date on the year part", 15, 5, {keys::Right, keys::PageUp, keys::PageUp}, 5, 42},
    {"date stops at 46", 15, 5, {keys::End, keys::PageUp}, 12, 46},
    {"date stops at 35", 15, 5, {keys::Home, keys::PageDown}, 1, 35},
    {"labels Home", 18, 4, {keys::Home}, 0},
    {"labels End", 18, 4, {keys::End}, 17},
    {"labels take no Page keys", 18, 4, {keys::PageUp, keys::PageDown}, 4},
    {"Air Stat End", 20, 1, {keys::End}, 40},
    {"Air Stat Home", 20, 20, {keys::Home}, 0},
    {"Standard Location End", 16, 0, {keys::End}, 1},
    {"typed capitals of the named keys' codes do nothing", 5, 7,
     {Key::Ordinary('G'), Key::Ordinary('I'), Key::Ordinary('O'), Key::Ordinary('Q')}, 7},
    {"Page Up leaves a typed value", 5, 7, {Key::Ordinary('4'), keys::PageUp}, 17},
};

TEST(ValueDialog, PageHomeAndEndStopAtTheEnds) {
  for (const PageCase& c : kPageCases) {
    EditorRun run;
    run.Stats().ReleaseYear = 40;
    const FormField& field = FormFieldOf(c.field);
    run.fieldCursor = c.field;
    WriteSlot(run.Stats(), field.slot, c.start);
    // A twin editor gets the same unit and the same keys, and later one more Enter. The first
    // stays open for its picture and the twin tells what would be stored.
    EditorRun kept;
    kept.Stats() = run.Stats();
    kept.fieldCursor = c.field;
    for (EditorRun* each : {&run, &kept}) {
      // Opens the prompt in both editors before the row's keys, which act on the value only from
      // inside it.
      each->Press({keys::Enter});
      for (const Key& key : c.keys) each->Press({key});
    }
    kept.Press({keys::Enter});
    EXPECT_FALSE(run.Run()) << c.what;
    EXPECT_FALSE(kept.Run()) << c.what;
    EXPECT_EQ(ReadSlot(kept.Stats(), field.slot), c.expected) << c.what;
    EXPECT_EQ(kept.Stats().ReleaseYear, c.expectedYear) << c.what;
    // Shown as stepping there would show it.
    EditorRun shown;
    // The reference picture comes from a prompt opened directly on the kept value, so the table
    // needs no cells. It also proves that a big step leaves nothing behind from the old value.
    shown.Stats() = kept.Stats();
    // A date row that starts with Right has the year selected, so the reference has to select it
    // as well or the highlights would differ. Every row needs at least one key, because front() is
    // read for the date rows.
    InPrompt(shown, c.field, c.expected, c.field == 15 && c.keys.front() == keys::Right ? ">" : "");
    EXPECT_EQ(run.Text(field.row, 13, 56), shown.Text(field.row, 13, 56)) << c.what;
    EXPECT_EQ(run.Colour(field.row, 13, 56), shown.Colour(field.row, 13, 56)) << c.what;
  }
}

// A letter goes to the next label starting with it, in any case, wrapping round.
struct LabelCase {
  // `letters` is sent with Type, so a "v" or an "E" would be a letter here and not Down or Enter.
  int field;
  std::int32_t start;
  std::string_view letters;  // typed as they are: H, P, K, M and R are still the arrows and Insert
  std::int32_t expected;
  std::string_view cells;
};

// The search begins after the current label and wraps: from 0 a "t" finds 1, from 1 it finds 9,
// and from 9 it comes round to 1. With a single match it ends where it began, as "i" does on
// Infantry, and an unknown code such as 200 searches from the start of the table. Lower-case "h"
// finds a label, while capital "H" is the Up key, so it takes Type 0 to 1 without searching.
// Letters or digits that start no label leave the value alone.
const LabelCase kLabelCases[] = {
    {.field = 18, .start = 0, .letters = "t", .expected = 1, .cells = "           Tank"},
    {.field = 18, .start = 1, .letters = "t", .expected = 9, .cells = "Tactical Bomber"},
    {.field = 18, .start = 9, .letters = "t", .expected = 1, .cells = "           Tank"},
    {.field = 18, .start = 0, .letters = "T", .expected = 1, .cells = "           Tank"},
    {.field = 18, .start = 0, .letters = "i", .expected = 0, .cells = "       Infantry"},
    {.field = 18, .start = 0, .letters = "ll", .expected = 15, .cells = " Land Transport"},
    {.field = 18, .start = 0, .letters = "c", .expected = 13, .cells = "   Capital Ship"},
    {.field = 18, .start = 0, .letters = "a", .expected = 3, .cells = "      Anti-Tank"},
    {.field = 18, .start = 0, .letters = "z", .expected = 0, .cells = "       Infantry"},
    {.field = 18, .start = 0, .letters = "7", .expected = 0, .cells = "       Infantry"},
    {.field = 18, .start = 200, .letters = "t", .expected = 1, .cells = "           Tank"},
    {.field = 18, .start = 0, .letters = "H", .expected = 1, .cells = "           Tank"},
    {.field = 18, .start = 5, .letters = "P", .expected = 4, .cells = "      Artillery"},
    {.field = 18, .start = 0, .letters = "KMR", .expected = 0, .cells = "       Infantry"},
    {.field = 18, .start = 4, .letters = "u", .expected = 4, .cells = "      Artillery"},  // no undo in a prompt
    {.field = 19, .start = 1, .letters = "s", .expected = 3, .cells = " sea target"},
    {.field = 19, .start = 3, .letters = "S", .expected = 0, .cells = "soft target"},
    {.field = 20, .start = 0, .letters = "h", .expected = 40, .cells = " heavy level bomber"},
    {.field = 20, .start = 40, .letters = "n", .expected = 0, .cells = "non air, firing air"},
    {.field = 22, .start = 0, .letters = "a", .expected = 5, .cells = "         air"},
    {.field = 22, .start = 5, .letters = "a", .expected = 7, .cells = " All Terrain"},
    {.field = 22, .start = 7, .letters = "A", .expected = 5, .cells = "         air"},
    {.field = 25, .start = 0, .letters = "p", .expected = 3, .cells = "     para"},
    {.field = 25, .start = 0, .letters = "n", .expected = 1, .cells = "      n/a"},
    {.field = 16, .start = 0, .letters = "a", .expected = 1, .cells = "   Air"},
    {.field = 16, .start = 1, .letters = "G", .expected = 0, .cells = "Ground"},
};

TEST(ValueDialog, ALetterGoesToTheNextLabelStartingWithIt) {
  for (const LabelCase& c : kLabelCases) {
    EditorRun run;
    const FormField& field = FormFieldOf(c.field);
    run.fieldCursor = c.field;
    WriteSlot(run.Stats(), field.slot, c.start);
    run.Press({keys::Enter}).Type(c.letters);
    EXPECT_FALSE(run.Run());
    const std::string what = std::string(field.label) + " from " + std::to_string(c.start) + " by " +
                             std::string(c.letters);
    // Kept plays its script through Keys, where "v", "E" and "X" mean Down, Enter and Escape. The
    // rows use none of these, so both runs receive the same input; a new row with one of them
    // would not.
    EXPECT_EQ(ReadSlot(Kept(run.Stats(), c.field, c.letters), field.slot), c.expected) << what;
    const int length = static_cast<int>(c.cells.size());
    EXPECT_EQ(run.Text(field.row, field.valueColumn, length), c.cells) << what;
    EXPECT_EQ(run.Colour(field.row, field.valueColumn, length), 12) << what;
  }
}

// Letters are a label prompt's text, whatever else they are: any command letter, now or added
// later, still goes to a label starting with it. Only H, P, K, M and R stay the arrows and Insert.
TEST(ValueDialog, EveryLetterButTheArrowsAndInsertGoesToALabel) {
  for (const FormField& field : kFormFields) {
    // Only prompts with a table of labels treat letters as a search.
    if (field.display != FieldDisplay::Label) continue;
    // The range from 'A' to 'z' also holds the punctuation between the capitals and the small
    // letters, which the isalpha check drops. Of H, P, K, M and R only the capitals are left out;
    // their small forms are searched for like other letters.
    for (char letter = 'A'; letter <= 'z'; ++letter) {
      if (!std::isalpha(static_cast<unsigned char>(letter)) || std::string_view("HPKMR").find(letter) != std::string_view::npos) continue;
      const auto startsWith = [&](std::string_view text) {
        // Labels can carry leading blanks that set them to the right, so the first visible
        // character is the one that counts. A blank label matches nothing.
        const std::size_t first = text.find_first_not_of(' ');
        return first != std::string_view::npos && std::tolower(text[first]) == std::tolower(letter);
      };
      // The expected result is worked out from the field's own table, so labels added later are
      // covered without a new row.
      const bool anyStarts = std::ranges::any_of(field.labels->labels, [&](const CodeLabel& label) {
        return startsWith(label.text);
      });
      EditorRun run;
      run.fieldCursor = field.number;
      const std::int32_t start = ReadSlot(run.Stats(), field.slot);
      // Type keeps letters such as "e", "x" and "v" from being read as script commands; the
      // closing Enter is therefore pressed as a key of its own.
      run.Press({keys::Enter}).Type(std::string(1, letter)).Press({keys::Enter});
      EXPECT_FALSE(run.Run());
      const std::int32_t kept = ReadSlot(run.Stats(), field.slot);
      const std::string what = std::string(field.label) + " by " + letter;
      if (anyStarts) {
        // Any label with the right letter will do, since which of several comes next is settled by
        // the table of label cases. It may also be the opening label itself, when no other starts
        // with that letter.
        EXPECT_TRUE(startsWith(LabelText(*field.labels, kept))) << what;
      } else {
        // A letter without a label must neither move the value nor close the prompt or act as a
        // command.
        EXPECT_EQ(kept, start) << what;
      }
    }
  }
}

TEST(ValueDialog, AJumpToALabelIsKeptWithEnter) {
  EditorRun run;
  run.fieldCursor = 18;
  // The letter goes in with Type and the Enter with Keys, because an "E" sent by Type would be one
  // more letter to search for.
  run.Press({keys::Enter}).Type("t").Keys("E");
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Stats().Type, 1);
  // A jump counts as a change just like a step, so keeping it must set the flag.
  EXPECT_TRUE(HasUnsavedChanges(run.history));
}

// Covers the limit that applies once wrapping no longer does. A value outside its range moves by
// one unless the result would leave 0 to `maximum`: 255 under the range 0 to 17 would become 256
// and so stays, and 0 below 36 would become -1 and stays. With two bytes, 65534 may still go up to
// 65535, where it then stops.
TEST(SteppedValue, HoldsValuesWithinTheirBytes) {
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {0, 17}, 255, 255, true), 255);
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {36, 46}, 255, 0, false), 0);
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {0, 255}, 65535, 65535, true), 65535);
  EXPECT_EQ(SteppedValue(StepRule::Wrap, {0, 255}, 65535, 65534, true), 65535);
}

}  // namespace
}  // namespace kest
