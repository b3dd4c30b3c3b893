// Where the 80 x 50 screen stands on a terminal of any size, and the note
// shown instead when the terminal is too small for it.
#pragma once

#include <string>
#include <vector>

namespace kest {

/// The screen's place on the terminal, 0-based.
struct TerminalLayout {
  bool tooSmall = false;  ///< the terminal cannot show the whole screen
  int top = 0;            ///< first terminal line of the screen
  int left = 0;           ///< first terminal column of the screen
  friend bool operator==(const TerminalLayout&, const TerminalLayout&) = default;
};

/// The screen centred on a terminal of `lines` by `columns`.
TerminalLayout LayoutFor(int lines, int columns);

/// One line of the size note, centred, 0-based.
struct NoteLine {
  int line;
  int column;
  std::string text;
  friend bool operator==(const NoteLine&, const NoteLine&) = default;
};

/// What a terminal too small for the screen shows, and nothing else.
std::vector<NoteLine> SizeNote(int lines, int columns);

}  // namespace kest
