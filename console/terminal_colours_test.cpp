#include "console/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>

namespace kest {
namespace {

TEST(TerminalColours, ModeFollowsWhatTheTerminalReports) {
  EXPECT_EQ(ColourModeFor(false, 256, 65536), ColourMode::Monochrome);
  EXPECT_EQ(ColourModeFor(true, 8, 64), ColourMode::Eight);
  EXPECT_EQ(ColourModeFor(true, 16, 64), ColourMode::Eight);  // too few pairs for 16 x 8
  EXPECT_EQ(ColourModeFor(true, 16, kSixteenColourPairs), ColourMode::Sixteen);
  EXPECT_EQ(ColourModeFor(true, 256, 65536), ColourMode::Sixteen);
}

TEST(TerminalColours, StylesOfCells) {
  struct Case {
    int foreground;
    int background;
    ColourMode mode;
    CellStyle style;
  };
  // Curses colours: 0 black, 1 red, 3 yellow, 4 blue, 7 white; +8 bright.
  const Case cases[] = {
      {7, 0, ColourMode::Eight, {.pair = 0, .cursesForeground = 7, .cursesBackground = 0}},
      {0, 7, ColourMode::Eight, {.pair = 63, .cursesForeground = 0, .cursesBackground = 7}},
      {15, 4, ColourMode::Eight, {.pair = 4, .cursesForeground = 7, .cursesBackground = 1, .bold = true}},
      {14, 12, ColourMode::Eight, {.pair = 12, .cursesForeground = 3, .cursesBackground = 1, .bold = true}},
      {31, 1, ColourMode::Eight, {.pair = 1, .cursesForeground = 7, .cursesBackground = 4, .bold = true, .blink = true}},
      {7, 0, ColourMode::Sixteen, {.pair = 57, .cursesForeground = 7, .cursesBackground = 0}},
      {15, 4, ColourMode::Sixteen, {.pair = 125, .cursesForeground = 15, .cursesBackground = 1}},
      {14, 12, ColourMode::Sixteen, {.pair = 117, .cursesForeground = 11, .cursesBackground = 1}},
      {31, 0, ColourMode::Sixteen, {.pair = 121, .cursesForeground = 15, .cursesBackground = 0, .blink = true}},
      {9, 15, ColourMode::Sixteen, {.pair = 80, .cursesForeground = 12, .cursesBackground = 7}},
      {12, 4, ColourMode::Monochrome, {.bold = true}},
      {16, 4, ColourMode::Monochrome, {.blink = true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StyleOfColours(c.foreground, c.background, c.mode), c.style)
        << c.foreground << " on " << c.background << " in mode " << static_cast<int>(c.mode);
  }
}

// Two colour combinations sharing a pair would show one of them wrongly.
TEST(TerminalColours, EveryCombinationHasItsOwnPair) {
  struct Mode {
    ColourMode mode;
    int foregrounds;
    int pairs;
  };
  for (const Mode m : {Mode{ColourMode::Eight, 8, 64}, Mode{ColourMode::Sixteen, 16, kSixteenColourPairs}}) {
    std::set<int> pairs;
    for (int foreground = 0; foreground < m.foregrounds; ++foreground) {
      for (int background = 0; background < 8; ++background) {
        const int pair = StyleOfColours(foreground, background, m.mode).pair;
        EXPECT_TRUE(pairs.insert(pair).second) << foreground << " on " << background;
        EXPECT_LT(pair, m.pairs);
        EXPECT_EQ(pair == 0, m.mode == ColourMode::Eight && foreground == 7 && background == 0);
      }
    }
  }
}

}  // namespace
}  // namespace kest
