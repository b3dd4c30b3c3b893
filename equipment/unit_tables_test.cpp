/*
 * Checks the 50-byte record layout and the handling of 20-byte names. The layout tests first hold
 * the field tables to account for each byte once, then put known bytes into a zeroed record, split
 * it into a unit and build it back. Comparing whole structures shows a value that landed in the
 * wrong slot as well as one that was lost. The name tests cover cutting, NUL-filling and
 * stripping, for the fixed-size name and for plain strings. The tests share no state, so their
 * order does not matter.
 */
#include "equipment/unit_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "equipment/unit_fields.h"

namespace kest {
namespace {

// Inserting into the set fails on a repeated offset, so an overlap is reported with the field's
// name. With no overlap and no negative offset, 50 entries ending at 49 leave no gap.
TEST(RecordLayout, FieldsCoverEveryByteButNameAndTheThreeRawOnes) {
  std::set<int> used;
  for (const RecordField& field : kRecordFields) {
    for (int i = 0; i < field.size; ++i) EXPECT_TRUE(used.insert(field.offset + i).second) << field.name;
    // The two null checks must differ, which means exactly one member pointer is set.
    EXPECT_NE(field.slot.narrow == nullptr, field.slot.wide == nullptr) << field.name;
    // Splitting and building go by `size` for the bytes, while SlotMaximum goes by the pointer
    // kind; if these disagreed, a value could pass the range limit and still lose its high byte.
    EXPECT_EQ(field.size == 2, field.slot.wide != nullptr) << field.name;
  }
  for (const RawByteField& raw : kRawByteFields) EXPECT_TRUE(used.insert(raw.offset).second) << raw.name;
  for (int i = 0; i < kNameLength; ++i) EXPECT_TRUE(used.insert(i).second);
  EXPECT_EQ(used.size(), 50u);
  EXPECT_EQ(*used.rbegin(), 49);
}

// Exactly one pointer is set in each case, and `wide` is tested first.
struct OffsetCase {
  int offset;
  std::int32_t UnitStats::*wide;
  std::int16_t UnitStats::*narrow;
};

TEST(RecordLayout, EachOffsetLandsInItsSlot) {
  // (offset, slot) as the file layout fixes them: every value of the record.
  const OffsetCase cases[] = {
      {20, nullptr, &UnitStats::Type},          {21, nullptr, &UnitStats::SoftAttack},
      {22, nullptr, &UnitStats::HardAttack},    {23, nullptr, &UnitStats::AirAttack},
      {24, nullptr, &UnitStats::NavalAttack},   {25, nullptr, &UnitStats::GroundDefense},
      {26, nullptr, &UnitStats::AirDefense},    {27, nullptr, &UnitStats::CloseDefense},
      {28, nullptr, &UnitStats::TargetType},    {29, nullptr, &UnitStats::AirStat},
      {31, nullptr, &UnitStats::Initiative},    {32, nullptr, &UnitStats::Range},
      {33, nullptr, &UnitStats::Spotting},      {34, nullptr, &UnitStats::StandardLocation},
      {35, nullptr, &UnitStats::MovementType},  {36, nullptr, &UnitStats::Movement},
      {37, nullptr, &UnitStats::MaximumFuel},   {38, nullptr, &UnitStats::MaximumAmmo},
      {41, nullptr, &UnitStats::Cost},          {42, &UnitStats::ImageNumber, nullptr},
      {44, &UnitStats::AnimationNumber, nullptr}, {46, nullptr, &UnitStats::ReleaseMonth},
      {47, nullptr, &UnitStats::ReleaseYear},   {48, nullptr, &UnitStats::LastYear},
      {49, nullptr, &UnitStats::AirCapability},
  };
  // A field added to the table stops the build until it gets a case here.
  static_assert(std::size(cases) == std::size(kRecordFields));
  for (const OffsetCase& c : cases) {
    RawRecord record{};
    // 200 lies above 127, so reading the byte as signed would give -56 and fail.
    record[c.offset] = static_cast<char>(0xC8);  // 200
    const Unit unit = SplitRecord(record);
    UnitStats expected{};
    if (c.wide) {
      expected.*c.wide = 200;
    } else {
      expected.*c.narrow = 200;
    }
    // Comparing all the values also catches a byte that leaks into a neighbouring slot.
    EXPECT_EQ(unit.Stats, expected) << "offset " << c.offset;
    EXPECT_EQ(BuildRecord(unit), record) << "offset " << c.offset;
  }
}

TEST(RecordLayout, RawBytesAndNameKeepTheirPlaces) {
  using Raw = std::uint8_t Unit::*;
  const struct {
    int offset;
    Raw byte;
  } cases[] = {{30, &Unit::ByteAt30}, {39, &Unit::ByteAt39}, {40, &Unit::ByteAt40}};
  static_assert(std::size(cases) == std::size(kRawByteFields));
  for (const auto& c : cases) {
    RawRecord record{};
    record[c.offset] = static_cast<char>(0xC8);
    const Unit unit = SplitRecord(record);
    EXPECT_EQ(unit.Stats, UnitStats{}) << "offset " << c.offset;
    // All three kept bytes are read for each offset: the matching one must be 200 and the other
    // two 0, so a swapped pair fails.
    for (Raw raw : {&Unit::ByteAt30, &Unit::ByteAt39, &Unit::ByteAt40}) {
      EXPECT_EQ(unit.*raw, raw == c.byte ? 200 : 0) << "offset " << c.offset;
    }
    EXPECT_EQ(BuildRecord(unit), record) << "offset " << c.offset;
  }
  RawRecord record{};
  // Twenty different letters, 'A' to 'T', make a shifted or shortened copy visible.
  for (int i = 0; i < kNameLength; ++i) record[i] = static_cast<char>('A' + i);
  const Unit named = SplitRecord(record);
  EXPECT_EQ(named.Name, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(named.Stats, UnitStats{});
}

TEST(RecordLayout, SixteenBitNumbersAreLittleEndianAndUnsigned) {
  RawRecord record{};
  // Low byte first: 44 + 1 * 256 = 300, and below 0 + 2 * 256 = 512. Swapped bytes would give
  // 11265 and 2.
  record[42] = 44;
  record[43] = 1;
  record[44] = 0;
  record[45] = 2;
  record[46] = static_cast<char>(0xFF);
  record[30] = static_cast<char>(0x81);
  Unit unit = SplitRecord(record);
  EXPECT_EQ(unit.Stats.ImageNumber, 300);
  EXPECT_EQ(unit.Stats.AnimationNumber, 512);
  EXPECT_EQ(unit.Stats.ReleaseMonth, 255);
  EXPECT_EQ(unit.ByteAt30, 0x81);
  EXPECT_EQ(BuildRecord(unit), record);

  // The largest value two bytes can hold; it needs the 32-bit slot, since a signed 16-bit one ends
  // at 32767.
  unit.Stats.ImageNumber = 65535;
  const RawRecord rebuilt = BuildRecord(unit);
  EXPECT_EQ(static_cast<unsigned char>(rebuilt[42]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(rebuilt[43]), 0xFF);
}

TEST(RecordLayout, EmptyNameIsWrittenAsTwentyNuls) {
  const RawRecord record = BuildRecord(Unit{.Name = "", .Stats = {}});
  // The explicit length matters: a string built from the pointer alone would end at the first NUL.
  EXPECT_EQ(std::string(record.data(), 20), std::string(20, '\0'));
}

struct NameCase {
  std::string in;
  std::string stripped;
  std::string padded;
};

TEST(NameOperations, AUnitsNameKeepsAtMostTheFieldsTwentyBytes) {
  const struct {
    std::string text;
    std::string held;    // what the name holds
    std::string padded;  // after NUL-filling
  } cases[] = {
      {"", "", std::string(20, '\0')},
      {"Tank", "Tank", "Tank" + std::string(16, '\0')},
      {std::string("A\0B", 3), std::string("A\0B", 3), std::string("A\0B", 3) + std::string(17, '\0')},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
  };
  for (const auto& c : cases) {
    UnitName name = c.text;
    EXPECT_EQ(std::string_view(name), c.held) << c.text;
    // Must run before the padding, which changes what the name holds. For the 25-letter text both
    // sides are false, because the comparison uses the whole text and does not cut it to 20 first.
    EXPECT_EQ(name == c.text, c.text == c.held) << "a longer text is not the name cut from it";
    PadNameWithNuls(name);
    EXPECT_EQ(std::string(name), c.padded) << c.text;
    EXPECT_EQ(BuildRecord({.Name = name}), BuildRecord({.Name = c.padded})) << c.text;
  }
}

TEST(NameOperations, StripAndPad) {
  using namespace std::string_literals;
  // The `s` suffix keeps the literal's full length; as plain character pointers these texts would
  // end at their first NUL.
  const NameCase cases[] = {
      {""s, ""s, std::string(20, '\0')},
      {"\0\0\0"s, ""s, "\0\0\0"s + std::string(17, '\0')},
      {"ab\0 "s, "ab\0 "s, "ab\0 "s + std::string(16, '\0')},
      {"Tank\0\0"s, "Tank"s, "Tank"s + std::string(16, '\0')},
      {"ABCDEFGHIJKLMNOPQRST"s, "ABCDEFGHIJKLMNOPQRST"s, "ABCDEFGHIJKLMNOPQRST"s},
      {"Rifles  "s, "Rifles  "s, "Rifles  "s + std::string(12, '\0')},
  };
  for (const NameCase& c : cases) {
    // Both functions change their argument in place, so each gets its own copy of the input.
    // Stripping stops at the last byte that is not NUL, so "ab\0 " stays whole because it ends in
    // a blank.
    std::string stripped = c.in;
    StripTrailingNuls(stripped);
    EXPECT_EQ(stripped, c.stripped);
    std::string padded = c.in;
    PadNameWithNuls(padded);
    EXPECT_EQ(padded, c.padded);
  }
}

}  // namespace
}  // namespace kest
