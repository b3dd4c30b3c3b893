// How the console's 16 colours and blink become a terminal's colours and
// attributes, for terminals with 16 or more colours, for those with 8, and
// for those without colours (or when the user asks for none).
#pragma once

namespace kest {

/// What the terminal can show.
enum class ColourMode {
  Monochrome,  ///< fewer than 8 colours, or none wanted: attributes only
  Eight,       ///< 8 colours, 64 pairs: bright foregrounds through bold
  Sixteen,     ///< 16 or more colours and at least kSixteenColourPairs pairs
};

/// Colour pairs a terminal must have for the 16-colour mode: one per foreground and background, pair 0 left alone.
inline constexpr int kSixteenColourPairs = 1 + 16 * 8;

/// The mode for a terminal reporting `colours` colours and `pairs` colour pairs;
/// `noColour` (NO_COLOR set and not empty) asks for monochrome anyway.
ColourMode ColourModeFor(bool hasColours, int colours, int pairs, bool noColour = false);

/// The terminal's colour number (as setaf and setab take it) of console colour
/// 0 to 15: terminals order red before blue.
int TerminalColourOf(int consoleColour);

/// How one cell's colours are shown: the terminal's colours and the attributes.
struct CellStyle {
  int foreground = -1;  ///< the terminal's colour number; -1 its default (without colours)
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool dim = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

/// The style of a cell with `foreground` 0 to 31 (16 up blink) and `background`
/// (only its low three bits count).
CellStyle StyleOfColours(int foreground, int background, ColourMode mode);

}  // namespace kest
