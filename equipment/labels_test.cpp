/*
 * Checks LabelText against a list of tables, codes and exact texts, leading blanks included, since
 * the padding is part of the result.
 */
#include "equipment/labels.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

struct LabelCase {
  const LabelTable* table;
  std::int32_t code;
  std::string_view expected;
};

// Covers listed codes, unlisted ones that fall back to "code N", and the Standard Location table,
// where its otherCodes text replaces that fallback. "code 200" has 8 characters in a table 9 wide,
// so a single blank goes in front.
const LabelCase kLabelCases[] = {
    {.table = &TypeLabels, .code = 0, .expected = "       Infantry"},
    {.table = &TypeLabels, .code = 9, .expected = "Tactical Bomber"},
    {.table = &TypeLabels, .code = 17, .expected = "  Sea Transport"},
    {.table = &TypeLabels, .code = 18, .expected = "        code 18"},
    {.table = &TargetTypeLabels, .code = 3, .expected = " sea target"},
    {.table = &TargetTypeLabels, .code = 4, .expected = "     code 4"},
    {.table = &AirStatLabels, .code = 0, .expected = "non air, firing air"},
    {.table = &AirStatLabels, .code = 20, .expected = " light level bomber"},
    {.table = &AirStatLabels, .code = 5, .expected = "             code 5"},
    {.table = &MovementTypeLabels, .code = 7, .expected = " All Terrain"},
    {.table = &MovementTypeLabels, .code = 255, .expected = "    code 255"},
    {.table = &AirCapabilityLabels, .code = 2, .expected = "transport"},
    {.table = &AirCapabilityLabels, .code = 200, .expected = " code 200"},
    {.table = &StandardLocationLabels, .code = 1, .expected = "   Air"},
    {.table = &StandardLocationLabels, .code = 0, .expected = "Ground"},
    {.table = &StandardLocationLabels, .code = 2, .expected = "Ground"},
    {.table = &StandardLocationLabels, .code = 255, .expected = "Ground"},
};

TEST(Labels, TextOfEveryCase) {
  for (const LabelCase& c : kLabelCases) {
    // The code goes into the failure message because the loop runs on after a mismatch.
    EXPECT_EQ(LabelText(*c.table, c.code), c.expected) << "code " << c.code;
  }
}

}  // namespace
}  // namespace kest
