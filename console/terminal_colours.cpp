#include "console/terminal_colours.h"

#include <iterator>

namespace kest {
namespace {

// Console order is black, blue, green, cyan, red, magenta, brown, grey;
// terminals have black, red, green, yellow, blue, magenta, cyan, white.
constexpr int kTerminalOfConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Without colours each foreground gets attributes of its own, so that what the
// screens tell apart by colour stays apart: the highlighted unit, the chosen
// answer and the edited name (yellow) in reverse; the selected label and the
// stepped value (light red) bold and underlined; shadows (dark grey) dim.
// Backgrounds are lost; windows and popups keep their frames and shadows.
struct MonochromeStyle {
  int colour;
  bool bold;
  bool underline;
  bool reverse;
  bool dim;
};
// clang-format off
constexpr MonochromeStyle kMonochromeStyles[] = {
    {.colour = 0,  .bold = false, .underline = false, .reverse = false, .dim = false},  // black: edges, the title's shade
    {.colour = 1,  .bold = false, .underline = false, .reverse = false, .dim = false},
    {.colour = 2,  .bold = false, .underline = false, .reverse = false, .dim = false},
    {.colour = 3,  .bold = false, .underline = false, .reverse = false, .dim = false},
    {.colour = 4,  .bold = false, .underline = false, .reverse = false, .dim = false},
    {.colour = 5,  .bold = false, .underline = false, .reverse = false, .dim = false},
    {.colour = 6,  .bold = false, .underline = false, .reverse = false, .dim = false},
    {.colour = 7,  .bold = false, .underline = false, .reverse = false, .dim = false},  // light grey
    {.colour = 8,  .bold = false, .underline = false, .reverse = false, .dim = true},   // dark grey: shadows
    {.colour = 9,  .bold = true,  .underline = false, .reverse = false, .dim = false},
    {.colour = 10, .bold = true,  .underline = false, .reverse = false, .dim = false},
    {.colour = 11, .bold = true,  .underline = false, .reverse = false, .dim = false},
    {.colour = 12, .bold = true,  .underline = true,  .reverse = false, .dim = false},  // light red: selected
    {.colour = 13, .bold = true,  .underline = false, .reverse = false, .dim = false},
    {.colour = 14, .bold = true,  .underline = false, .reverse = true,  .dim = false},  // yellow: highlighted
    {.colour = 15, .bold = false, .underline = false, .reverse = false, .dim = false},  // white: text, frames
};
// clang-format on
constexpr bool InColourOrder() {
  for (int i = 0; i < 16; ++i) {
    if (kMonochromeStyles[i].colour != i) return false;
  }
  return std::size(kMonochromeStyles) == 16;
}
static_assert(InColourOrder(), "one row per colour, in order: the colour is the index");

CellStyle MonochromeStyleOf(int colour, bool blink) {
  const MonochromeStyle& style = kMonochromeStyles[colour];
  return {.bold = style.bold, .blink = blink, .reverse = style.reverse, .underline = style.underline,
          .dim = style.dim};
}

}  // namespace

ColourMode ColourModeFor(bool hasColours, int colours, int pairs, bool noColour) {
  if (noColour || !hasColours || colours < 8 || pairs < 64) return ColourMode::Monochrome;
  if (colours >= 16 && pairs >= kSixteenColourPairs) return ColourMode::Sixteen;
  return ColourMode::Eight;
}

int TerminalColourOf(int consoleColour) {
  return kTerminalOfConsole[consoleColour & 7] + (consoleColour & 8);
}

CellStyle StyleOfColours(int foreground, int background, ColourMode mode) {
  const int colour = foreground & 15;
  const int paper = background & 7;
  const bool blink = (foreground & 16) != 0;
  switch (mode) {
    case ColourMode::Monochrome:
      return MonochromeStyleOf(colour, blink);
    case ColourMode::Eight:
      return {.foreground = TerminalColourOf(colour & 7),
              .background = TerminalColourOf(paper),
              .bold = colour >= 8,
              .blink = blink};
    case ColourMode::Sixteen:
      return {.foreground = TerminalColourOf(colour), .background = TerminalColourOf(paper), .blink = blink};
  }
  return {};
}

}  // namespace kest
