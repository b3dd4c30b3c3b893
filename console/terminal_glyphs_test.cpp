#include "console/terminal_glyphs.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(TerminalGlyphs, Utf8LocaleShowsTheCodePageCharacters) {
  EXPECT_EQ(GlyphOf(201, true), (Glyph{U'╔', false}));
  EXPECT_EQ(GlyphOf(176, true), (Glyph{U'░', false}));
  EXPECT_EQ(GlyphOf(130, true), (Glyph{U'é', false}));
  EXPECT_EQ(GlyphOf(0, true), (Glyph{U' ', false}));
}

TEST(TerminalGlyphs, OtherLocalesUseLineDrawingAndAscii) {
  struct Case {
    std::uint8_t code;
    Glyph glyph;
  };
  const Case cases[] = {
      {201, {'l', true}},   // double top-left corner
      {205, {'q', true}},   // double horizontal
      {186, {'x', true}},   // double vertical
      {188, {'j', true}},   // double bottom-right corner
      {179, {'x', true}},   // single vertical
      {176, {'a', true}},   // light shade
      {178, {'a', true}},   // dark shade
      {130, {'e', false}},  // e acute
      {154, {'U', false}},  // U diaeresis
      {0, {' ', false}},
      {'A', {'A', false}},
      {255, {' ', false}},  // no-break space
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOf(c.code, false), c.glyph) << int{c.code};
}

TEST(TerminalGlyphs, EveryAsciiLookAlikeIsPrintable) {
  for (int code = 0; code < 256; ++code) {
    const char ascii = AsciiOf(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(ascii >= 32 && ascii < 127) << code;
  }
}

}  // namespace
}  // namespace kest
