// How the console's 16 colours and blink become curses colour pairs and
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

/// Pairs the 16-colour mode uses: one per foreground and background, pair 0 left alone.
inline constexpr int kSixteenColourPairs = 1 + 16 * 8;

/// The mode for a terminal reporting `colours` colours and `pairs` colour pairs;
/// `noColour` (NO_COLOR set and not empty) asks for monochrome anyway.
ColourMode ColourModeFor(bool hasColours, int colours, int pairs, bool noColour = false);

/// The curses colour number of console colour 0 to 15 (curses orders red before blue).
int CursesColour(int consoleColour);

/// How one cell's colours are shown: a colour pair (with the curses colours it
/// is set up with) and the attributes.
struct CellStyle {
  int pair = 0;
  int cursesForeground = 7;
  int cursesBackground = 0;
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
