#include "console/windows_cells.h"

#include <gtest/gtest.h>

#include "console/colours.h"

namespace kest {
namespace {

TEST(WindowsCells, ColoursBecomeTheConsolesAttributeBits) {
  struct Case {
    int foreground;
    int background;
    std::uint16_t attributes;
  };
  const Case cases[] = {
      {Black, LightGrey, 0x70},            // the title's shade pattern
      {Yellow, Black, 0x0E},               // a frame
      {White, Red, 0x4F},                  // the list
      {Blue, Blue, 0x11},                  // the clipboard popup
      {White + kBlink, LightRed, 0x4F},    // blink shows steady; a bright background as its dark one
      {LightRed, Black, 0x0C},             // red is the console's 4 as on the PC, not curses' 1
      {DarkGrey, Cyan, 0x38},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConsoleAttributes(c.foreground, c.background), c.attributes) << c.foreground << " on " << c.background;
  }
}

TEST(WindowsCells, GlyphsAreCodePage437InUnicode) {
  struct Case {
    std::uint8_t code;
    char16_t character;
  };
  const Case cases[] = {
      {0, u' '}, {'A', u'A'}, {176, u'\u2591'}, {201, u'\u2554'}, {205, u'\u2550'}, {188, u'\u255d'},
      {219, u'\u2588'}, {130, u'\u00e9'}, {1, u'\u263a'}, {127, u'\u2302'}, {255, u'\u00a0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConsoleCellOf({.code = c.code}).character, c.character) << int(c.code);
  }
}

}  // namespace
}  // namespace kest
