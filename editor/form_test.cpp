/*
 * Google Test cases for the editor's form, most of them run through the whole editor. A typical
 * case puts values into the open unit of an EditorRun, calls Run with no key typed, so that the
 * editor draws the form and stops when it asks for a key, and then reads cells and colours off the
 * screen. Expected cells are written out by hand instead of being taken from the form's field
 * table, so a wrong column or picture there shows up as a difference.
 */
#include "editor/form.h"

#include <gtest/gtest.h>

#include "editor/editor_test_support.h"

namespace kest {
namespace {

TEST(NameStartColumn, EveryLength) {
  // Indexed by length. Lengths 3 and 5 show the rounding: (82 - 3) / 2 is 39.5 and goes up to 40,
  // while (82 - 5) / 2 is 38.5 and goes down to 38, the even neighbour each time.
  constexpr int kStart[21] = {41, 40, 40, 40, 39, 38, 38, 38, 37, 36, 36, 36, 35, 34, 34, 34, 33, 32, 32, 32, 31};
  for (int length = 0; length <= 20; ++length) EXPECT_EQ(NameStartColumn(length), kStart[length]) << length;
}

TEST(Form, NameIsCentredWithOneBlankAfterIt) {
  struct Case {
    std::string name;
    int start;
  };
  // The lengths are 20, 5, 4 and 0. "Rifle" gives 82 - 5 = 77, half of which is 38.5, so it starts
  // in column 38.
  const Case cases[] = {{"Twenty Characters!!!", 31}, {"Rifle", 38}, {"Tank", 39}, {"", 41}};
  for (const Case& c : cases) {
    EditorRun run;
    run.SetName(c.name);
    run.Run();
    EXPECT_EQ(run.Text(19, c.start, static_cast<int>(c.name.size()) + 1), c.name + " ") << c.name;
    // The field cursor of a new EditorRun is 1, the name, so the name and the blank after it have
    // the selected colour.
    EXPECT_EQ(run.Colour(19, c.start, static_cast<int>(c.name.size()) + 1), 12) << c.name;
  }
}

/// Every value of one made-up unit, with the cells its form shows.
struct ShownValue {
  int row;
  int labelColumn;
  std::string_view label;
  int valueColumn;
  // The cells from `valueColumn` on, with the blanks that the display puts before or after the
  // digits.
  std::string_view value;
};

// Keep these in the order of the field cursor: OnlyTheSelectedFieldIsLightRed takes entry i to be
// field i + 2. The values belong to ShownUnit, so the two change together.
const ShownValue kShownValues[] = {
    {.row = 21, .labelColumn = 15, .label = "Soft Attack", .valueColumn = 33, .value = " 12 "},
    {.row = 22, .labelColumn = 15, .label = "Hard Attack", .valueColumn = 33, .value = "  7 "},
    {.row = 23, .labelColumn = 15, .label = "Air Attack", .valueColumn = 33, .value = " [3]"},
    {.row = 24, .labelColumn = 15, .label = "Naval Attack", .valueColumn = 33, .value = "  0"},
    {.row = 25, .labelColumn = 15, .label = "Ground Defense", .valueColumn = 33, .value = "255"},
    {.row = 26, .labelColumn = 15, .label = "Air Defense", .valueColumn = 33, .value = "  9"},
    {.row = 27, .labelColumn = 15, .label = "Close/ASW Defense", .valueColumn = 33, .value = " 15"},
    {.row = 28, .labelColumn = 15, .label = "Initiative", .valueColumn = 33, .value = "100"},
    {.row = 29, .labelColumn = 15, .label = "Range", .valueColumn = 33, .value = "  8"},
    {.row = 30, .labelColumn = 15, .label = "Spotting", .valueColumn = 33, .value = "  5"},
    {.row = 31, .labelColumn = 15, .label = "Maximum Fuel", .valueColumn = 33, .value = " 80"},
    {.row = 32, .labelColumn = 15, .label = "Maximum Ammo", .valueColumn = 33, .value = " 20"},
    {.row = 21, .labelColumn = 38, .label = "Last Year", .valueColumn = 65, .value = "46"},
    {.row = 22, .labelColumn = 38, .label = "Release Date", .valueColumn = 62, .value = " 5.39"},
    {.row = 23, .labelColumn = 38, .label = "Standard Location", .valueColumn = 61, .value = "   Air"},
    {.row = 24, .labelColumn = 38, .label = "Cost", .valueColumn = 62, .value = "3,060"},
    {.row = 25, .labelColumn = 38, .label = "Type", .valueColumn = 52, .value = "           Tank"},
    {.row = 26, .labelColumn = 38, .label = "Target Type", .valueColumn = 56, .value = "hard target"},
    {.row = 27, .labelColumn = 38, .label = "Air Stat", .valueColumn = 48, .value = " heavy level bomber"},
    {.row = 28, .labelColumn = 38, .label = "Movement", .valueColumn = 63, .value = " 255"},
    {.row = 29, .labelColumn = 38, .label = "Movement Type", .valueColumn = 55, .value = "     wheeled"},
    {.row = 30, .labelColumn = 38, .label = "Image Number", .valueColumn = 61, .value = "   300"},
    {.row = 31, .labelColumn = 38, .label = "Animation Number", .valueColumn = 61, .value = "40,000"},
    {.row = 32, .labelColumn = 38, .label = "Air capability", .valueColumn = 58, .value = "     para"},
};

// Type 1 leaves Soft and Hard Attack plain, while Air Stat 40 puts Air Attack in brackets. Cost is
// stored as 255 and shows as 255 * 12 = 3,060.
UnitStats ShownUnit() {
  return {.Type = 1, .SoftAttack = 12, .HardAttack = 7, .AirAttack = 3, .NavalAttack = 0, .GroundDefense = 255,
          .AirDefense = 9, .CloseDefense = 15, .TargetType = 1, .AirStat = 40, .Initiative = 100, .Range = 8,
          .Spotting = 5, .StandardLocation = 1, .MovementType = 2, .Movement = 255, .MaximumFuel = 80,
          .MaximumAmmo = 20, .Cost = 255, .ImageNumber = 300, .AnimationNumber = 40000, .ReleaseMonth = 5,
          .ReleaseYear = 39, .LastYear = 46, .AirCapability = 3};
}

TEST(Form, EveryRowShowsItsLabelsAndValuesInItsCells) {
  EditorRun run;
  run.Stats() = ShownUnit();
  run.Run();
  // Build each form row inside the window (columns 14 to 67) from the table and compare it whole.
  for (int row = 21; row <= 32; ++row) {
    // Starting from blanks means that a stray character between or after the fields fails the
    // comparison too.
    std::string expected(54, ' ');
    for (const ShownValue& v : kShownValues) {
      if (v.row != row) continue;
      // String index 0 is screen column 14, so a label in column 15 goes to index 1. The extra
      // character replaced is the blank that the colon takes.
      expected.replace(static_cast<std::size_t>(v.labelColumn - 14), v.label.size() + 1, std::string(v.label) + ":");
      expected.replace(static_cast<std::size_t>(v.valueColumn - 14), v.value.size(), v.value);
    }
    EXPECT_EQ(run.Text(row, 14, 54), expected) << "row " << row << "\n" << run.screen.Dump();
  }
}

TEST(Form, OnlyTheSelectedFieldIsLightRed) {
  // 1 is the name and 2 to 25 are the 24 value fields.
  for (int selected = 1; selected <= 25; ++selected) {
    EditorRun run;
    run.Stats() = ShownUnit();
    run.fieldCursor = selected;
    run.Run();
    // The open unit is called "Unit 2", six characters, so its name starts in column (82 - 6) / 2
    // = 38.
    EXPECT_EQ(run.Colour(19, 38, 6), selected == 1 ? 12 : 15) << "the name, field " << selected;
    for (std::size_t i = 0; i < std::size(kShownValues); ++i) {
      const ShownValue& v = kShownValues[i];
      const int number = static_cast<int>(i) + 2;
      const int length = static_cast<int>(v.label.size());
      EXPECT_EQ(run.Colour(v.row, v.labelColumn, length), number == selected ? 12 : 15) << v.label;
      // The colon is printed with the value, after the colour has gone back to that of plain text,
      // so it stays white even on the selected field.
      EXPECT_EQ(run.Colour(v.row, v.labelColumn + length, 1), 15) << "colon of " << v.label;
      EXPECT_EQ(run.Colour(v.row, v.valueColumn, static_cast<int>(v.value.size())), 15) << "value of " << v.label;
      EXPECT_EQ(run.screen.BackgroundAt(v.row, v.valueColumn), 1);
    }
  }
}

struct AttackCase {
  const char* what;
  std::int16_t type;
  std::int16_t airStat;
  // A pointer to member, so one table can set Soft, Hard or Air Attack.
  std::int16_t UnitStats::*slot;
  std::int16_t value;
  int row;
  // A plain value fills columns 33 to 35 with a blank in 36; a bracketed one has its "]" in 36.
  // With 120 the "[" stands in column 35 - 3 = 32, the third cell here.
  std::string_view cells;  // columns 30 to 36
};

// Types 5 and 7 stand on either side of 6, the one type that brackets Soft and Hard Attack. For
// Air Attack, the cases change the type or the Air Stat of a plain unit to show that both have to
// match.
const AttackCase kAttackCases[] = {
    {"Type 6 brackets Soft Attack 0", 6, 0, &UnitStats::SoftAttack, 0, 21, "    [0]"},
    {"Type 6 brackets Soft Attack 120", 6, 0, &UnitStats::SoftAttack, 120, 21, "  [120]"},
    {"Type 6 brackets Hard Attack 7", 6, 0, &UnitStats::HardAttack, 7, 22, "    [7]"},
    {"Type 5 shows Soft Attack plain", 5, 0, &UnitStats::SoftAttack, 120, 21, "   120 "},
    {"Type 5 shows Soft Attack 0 plain", 5, 0, &UnitStats::SoftAttack, 0, 21, "     0 "},
    {"Type 7 shows Hard Attack plain", 7, 0, &UnitStats::HardAttack, 9, 22, "     9 "},
    {"Air Attack 0 is plain", 5, 20, &UnitStats::AirAttack, 0, 23, "     0 "},
    {"Air Attack of a Fighter with Air Stat 0 is plain", 8, 0, &UnitStats::AirAttack, 12, 23, "    12 "},
    {"Air Attack of Air-Defense with Air Stat 0 is plain", 6, 0, &UnitStats::AirAttack, 12, 23, "    12 "},
    {"Air Attack of a Tactical Bomber with Air Stat 0 is plain", 9, 0, &UnitStats::AirAttack, 12, 23, "    12 "},
    {"Air Attack of a Fighter with Air Stat 1 is bracketed", 8, 1, &UnitStats::AirAttack, 12, 23, "   [12]"},
    {"Air Attack of a Fortification with Air Stat 0 is bracketed", 7, 0, &UnitStats::AirAttack, 12, 23, "   [12]"},
    {"Air Attack of an Anti-Aircraft unit is bracketed", 5, 20, &UnitStats::AirAttack, 12, 23, "   [12]"},
    {"Air Attack 255 bracketed", 5, 0, &UnitStats::AirAttack, 255, 23, "  [255]"},
};

TEST(Form, BracketedAttackValues) {
  for (const AttackCase& c : kAttackCases) {
    EditorRun run;
    run.Stats().Type = c.type;
    run.Stats().AirStat = c.airStat;
    run.Stats().*c.slot = c.value;
    run.Run();
    EXPECT_EQ(run.Text(c.row, 30, 7), c.cells) << c.what;
  }
}

TEST(Form, BracketedValuesCoverAWiderOneBefore) {
  // A paste replaces a three-digit value by a one-digit one; the two blanks before the "["
  // cover the old "[" and first digit.
  for (std::int16_t UnitStats::*slot : {&UnitStats::SoftAttack, &UnitStats::HardAttack}) {
    EditorRun run;
    // The first drawing must already be bracketed, "[120]" from column 32, or there would be
    // nothing for the shorter value to cover.
    run.Stats().Type = 6;
    run.Stats().*slot = 120;
    // A paste replaces the type along with the other values, so the clipboard needs Type 6 as well
    // for the 5 to show in brackets.
    run.clipboard.Stats.Type = 6;
    run.clipboard.Stats.*slot = 5;
    // The clipboard is filled by hand, without CopyUnit; unless this is set, the paste is refused
    // and 120 stays.
    run.clipboard.copied = true;
    run.Type("p");
    run.Run();
    const int row = slot == &UnitStats::SoftAttack ? 21 : 22;
    // The "[" of a one-digit value stands in column 34. The two blanks before it fall on columns
    // 32 and 33, where "[1" stood.
    EXPECT_EQ(run.Text(row, 30, 7), "    [5]") << "row " << row;
  }
}

struct CodedCase {
  std::int16_t UnitStats::*slot;
  std::int16_t code;
  int row;
  int column;
  // The full width of the display, with its leading blanks: Type starts in column 52 and takes 15
  // cells, up to column 66.
  std::string_view text;
};

// Codes nobody assigned show as "code N", still ending in column 66.
const CodedCase kCodedCases[] = {
    {&UnitStats::StandardLocation, 0, 23, 61, "Ground"},
    {&UnitStats::StandardLocation, 2, 23, 61, "Ground"},
    {&UnitStats::Type, 9, 25, 52, "Tactical Bomber"},
    {&UnitStats::Type, 200, 25, 52, "       code 200"},
    {&UnitStats::TargetType, 2, 26, 56, " air target"},
    {&UnitStats::TargetType, 4, 26, 56, "     code 4"},
    {&UnitStats::AirStat, 1, 27, 48, "    tactical bomber"},
    {&UnitStats::AirStat, 5, 27, 48, "             code 5"},
    {&UnitStats::MovementType, 5, 29, 55, "         air"},
    {&UnitStats::MovementType, 8, 29, 55, "      code 8"},
    {&UnitStats::AirCapability, 1, 32, 58, "      n/a"},
    {&UnitStats::AirCapability, 17, 32, 58, "  code 17"},
};

// Standard Location is the exception to "code N" in this table: both 0 and 2 read "Ground".
TEST(Form, CodedValuesShowTheirTexts) {
  for (const CodedCase& c : kCodedCases) {
    EditorRun run;
    run.Stats() = ShownUnit();
    run.Stats().*c.slot = c.code;
    run.Run();
    // One cell more than the text is read, column 67, to see that nothing is printed between the
    // value and the frame.
    EXPECT_EQ(run.Text(c.row, c.column, static_cast<int>(c.text.size()) + 1), std::string(c.text) + " ")
        << "code " << c.code;
  }
}

TEST(Form, WideValuesEndInColumn66AndLeaveTheFrame) {
  // A Last Year or release date too wide for "##" comes only from a damaged file; it moves
  // left instead of running over the window's frame in column 68.
  struct Case {
    // A ValueSlot with a 32-bit value lets a case hold 65535, which the std::int16_t members of
    // the tables above could not.
    ValueSlot slot;
    std::int32_t value;
    int row;
    std::string_view cells;  // columns 58 to 68
  };
  // "%100" is four cells wide, so it starts in column 66 + 1 - 4 = 63 instead of 65. A release
  // date of "%100.46" takes seven cells and moves from column 62 to 60.
  const Case cases[] = {
      {Slot(&UnitStats::ImageNumber), 9999, 30, "    9,999 ║"},
      {Slot(&UnitStats::ImageNumber), 10000, 30, "   10,000 ║"},
      {Slot(&UnitStats::AnimationNumber), 65535, 31, "   65,535 ║"},
      {Slot(&UnitStats::AnimationNumber), 0, 31, "        0 ║"},
      {Slot(&UnitStats::LastYear), 46, 21, "       46 ║"},
      {Slot(&UnitStats::LastYear), 100, 21, "     %100 ║"},
      {Slot(&UnitStats::LastYear), 255, 21, "     %255 ║"},
      {Slot(&UnitStats::ReleaseMonth), 12, 22, "    12.46 ║"},
      {Slot(&UnitStats::ReleaseMonth), 100, 22, "  %100.46 ║"},
      {Slot(&UnitStats::ReleaseYear), 200, 22, "   5.%200 ║"},
  };
  for (const Case& c : cases) {
    EditorRun run;
    // Set the date before writing the slot: two cases overwrite the month and one the year, and
    // the other part has to stay 5 or 46.
    run.Stats().ReleaseMonth = 5;
    run.Stats().ReleaseYear = 46;
    WriteSlot(run.Stats(), c.slot, c.value);
    run.Run();
    EXPECT_EQ(run.Text(c.row, 58, 11), c.cells) << c.value;
    // Ten cells, one fewer than the text, because the last one belongs to the frame.
    EXPECT_EQ(run.Colour(c.row, 58, 10), 15) << c.value;
  }

  EditorRun both;
  both.Stats().ReleaseMonth = 100;
  both.Stats().ReleaseYear = 200;
  both.Run();
  // Both parts too wide give nine cells, starting in column 67 - 9 = 58. The text read begins at
  // the label's colon in column 50, so the seven blanks between are checked as well.
  EXPECT_EQ(both.Text(22, 50, 19), ":       %100.%200 ║");
}

// The zero case: a single digit with its blanks, ending in column 66. The factor itself shows in
// ShownUnit, whose stored 255 reads 3,060.
TEST(Form, CostIsShownTimesTwelve) {
  EditorRun run;
  run.Stats().Cost = 0;
  run.Run();
  EXPECT_EQ(run.Text(24, 62, 5), "    0");
}

TEST(Form, FieldCursorIsBroughtIntoRange) {
  struct Case {
    std::int16_t before;
    std::int16_t after;
  };
  // A cursor outside 1 to 25 moves by 24, the number of value fields: 26 - 24 = 2, 37 - 24 = 13,
  // -10 + 24 = 14. So 0 becomes 24, not 25, while the two ends, 1 and 25, stay as they are.
  for (const Case c : {Case{26, 2}, Case{-10, 14}, Case{0, 24}, Case{1, 1}, Case{25, 25}, Case{37, 13}}) {
    EditorRun run;
    run.fieldCursor = c.before;
    run.Run();
    // The editor writes the corrected cursor back to the caller's variable, which is what is read
    // here.
    EXPECT_EQ(run.fieldCursor, c.after) << c.before;
  }
}

}  // namespace
}  // namespace kest
