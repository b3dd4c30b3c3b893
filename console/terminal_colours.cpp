#include "console/terminal_colours.h"

namespace kest {
namespace {

// Console order is black, blue, green, cyan, red, magenta, brown, grey;
// curses has black, red, green, yellow, blue, magenta, cyan, white.
constexpr int kCursesOfConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ColourMode ColourModeFor(bool hasColours, int colours, int pairs) {
  if (!hasColours || colours < 8 || pairs < 64) return ColourMode::Monochrome;
  if (colours >= 16 && pairs >= kSixteenColourPairs) return ColourMode::Sixteen;
  return ColourMode::Eight;
}

int CursesColour(int consoleColour) {
  return kCursesOfConsole[consoleColour & 7] + (consoleColour & 8);
}

CellStyle StyleOfColours(int foreground, int background, ColourMode mode) {
  const int colour = foreground & 15;
  const int paper = background & 7;
  const bool blink = (foreground & 16) != 0;
  switch (mode) {
    case ColourMode::Monochrome:
      return {.bold = colour >= 8, .blink = blink};
    case ColourMode::Eight:
      // (7 - fg) * 8 + bg puts grey on black, the terminal's own pair 0, at 0.
      return {.pair = (7 - (colour & 7)) * 8 + paper,
              .cursesForeground = CursesColour(colour & 7),
              .cursesBackground = CursesColour(paper),
              .bold = colour >= 8,
              .blink = blink};
    case ColourMode::Sixteen:
      return {.pair = 1 + colour * 8 + paper,
              .cursesForeground = CursesColour(colour),
              .cursesBackground = CursesColour(paper),
              .blink = blink};
  }
  return {};
}

}  // namespace kest
