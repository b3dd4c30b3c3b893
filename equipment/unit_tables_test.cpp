#include "equipment/unit_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace kest {
namespace {

TEST(RecordLayout, FieldsCoverEveryByteButNameAndTheThreeRawOnes) {
  std::set<int> used;
  for (const RecordField& field : kRecordFields) {
    for (int i = 0; i < field.size; ++i) EXPECT_TRUE(used.insert(field.offset + i).second) << field.name;
    EXPECT_NE(field.slot.narrow == nullptr, field.slot.wide == nullptr) << field.name;
    EXPECT_EQ(field.size == 2, field.slot.wide != nullptr) << field.name;
  }
  for (int raw : {kRawByte31Offset, kRawByte40Offset, kRawByte41Offset}) EXPECT_TRUE(used.insert(raw).second);
  for (int i = 0; i < kNameLength; ++i) EXPECT_TRUE(used.insert(i).second);
  EXPECT_EQ(used.size(), 50u);
  EXPECT_EQ(*used.rbegin(), 49);
}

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
  static_assert(std::size(cases) == std::size(kRecordFields));
  for (const OffsetCase& c : cases) {
    UnitTable table = CreateUnitTable(2);
    RawRecord record{};
    record[c.offset] = static_cast<char>(0xC8);  // 200
    SplitRecord(table, 1, record);
    UnitStats expected{};
    if (c.wide) {
      expected.*c.wide = 200;
    } else {
      expected.*c.narrow = 200;
    }
    EXPECT_EQ(table.UnitStatsTable[1], expected) << "offset " << c.offset;
    EXPECT_EQ(BuildRecord(table, 1), record) << "offset " << c.offset;
  }
}

TEST(RecordLayout, RawBytesAndNameKeepTheirPlaces) {
  using Raw = std::vector<std::int16_t> UnitTable::*;
  const struct {
    int offset;
    Raw table;
  } cases[] = {{30, &UnitTable::RawByte31}, {39, &UnitTable::RawByte40}, {40, &UnitTable::RawByte41}};
  for (const auto& c : cases) {
    UnitTable table = CreateUnitTable(2);
    RawRecord record{};
    record[c.offset] = static_cast<char>(0xC8);
    SplitRecord(table, 1, record);
    EXPECT_EQ(table.UnitStatsTable[1], UnitStats{}) << "offset " << c.offset;
    for (Raw raw : {&UnitTable::RawByte31, &UnitTable::RawByte40, &UnitTable::RawByte41}) {
      EXPECT_EQ((table.*raw)[1], raw == c.table ? 200 : 0) << "offset " << c.offset;
    }
    EXPECT_EQ(BuildRecord(table, 1), record) << "offset " << c.offset;
  }
  UnitTable table = CreateUnitTable(2);
  RawRecord record{};
  for (int i = 0; i < kNameLength; ++i) record[i] = static_cast<char>('A' + i);
  SplitRecord(table, 1, record);
  EXPECT_EQ(table.UnitNames[1], "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(table.UnitStatsTable[1], UnitStats{});
}

TEST(RecordLayout, SixteenBitNumbersAreLittleEndianAndUnsigned) {
  UnitTable table = CreateUnitTable(2);
  RawRecord record{};
  record[42] = 44;
  record[43] = 1;
  record[44] = 0;
  record[45] = 2;
  record[46] = static_cast<char>(0xFF);
  record[30] = static_cast<char>(0x81);
  SplitRecord(table, 1, record);
  EXPECT_EQ(table.UnitStatsTable[1].ImageNumber, 300);
  EXPECT_EQ(table.UnitStatsTable[1].AnimationNumber, 512);
  EXPECT_EQ(table.UnitStatsTable[1].ReleaseMonth, 255);
  EXPECT_EQ(table.RawByte31[1], 0x81);
  EXPECT_EQ(BuildRecord(table, 1), record);

  table.UnitStatsTable[1].ImageNumber = 65535;
  const RawRecord rebuilt = BuildRecord(table, 1);
  EXPECT_EQ(static_cast<unsigned char>(rebuilt[42]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(rebuilt[43]), 0xFF);
}

TEST(RecordLayout, EmptyNameIsWrittenAsTwentyNuls) {
  UnitTable table = CreateUnitTable(2);
  table.UnitNames[1] = "";
  const RawRecord record = BuildRecord(table, 1);
  EXPECT_EQ(std::string(record.data(), 20), std::string(20, '\0'));
}

struct NameCase {
  std::string in;
  std::string stripped;
  std::string padded;
};

TEST(NameOperations, StripAndPad) {
  using namespace std::string_literals;
  const NameCase cases[] = {
      {""s, ""s, std::string(20, '\0')},
      {"\0\0\0"s, ""s, "\0\0\0"s + std::string(17, '\0')},
      {"ab\0 "s, "ab\0 "s, "ab\0 "s + std::string(16, '\0')},
      {"Tank\0\0"s, "Tank"s, "Tank"s + std::string(16, '\0')},
      {"ABCDEFGHIJKLMNOPQRST"s, "ABCDEFGHIJKLMNOPQRST"s, "ABCDEFGHIJKLMNOPQRST"s},
      {"Rifles  "s, "Rifles  "s, "Rifles  "s + std::string(12, '\0')},
  };
  for (const NameCase& c : cases) {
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
