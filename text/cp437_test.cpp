#include "text/cp437.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(Cp437, EveryCodeHasADistinctGlyphThatMapsBack) {
  for (int code = 1; code < 256; ++code) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
}

// The characters at the ends of the code page's runs, and those it lacks:
// the control characters whose codes show glyphs instead, and past Unicode.
TEST(Cp437, CharactersFindTheirCodeOrNone) {
  struct Case {
    char32_t character;
    std::optional<std::uint8_t> code;
  };
  const Case cases[] = {
      {U' ', 32},        {U'!', 33},         {U'~', 126},        {U'A', 65},
      {U'\u263A', 1},    {U'\u25BC', 31},    {U'\u2302', 127},   {U'\u00C7', 128},
      {U'\u00A0', 255},  {U'\u25A0', 254},   {U'\u03B1', 224},   {U'\u2593', 178},
      {0, std::nullopt}, {1, std::nullopt},  {31, std::nullopt}, {127, std::nullopt},
      {U'\u20AC', std::nullopt},             {U'\u00C0', std::nullopt},
      {0x10FFFF, std::nullopt},              {0x110000, std::nullopt},
      {0xFFFFFFFF, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeToCp437(c.character), c.code) << std::hex << static_cast<std::uint32_t>(c.character);
}

// Over all of Unicode exactly the 255 glyphs find a code, each its own.
TEST(Cp437, OnlyTheGlyphsOfTheCodesFindOne) {
  int found = 0;
  for (char32_t character = 0; character <= 0x10FFFF; ++character) {
    const auto code = UnicodeToCp437(character);
    if (!code) continue;
    ++found;
    ASSERT_TRUE(*code != 0 && Cp437ToUnicode(*code) == character) << std::hex << static_cast<std::uint32_t>(character);
  }
  EXPECT_EQ(found, 255);
}

}  // namespace
}  // namespace kest
