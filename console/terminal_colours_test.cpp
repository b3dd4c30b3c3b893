/*
 * Checks the choice of colour mode and the style given to a cell in each mode, without needing a
 * real terminal. A table fixes exact styles for chosen cells. Two further tests check properties
 * instead: colour pairs that screens tell apart must differ in monochrome, and in the colour modes
 * each of the 128 foreground and background combinations must look different from the rest.
 */
#include "console/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace kest {
namespace {

TEST(TerminalColours, ModeFollowsWhatTheTerminalReports) {
  // Colours and pairs are plentiful here, so only the first argument can bring about monochrome.
  EXPECT_EQ(ColourModeFor(false, 256, 65536), ColourMode::Monochrome);
  EXPECT_EQ(ColourModeFor(true, 8, 64), ColourMode::Eight);
  EXPECT_EQ(ColourModeFor(true, 16, 64), ColourMode::Eight);  // too few pairs for 16 x 8
  // The exact lower bound: 1 + 16 * 8 = 129 pairs are just enough.
  EXPECT_EQ(ColourModeFor(true, 16, kSixteenColourPairs), ColourMode::Sixteen);
  EXPECT_EQ(ColourModeFor(true, 256, 65536), ColourMode::Sixteen);
  EXPECT_EQ(ColourModeFor(true, 256, 65536, true), ColourMode::Monochrome);  // NO_COLOR
}

TEST(TerminalColours, StylesOfCells) {
  struct Case {
    int foreground;
    int background;
    ColourMode mode;
    // Fields a row leaves out keep their defaults (-1 or false), so a row also demands that no
    // other attribute is set. For example, 14 on 12 with 8 colours: 14 becomes 3 plus bold, and 12
    // keeps its low bits, 4, which is terminal colour 1.
    CellStyle style;
  };
  // Terminal colours: 0 black, 1 red, 3 yellow, 4 blue, 7 white; +8 bright.
  const Case cases[] = {
      {7, 0, ColourMode::Eight, {.foreground = 7, .background = 0}},
      {0, 7, ColourMode::Eight, {.foreground = 0, .background = 7}},
      {15, 4, ColourMode::Eight, {.foreground = 7, .background = 1, .bold = true}},
      {14, 12, ColourMode::Eight, {.foreground = 3, .background = 1, .bold = true}},
      {31, 1, ColourMode::Eight, {.foreground = 7, .background = 4, .bold = true, .blink = true}},
      {7, 0, ColourMode::Sixteen, {.foreground = 7, .background = 0}},
      {15, 4, ColourMode::Sixteen, {.foreground = 15, .background = 1}},
      {14, 12, ColourMode::Sixteen, {.foreground = 11, .background = 1}},
      {31, 0, ColourMode::Sixteen, {.foreground = 15, .background = 0, .blink = true}},
      {9, 15, ColourMode::Sixteen, {.foreground = 12, .background = 7}},
      {12, 4, ColourMode::Monochrome, {.bold = true, .underline = true}},
      {14, 4, ColourMode::Monochrome, {.bold = true, .reverse = true}},
      {8, 0, ColourMode::Monochrome, {.dim = true}},
      {16, 4, ColourMode::Monochrome, {.blink = true}},
      {31, 1, ColourMode::Monochrome, {.blink = true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StyleOfColours(c.foreground, c.background, c.mode), c.style)
        << c.foreground << " on " << c.background << " in mode " << static_cast<int>(c.mode);
  }
}

// Without colours, every difference the screens make by colour alone must
// still show: the pairs of colours each screen tells apart.
TEST(TerminalColours, MonochromeKeepsEveryDistinctionVisible) {
  struct Distinction {
    const char* what;
    int foreground;
    int background;
    int otherForeground;
    int otherBackground;
  };
  // Some rows repeat the same colours under another name, so that a failure names each part of a
  // screen it would affect.
  const Distinction distinctions[] = {
      {"the highlighted unit among the others", 14, 4, 15, 4},
      {"the chosen answer of a prompt", 14, 4, 15, 4},
      {"the selected field's label among the labels", 12, 1, 15, 1},
      {"the value being stepped beside its plain label", 12, 1, 15, 1},
      {"the selected label and the edited name", 12, 1, 14, 1},
      {"the name being edited beside the labels", 14, 1, 15, 1},
      {"the blinking block after the edited name", 31, 1, 14, 1},
      {"a shadow on the list", 8, 0, 15, 4},
      {"a shadow on the title's shade", 8, 0, 0, 7},
      {"the title's text on its window", 14, 4, 15, 4},
  };
  for (const Distinction& d : distinctions) {
    // Only a difference is required, so the attributes may be chosen anew as long as these pairs
    // stay apart.
    EXPECT_NE(StyleOfColours(d.foreground, d.background, ColourMode::Monochrome),
              StyleOfColours(d.otherForeground, d.otherBackground, ColourMode::Monochrome))
        << d.what;
  }
  // Without colours the terminal keeps its own.
  for (int foreground = 0; foreground < 32; ++foreground) {
    const CellStyle style = StyleOfColours(foreground, 3, ColourMode::Monochrome);
    EXPECT_EQ(style.foreground, -1) << foreground;
    EXPECT_EQ(style.background, -1) << foreground;
  }
}

// Two colour combinations that look alike would show one of them wrongly.
TEST(TerminalColours, EveryCombinationLooksItsOwn) {
  struct Mode {
    ColourMode mode;
    int foregrounds;
  };
  // Monochrome cannot pass this test: its five flags give at most 32 looks for 128 combinations.
  // Foregrounds stop at 15 because those from 16 up add blink, which the key below leaves out.
  for (const Mode m : {Mode{ColourMode::Eight, 16}, Mode{ColourMode::Sixteen, 16}}) {
    // Bold belongs in the key: with 8 colours, foregrounds 7 and 15 both become 7 and differ by
    // bold alone.
    std::set<std::tuple<int, int, bool>> looks;
    for (int foreground = 0; foreground < m.foregrounds; ++foreground) {
      for (int background = 0; background < 8; ++background) {
        const CellStyle style = StyleOfColours(foreground, background, m.mode);
        // The insertion reports false when an earlier combination already had this look.
        EXPECT_TRUE(looks.insert({style.foreground, style.background, style.bold}).second)
            << foreground << " on " << background;
        EXPECT_LT(style.foreground, m.mode == ColourMode::Eight ? 8 : 16);
        EXPECT_LT(style.background, 8);
      }
    }
  }
}

}  // namespace
}  // namespace kest
