#include "equipment/shown_values.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

const UnitField& Field(std::string_view name) {
  for (const UnitField& field : kUnitFields) {
    if (field.name == name) return field;
  }
  throw std::logic_error("no shown field " + std::string(name));
}

/// Stats whose every value is `value` (kept within each slot's bytes).
UnitStats AllValues(std::int32_t value) {
  UnitStats stats;
  for (const RecordField& field : kRecordFields) WriteSlot(stats, field.slot, value);
  return stats;
}

// Every shown value of every stored value reads back to a value that shows the same;
// apart from the shared "Ground" label, that is the stored value itself.
TEST(ShownValues, EveryStoredValueReadsBackFromItsText) {
  for (const UnitField& field : kUnitFields) {
    const std::int32_t last = SlotMaximum(field.stored.slot);
    for (std::int32_t value = 0; value <= last; value += value < 300 ? 1 : 251) {
      UnitStats stored = AllValues(0);
      WriteSlot(stored, field.stored.slot, value);
      if (field.kind == ShownKind::ReleaseDate) stored.ReleaseYear = static_cast<std::int16_t>(255 - value);
      const std::string text = ShownText(field, stored);
      UnitStats read = AllValues(field.kind == ShownKind::Label ? 1 : 7);
      ASSERT_EQ(ReadShownValue(field, text, read), "") << field.name << " " << text;
      EXPECT_EQ(ShownText(field, read), text) << field.name;
      if (field.name != "StandardLocation") {
        EXPECT_EQ(ReadSlot(read, field.stored.slot), value) << field.name << " " << text;
      }
      if (field.kind == ShownKind::ReleaseDate) {
        EXPECT_EQ(read.ReleaseYear, 255 - value) << text;
      }
      // A text the value already shows keeps the bytes as they are.
      UnitStats same = stored;
      ASSERT_EQ(ReadShownValue(field, text, same), "");
      EXPECT_EQ(same, stored) << field.name << " " << text;
    }
  }
}

struct ReadCase {
  std::string_view field;
  std::int32_t stored;     ///< the value before reading
  std::string_view text;
  std::int32_t expected;   ///< the stored value after reading (the month for the date)
  // A negative year means that the case does not check the year.
  std::int32_t expectedYear = -1;
};

// Cost is stored in twelfths of what is shown: 1,596 / 12 = 133, and the largest stored value 255
// shows as 3,060. "Ground" turns a stored 1 into 0 but leaves a stored 5 alone, because 5 shows
// "Ground" already.
const ReadCase kReadCases[] = {
    {.field = "Cost", .stored = 0, .text = "1,596", .expected = 133},
    {.field = "Cost", .stored = 0, .text = "1596", .expected = 133},
    {.field = "Cost", .stored = 9, .text = "3,060", .expected = 255},
    {.field = "Cost", .stored = 9, .text = "0", .expected = 0},
    {.field = "ImageNumber", .stored = 0, .text = " 65,535 ", .expected = 65535},
    {.field = "Movement", .stored = 0, .text = "255", .expected = 255},
    {.field = "LastYear", .stored = 0, .text = "%123", .expected = 123},
    {.field = "Type", .stored = 0, .text = "Tactical Bomber", .expected = 9},
    {.field = "Type", .stored = 0, .text = "code 25", .expected = 25},
    {.field = "TargetType", .stored = 0, .text = "air target", .expected = 2},
    {.field = "AirStat", .stored = 0, .text = "heavy level bomber", .expected = 40},
    {.field = "AirStat", .stored = 40, .text = "non air, firing air", .expected = 0},
    {.field = "MovementType", .stored = 0, .text = "All Terrain", .expected = 7},
    {.field = "AirCapability", .stored = 0, .text = "para", .expected = 3},
    {.field = "StandardLocation", .stored = 0, .text = "Air", .expected = 1},
    {.field = "StandardLocation", .stored = 1, .text = "Ground", .expected = 0},
    {.field = "StandardLocation", .stored = 5, .text = "Ground", .expected = 5},
    {.field = "ReleaseDate", .stored = 0, .text = "6.41", .expected = 6, .expectedYear = 41},
    {.field = "ReleaseDate", .stored = 0, .text = "12. 5", .expected = 12, .expectedYear = 5},
    {.field = "ReleaseDate", .stored = 0, .text = "12.05", .expected = 12, .expectedYear = 5},
    {.field = "ReleaseDate", .stored = 0, .text = "%200.%100", .expected = 200, .expectedYear = 100},
};

