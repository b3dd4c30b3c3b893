/*
 * Checks the three-way merge of unit tables field by field. The first test works through a list of
 * cases: it makes four copies of one demo table, writes a base, an ours, a theirs and an expected
 * value into the same field of unit 2, then compares the merge of the first three with the fourth,
 * down to the record bytes, the count of values taken from theirs and the reported conflict. The
 * other tests take changes spread over several units, names with and without their NUL filling,
 * and tables of different length, which must be refused.
 */
#include "equipment/unit_merge.h"

#include <gtest/gtest.h>

#include "tools/demo_file.h"

namespace kest {
namespace {

/// Which kind of field a case changes: each is held in a different table.
enum class Kind { Name, Narrow, Wide, RawByte31, RawByte40, RawByte41 };

// One field's value in the three inputs and the value the merge must give. On a conflict `merged`
// repeats `ours`: with base 5, ours 6 and theirs 7 it is 6.
struct MergeCase {
  const char* what;
  Kind kind;
  int base;
  int ours;
  int theirs;
  int merged;
  // Cases without a conflict leave this out, and aggregate initialization then makes it false.
  bool conflict;
};

// The names of the Name cases are "N" followed by the number.
constexpr MergeCase kMergeCases[] = {
    {.what = "nobody changed it", .kind = Kind::Narrow, .base = 5, .ours = 5, .theirs = 5, .merged = 5},
    {.what = "only ours changed", .kind = Kind::Narrow, .base = 5, .ours = 6, .theirs = 5, .merged = 6},
    {.what = "only theirs changed", .kind = Kind::Narrow, .base = 5, .ours = 5, .theirs = 7, .merged = 7},
    {.what = "both changed alike", .kind = Kind::Narrow, .base = 5, .ours = 8, .theirs = 8, .merged = 8},
    {.what = "both changed apart", .kind = Kind::Narrow, .base = 5, .ours = 6, .theirs = 7, .merged = 6,
     .conflict = true},
    {.what = "ours back to base", .kind = Kind::Narrow, .base = 0, .ours = 0, .theirs = 255, .merged = 255},
    {.what = "wide, only theirs", .kind = Kind::Wide, .base = 300, .ours = 300, .theirs = 65535, .merged = 65535},
    {.what = "wide, both apart", .kind = Kind::Wide, .base = 300, .ours = 301, .theirs = 40000, .merged = 301,
     .conflict = true},
    {.what = "raw byte 31, only theirs", .kind = Kind::RawByte31, .base = 1, .ours = 1, .theirs = 9, .merged = 9},
    {.what = "raw byte 40, only theirs", .kind = Kind::RawByte40, .base = 1, .ours = 1, .theirs = 9, .merged = 9},
    {.what = "raw byte 41, only theirs", .kind = Kind::RawByte41, .base = 0, .ours = 0, .theirs = 255, .merged = 255},
    {.what = "raw byte, both apart", .kind = Kind::RawByte40, .base = 1, .ours = 2, .theirs = 9, .merged = 2,
     .conflict = true},
    {.what = "name, only ours", .kind = Kind::Name, .base = 1, .ours = 2, .theirs = 1, .merged = 2},
    {.what = "name, only theirs", .kind = Kind::Name, .base = 1, .ours = 1, .theirs = 3, .merged = 3},
    {.what = "name, both apart", .kind = Kind::Name, .base = 1, .ours = 2, .theirs = 3, .merged = 2,
     .conflict = true},
};

// Filled with NULs because the test compares whole units and conflict texts for equality, and "N2"
// with and without its filling are different strings.
std::string NameOf(int number) {
  std::string name = "N" + std::to_string(number);
  PadNameWithNuls(name);
  return name;
}

/// Sets the case's field of unit 2 to `value`.
void SetField(UnitTable& table, Kind kind, int value) {
  switch (kind) {
    case Kind::Name:
      UnitAt(table, 2).Name = NameOf(value);
      break;
    case Kind::Narrow:
      UnitAt(table, 2).Stats.Range = static_cast<std::int16_t>(value);
      break;
    case Kind::Wide:
      // No cast to 16 bits here: the wide cases go up to 65535, past the 32767 that a std::int16_t
      // holds.
      UnitAt(table, 2).Stats.AnimationNumber = value;
      break;
    case Kind::RawByte31:
      // The kind's number counts bytes from 1 and the member's from 0, so RawByte31 is ByteAt30.
      // The two cases below are shifted in the same way.
      UnitAt(table, 2).ByteAt30 = static_cast<std::uint8_t>(value);
      break;
    case Kind::RawByte40:
      UnitAt(table, 2).ByteAt39 = static_cast<std::uint8_t>(value);
      break;
    case Kind::RawByte41:
      UnitAt(table, 2).ByteAt40 = static_cast<std::uint8_t>(value);
      break;
  }
}

const char* FieldName(Kind kind) {
  // Indexed by the enumerator's value, so the order must follow Kind: Wide is 2 and gives
  // "AnimationNumber". A new kind needs its name at the same position.
  constexpr const char* kNames[] = {"name", "Range", "AnimationNumber", "RawByte31", "RawByte40", "RawByte41"};
  return kNames[static_cast<int>(kind)];
}

std::string Shown(Kind kind, int value) { return kind == Kind::Name ? NameOf(value) : std::to_string(value); }

TEST(MergeUnits, EachFieldTakesTheSideThatChangedItAndKeepsOursOnAConflict) {
  const UnitTable loaded = MakeDemoTable({.unitCount = 3, .seed = 4});
  for (const MergeCase& c : kMergeCases) {
    // Fresh copies for each case, so that nothing remains from an earlier one and the four tables
    // differ at most in the one field.
    UnitTable base = loaded, ours = loaded, theirs = loaded, expected = loaded;
    SetField(base, c.kind, c.base);
    SetField(ours, c.kind, c.ours);
    SetField(theirs, c.kind, c.theirs);
    SetField(expected, c.kind, c.merged);
    const MergeResult result = MergeUnits(base, ours, theirs);
    ASSERT_TRUE(result.merged) << c.what;
    EXPECT_EQ(result.table.Units, expected.Units) << c.what;
    EXPECT_EQ(RecordBytes(result.table), RecordBytes(expected)) << c.what;
    // A value counts when the result differs from ours: theirs 7 over ours 5 gives 1, while both
    // sides at 8, or a conflict that keeps 6, gives 0.
    EXPECT_EQ(result.takenFromTheirs, c.merged != c.ours ? 1 : 0) << c.what;
    if (c.conflict) {
      ASSERT_EQ(result.conflicts.size(), 1u) << c.what;
      const MergeConflict& conflict = result.conflicts[0];
      EXPECT_EQ(conflict.unit, 2) << c.what;
      EXPECT_EQ(conflict.field, FieldName(c.kind)) << c.what;
      EXPECT_EQ(conflict.base, Shown(c.kind, c.base)) << c.what;
      EXPECT_EQ(conflict.ours, Shown(c.kind, c.ours)) << c.what;
      EXPECT_EQ(conflict.theirs, Shown(c.kind, c.theirs)) << c.what;
    } else {
      EXPECT_TRUE(result.conflicts.empty()) << c.what;
    }
  }
}

TEST(MergeUnits, FieldsMergeOneByOneAcrossUnitsAndConflictsComeInOrder) {
  // The values written below must differ from the demo table's own. If HardAttack of unit 3 were 2
  // already, theirs would have no change there and the count of taken values would be 0.
  const UnitTable base = MakeDemoTable({.unitCount = 30, .seed = 9});
  UnitTable ours = base, theirs = base;
  UnitAt(ours, 3).Stats.SoftAttack = 1;    // ours alone
  UnitAt(theirs, 3).Stats.HardAttack = 2;  // theirs alone, same unit
  UnitAt(ours, 30).Stats.Cost = 3;         // both, apart: last unit, then...
  UnitAt(theirs, 30).Stats.Cost = 4;
  UnitAt(ours, 7).Stats.LastYear = 40;     // ...an earlier unit, listed first
  UnitAt(theirs, 7).Stats.LastYear = 41;
  UnitAt(ours, 7).Stats.Type = 5;          // and a field before it in record order
  UnitAt(theirs, 7).Stats.Type = 6;

  const MergeResult result = MergeUnits(base, ours, theirs);
  ASSERT_TRUE(result.merged);
  EXPECT_EQ(UnitAt(result.table, 3).Stats.SoftAttack, 1);
  EXPECT_EQ(UnitAt(result.table, 3).Stats.HardAttack, 2);
  EXPECT_EQ(UnitAt(result.table, 30).Stats.Cost, 3);
  // HardAttack of unit 3 is the one value taken; the three conflicts keep ours and add nothing.
  EXPECT_EQ(result.takenFromTheirs, 1);
  ASSERT_EQ(result.conflicts.size(), 3u);
  EXPECT_EQ(result.conflicts[0].unit, 7);
  EXPECT_EQ(result.conflicts[0].field, "Type");
  EXPECT_EQ(result.conflicts[1].field, "LastYear");
  EXPECT_EQ(result.conflicts[2].unit, 30);
}

TEST(MergeUnits, AnEmptyNameAndTwentyNulsAreTheSameName) {
  // A never-filled clipboard pasted onto a unit leaves an empty name; the file holds 20 NULs.
  UnitTable base = MakeDemoTable({.unitCount = 2});
  UnitAt(base, 1).Name = std::string(20, '\0');
  UnitTable ours = base, theirs = base;
  UnitAt(ours, 1).Name = "";
  std::string open = UnitAt(theirs, 2).Name;  // a name without its filling
  StripTrailingNuls(open);
  UnitAt(ours, 2).Name = open;
  const MergeResult result = MergeUnits(base, ours, theirs);
  ASSERT_TRUE(result.merged);
  EXPECT_TRUE(result.conflicts.empty());
  EXPECT_EQ(result.takenFromTheirs, 0);
  // Ours held the short forms, yet the merged table has both names in the base's form.
  EXPECT_EQ(UnitAt(result.table, 1).Name, std::string(20, '\0'));
  EXPECT_EQ(UnitAt(result.table, 2).Name, UnitAt(base, 2).Name);
}

TEST(MergeUnits, DifferentUnitCountsAreRefused) {
  const UnitTable three = MakeDemoTable({.unitCount = 3});
  const UnitTable four = MakeDemoTable({.unitCount = 4});
  // The table of four units takes each of the three places in turn. Pointers keep the tuples from
  // copying the tables.
  for (const auto& [base, ours, theirs] : {std::tuple{&three, &three, &four}, std::tuple{&three, &four, &three},
                                           std::tuple{&four, &three, &three}}) {
    const MergeResult result = MergeUnits(*base, *ours, *theirs);
    EXPECT_FALSE(result.merged);
    EXPECT_TRUE(result.conflicts.empty());
    // The first round, with the longer table as theirs, expects "the unit counts differ: 3 loaded,
    // 3 in the editor, 4 on disk".
    EXPECT_EQ(result.problem, "the unit counts differ: " + std::to_string(UnitCount(*base)) + " loaded, " +
                                  std::to_string(UnitCount(*ours)) + " in the editor, " +
                                  std::to_string(UnitCount(*theirs)) + " on disk");
  }
}

}  // namespace
}  // namespace kest
