/*
 * Checks FormatPicture on exact strings, blanks included, first case by case and then with two
 * pictures joined into a date.
 */
#include "equipment/pictures.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

struct PictureCase {
  std::string_view picture;
  std::int32_t value;
  std::string_view expected;
};

// A trailing comma adds a position even when no separator is printed: "###," is 4 wide, so 255
// gets one blank. With "####," the 5 positions just hold "3,060", while "12,345" needs 6 and is
// printed whole behind "%".
const PictureCase kPictureCases[] = {
    {.picture = "###", .value = 0, .expected = "  0"},
    {.picture = "###", .value = 255, .expected = "255"},
    {.picture = "### ", .value = 7, .expected = "  7 "},
    {.picture = "##", .value = 46, .expected = "46"},
    {.picture = "##.", .value = 5, .expected = " 5."},
    {.picture = "##.", .value = 12, .expected = "12."},
    {.picture = "###,", .value = 255, .expected = " 255"},
    {.picture = "####,", .value = 0, .expected = "    0"},
    {.picture = "####,", .value = 255, .expected = "  255"},
    {.picture = "####,", .value = 3060, .expected = "3,060"},
    {.picture = "####,", .value = 9999, .expected = "9,999"},
    {.picture = "#####,", .value = 40000, .expected = "40,000"},
    {.picture = "#####,", .value = 65535, .expected = "65,535"},
    {.picture = "#####,", .value = 300, .expected = "   300"},
    {.picture = "##", .value = 100, .expected = "%100"},
    {.picture = "##.", .value = 100, .expected = "%100."},
    {.picture = "####,", .value = 12345, .expected = "%12,345"},
    {.picture = "###,", .value = 1000, .expected = "%1,000"},
};

TEST(Pictures, FormatEveryCase) {
  for (const PictureCase& c : kPictureCases) {
    EXPECT_EQ(FormatPicture(c.picture, c.value), c.expected) << '"' << c.picture << "\" " << c.value;
  }
}

// The month's picture carries the dot, so a one-digit month keeps the date at five characters.
TEST(Pictures, ReleaseDateIsMonthThenYear) {
  EXPECT_EQ(FormatPicture("##.", 12) + FormatPicture("##", 46), "12.46");
  EXPECT_EQ(FormatPicture("##.", 1) + FormatPicture("##", 40), " 1.40");
}

}  // namespace
}  // namespace kest
