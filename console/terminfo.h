// What the terminal's description (terminfo) says: the control sequences the
// writer uses, the sequences that take the terminal over and give it back,
// its colours and its line-drawing set. Only terminfo.cpp includes the
// terminal library, and only for these capabilities.
#pragma once

#include <array>
#include <string>

#include "console/terminal_output.h"

namespace kest {

/// Reads the description of the terminal TERM names, for standard output; false when there is none.
bool LoadTerminalDescription();
/// True when the terminal can place the cursor anywhere (it has "cup").
bool CanPlaceCursor();

/// The writer's sequences; `utf8`: the locale's characters are UTF-8.
TerminalCodes CodesOfTerminal(bool utf8);

/// How this terminal (TERM, and its description) sets its window title; none where it cannot.
TitleCodes TitleCodesOfTerminal();

/// What the terminal can show of colours.
struct TerminalColours {
  bool hasColours = false;
  int colours = 0;
  int pairs = 0;
};
/// The terminal's colours as its description gives them.
TerminalColours ColoursOfTerminal();

/// The bytes that take a terminal of `height` lines over: its line-drawing set ready, the alternate
/// screen, a whole-screen scrolling region, plain attributes, no insert mode,
/// wrapping at the margin, keypad and meta keys, no cursor.
std::string TakeOverSequence(int height);
/// The bytes that give it back: the cursor on the bottom line (cleared when
/// `coloured`), shown again, the user's screen back, keypad mode off.
std::string GiveBackSequence(int height, bool coloured);

/// The character the terminal's line-drawing set sends for each VT100 letter
/// (0 where the set has none of it, or the terminal no such set).
std::array<char, 128> LineDrawingSet();

}  // namespace kest
