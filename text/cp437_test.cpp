/*
 * Checks the code page table both ways, from code to glyph and back, then a few fixed glyphs.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(Cp437, EveryCodeHasADistinctGlyphThatMapsBack) {
  // Starts at 1 because code 0 shows as a blank, which maps back to 32.
  for (int code = 1; code < 256; ++code) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC').has_value());
}

}  // namespace
}  // namespace kest
