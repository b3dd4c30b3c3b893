/*
 * Checks the CSV form in both directions. Names go out through NameToCsv and back through
 * NameFromCsv, refused cells are matched against their exact messages, and a small table built
 * from raw bytes is compared with its whole exported text.
 */
#include "eqptool/unit_csv.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kest {
namespace {

// Pads with NULs to the full field length, which NameFromCsv also returns, so the two can be
// compared directly.
std::string Field(std::string_view bytes) {
  std::string field(bytes);
  field.resize(kNameLength, '\0');
  return field;
}

TEST(NameToCsv, EveryCodeOtherThanNulComesBackAsItself) {
  // Code 0 is left out because in this field it would be nothing but padding.
  for (int code = 1; code < 256; ++code) {
    const std::string field = Field(std::string(1, static_cast<char>(code)));
    const NameFromCsvResult back = NameFromCsv(NameToCsv(field));
    EXPECT_EQ(back.problem, "") << code;
    EXPECT_EQ(back.nameField, field) << code;
  }
}

TEST(NameToCsv, DropsTrailingNulsAndMarksInnerOnes) {
  const struct {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"L\x82gion", "L\u00e9gion"},
      {{"A\0B", 3}, "A\u2400B"},
      {{"\0\0x", 3}, "\u2400\u2400x"},
      {"trail  ", "trail  "},
      {"", ""},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"\x01\x7F\xFF", "\u263A\u2302\u00A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameToCsv(Field(c.bytes)), c.text) << c.text;
    const NameFromCsvResult back = NameFromCsv(c.text);
    EXPECT_EQ(back.nameField, Field(c.bytes)) << c.text;
  }
}

TEST(NameFromCsv, SaysWhyANameCannotBeStored) {
  const struct {
    std::string_view cell;
    std::string_view problem;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTU", "21 characters, at most 20 fit"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       ""},
      {"Tank \u20ac", "\"\u20ac\" (U+20AC) is not in code page 437"},
      {"tab\there", "\"\t\" (U+0009) is not in code page 437"},
      {"\xC3", "not valid UTF-8"},
      {"\xC0\xA0", "not valid UTF-8"},          // overlong blank
      {"\xED\xA0\x80", "not valid UTF-8"},      // a surrogate
      {"\xF4\x90\x80\x80", "not valid UTF-8"},  // beyond U+10FFFF
  };
  // The row of "é" has more than 20 bytes but must pass: an empty problem means that the name
  // fits.
  for (const auto& c : cases) EXPECT_EQ(NameFromCsv(c.cell).problem, c.problem) << c.cell;
}

TEST(ExportCsv, HeaderThenOneRowPerUnitAsStored) {
  UnitTable table = CreateUnitTable(3);
  RawRecord record{};
  // Copies the 11 characters without the terminator. The comma and the quotes force the cell to be
  // quoted, with its inner quotes doubled.
  std::memcpy(record.data(), "Tank, \"big\"", 11);
  record[20] = 4;            // Type
  record[41] = 25;           // Cost, in steps of 12
  // The low byte comes first: 44 + 1 * 256 = 300.
  record[42] = 44;           // ImageNumber 300
  record[43] = 1;
  // Offsets count from 0 and the column names from 1, so record[30] comes out as RawByte31.
  record[30] = 7;            // byte 31
  record[40] = static_cast<char>(0xFF);  // byte 41
  UnitAt(table, 1) = SplitRecord(record);
  UnitAt(table, 2) = SplitRecord(RawRecord{});
  // Stored numbers are expected, so Cost stays 25 and is not multiplied to 300.
  EXPECT_EQ(ExportCsv(table),
            "index,name,Type,SoftAttack,HardAttack,AirAttack,NavalAttack,GroundDefense,AirDefense,CloseDefense,"
            "TargetType,AirStat,Initiative,Range,Spotting,StandardLocation,MovementType,Movement,MaximumFuel,"
            "MaximumAmmo,Cost,ImageNumber,AnimationNumber,ReleaseMonth,ReleaseYear,LastYear,AirCapability,"
            "RawByte31,RawByte40,RawByte41\r\n"
            "1,\"Tank, \"\"big\"\"\",4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,25,300,0,0,0,0,0,7,0,255\r\n"
            "2,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

}  // namespace
}  // namespace kest
