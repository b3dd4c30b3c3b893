// What is sent to the terminal to make it show new cells: only the cells that
// differ from what it shows, a colour or attribute only where it changes, the
// shortest cursor move. Plain logic over the terminal's control sequences, so
// tests run it with no terminal.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kest {

/// Attributes of a terminal cell besides its colours, as bits.
namespace pen {
inline constexpr unsigned Bold = 1;
inline constexpr unsigned Blink = 2;
inline constexpr unsigned Reverse = 4;
inline constexpr unsigned Underline = 8;
inline constexpr unsigned Dim = 16;
inline constexpr unsigned AltCharset = 32;  ///< the line-drawing set of terminals without Unicode
}  // namespace pen

/// One cell as the terminal shows it.
struct TerminalCell {
  char32_t character = U' ';  ///< in the line-drawing set: the byte that selects the glyph
  short foreground = -1;      ///< the terminal's colour number; -1 its default
  short background = -1;
  unsigned attributes = 0;  ///< pen:: bits
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

/// The terminal's control sequences, as its description gives them. Lines and columns count from 0.
struct TerminalCodes {
  std::function<std::string(int line, int column)> moveTo;
  std::function<std::string(int column)> moveToColumn;  ///< empty when the terminal has none
  std::function<std::string(int count)> moveLeftBy;     ///< empty when the terminal has none
  std::string moveLeft;                                 ///< one column left; empty when the terminal has none
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  /// Blanks `count` cells in the current colours without moving; empty when the terminal cannot.
  std::function<std::string(int count)> eraseCharacters;
  /// Appends a character in the locale's encoding.
  std::function<void(char32_t character, std::string& out)> appendCharacter;
  std::string clearScreen;
  std::string attributesOff;
  std::string defaultColours;
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string underline;
  std::string dim;
  std::string altCharsetOn;
  std::string altCharsetOff;
  bool lastCellScrolls = false;  ///< writing the bottom right cell scrolls the screen
};

/// The ECMA-48 sequences of xterm and its kin, with UTF-8 text.
TerminalCodes Ecma48Codes();

/// What the terminal shows, as far as the program knows.
struct TerminalPicture {
  int lines = 0;
  int columns = 0;
  std::vector<TerminalCell> cells;  ///< line by line
  TerminalCell pen;                 ///< the colours and attributes in force (its character unused)
  int line = -1;                    ///< the cursor; -1 where it is not known
  int column = -1;
};

/// Appends what clears a terminal of `lines` by `columns` to `out`; the picture is then blank.
void ClearTerminal(const TerminalCodes& codes, TerminalPicture& picture, int lines, int columns, std::string& out);

/// Appends to `out` what makes line `line` show `wanted` (one cell per column,
/// fewer leave the rest alone), and notes it in the picture.
void WriteLine(const TerminalCodes& codes, TerminalPicture& picture, int line, std::span<const TerminalCell> wanted,
               std::string& out);

/// Appends what turns every attribute and colour off and moves the cursor home, for handing the terminal back.
void ResetPen(const TerminalCodes& codes, TerminalPicture& picture, std::string& out);

}  // namespace kest