TEST(ShownValues, ReadsEveryFormOfAShownValue) {
  for (const ReadCase& c : kReadCases) {
    const UnitField& field = Field(c.field);
    UnitStats stats = AllValues(0);
    WriteSlot(stats, field.stored.slot, c.stored);
    EXPECT_EQ(ReadShownValue(field, c.text, stats), "") << c.field << " " << c.text;
    EXPECT_EQ(ReadSlot(stats, field.stored.slot), c.expected) << c.field << " " << c.text;
    if (c.expectedYear >= 0) {
      EXPECT_EQ(stats.ReleaseYear, c.expectedYear) << c.text;
    }
  }
}

// The problem is compared as a whole, so a change to the reader's wording has to be made here too.
struct RefusedCase {
  std::string_view field;
  std::string_view text;
  std::string_view problem;
};

// 1597 is 133 * 12 + 1 and fails on the step, while 3072 is 256 * 12 and fails on the range, as
// 256 does not fit the stored byte. "code 3" is refused where "code 25" is taken, because 3 has a
// text of its own, "Anti-Tank", counting the listed texts from 0.
const RefusedCase kRefusedCases[] = {
    {.field = "Cost", .text = "1597", .problem = "1597 is not a multiple of 12 (the file keeps Cost in steps of 12)"},
    {.field = "Cost", .text = "3072", .problem = "3072 is out of range 0 to 3060 in steps of 12"},
    {.field = "Cost", .text = "-12", .problem = "-12 is out of range 0 to 3060 in steps of 12"},
    {.field = "Cost", .text = "1,59,6", .problem = "\"1,59,6\" is not a whole number"},
    {.field = "Cost", .text = "15,96", .problem = "\"15,96\" is not a whole number"},
    {.field = "SoftAttack", .text = "1,000", .problem = "\"1,000\" is not a whole number"},
    {.field = "SoftAttack", .text = "256", .problem = "256 is out of range 0 to 255"},
    {.field = "SoftAttack", .text = "-", .problem = "\"-\" is not a whole number"},
    {.field = "SoftAttack", .text = "  ", .problem = "no value"},
    {.field = "ImageNumber", .text = "99999999999999999999", .problem = "99999999999999999999 is out of range 0 to 65535"},
    {.field = "Type", .text = "tank", .problem = "\"tank\" is not a text of Type; it is spelt \"Tank\""},
    {.field = "Type", .text = "code 3", .problem = "\"code 3\" is not a text of Type: one of \"Infantry\", \"Tank\", "
                                                   "\"Recon\", \"Anti-Tank\", \"Artillery\", \"Anti-Aircraft\", "
                                                   "\"Air-Defense\", \"Fortification\", \"Fighter\", \"Tactical "
                                                   "Bomber\", \"Level Bomber\", \"Submarine\", \"Destroyer\", "
                                                   "\"Capital Ship\", \"Carrier\", \"Land Transport\", \"Air "
                                                   "Transport\", \"Sea Transport\" (or \"code N\" for another code)"},
    {.field = "AirCapability", .text = "code 256", .problem = "\"code 256\" is not a text of AirCapability: one of "
                                                             "\"native\", \"n/a\", \"transport\", \"para\" (or \"code "
                                                             "N\" for another code)"},
    {.field = "StandardLocation", .text = "code 5", .problem = "\"code 5\" is not a text of StandardLocation: one of "
                                                               "\"Air\", \"Ground\""},
    {.field = "ReleaseDate", .text = "641", .problem = "\"641\" is not a date: month, \".\" and two-digit year, as 6.41"},
    {.field = "ReleaseDate", .text = "6.", .problem = "\"6.\" is not a date: month, \".\" and two-digit year, as 6.41"},
    {.field = "ReleaseDate", .text = "6.256", .problem = "\"6.256\" is out of range: month and year are 0 to 255 each"},
};

TEST(ShownValues, RefusesTextsThatNoStoredValueShows) {
  for (const RefusedCase& c : kRefusedCases) {
    const UnitField& field = Field(c.field);
    UnitStats stats = AllValues(1);
    const UnitStats before = stats;
    EXPECT_EQ(ReadShownValue(field, c.text, stats), c.problem) << c.field;
    EXPECT_EQ(stats, before) << c.field << " " << c.text;
  }
}

}  // namespace
}  // namespace kest
