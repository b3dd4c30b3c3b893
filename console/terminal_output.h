// What is sent to the terminal to make it show new cells: only the cells that
// differ from what it shows, a colour or attribute only where it changes, the
// shortest cursor move. Plain logic over the terminal's control sequences, so
// tests run it with no terminal.
#pragma once

#include <span>
#include <string>
#include <string_view>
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

/// A control sequence that takes numbers.
struct NumberedCode {
  std::string terminfo;  ///< as the terminal's description gives it; empty where the terminal has none
  bool ecma48 = false;   ///< exactly the ECMA-48 form, which is formatted here without the terminal library
  /// True where the terminal has the sequence.
  explicit operator bool() const { return !terminfo.empty(); }
};

/// The ECMA-48 forms of the sequences with numbers, as terminal descriptions spell them.
namespace ecma48 {
inline constexpr std::string_view kMoveTo = "\033[%i%p1%d;%p2%dH";
inline constexpr std::string_view kMoveToColumn = "\033[%i%p1%dG";
inline constexpr std::string_view kMoveLeftBy = "\033[%p1%dD";
inline constexpr std::string_view kForeground = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
inline constexpr std::string_view kBackground = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
inline constexpr std::string_view kEraseCharacters = "\033[%p1%dX";
}  // namespace ecma48

/// Formats a terminal description's sequence with up to two numbers; the text
/// lives until the next call (tiparm does that).
using TerminfoFormat = const char* (*)(const char* capability, int first, int second);

/// The terminal's control sequences, as its description gives them. Lines and columns count from 0.
struct TerminalCodes {
  NumberedCode moveTo;        ///< line, column
  NumberedCode moveToColumn;  ///< column
  NumberedCode moveLeftBy;    ///< count
  std::string moveLeft;       ///< one column left; empty when the terminal has none
  NumberedCode foreground;    ///< colour
  NumberedCode background;    ///< colour
  /// Blanks `count` cells in the current colours without moving; none where the terminal cannot.
  NumberedCode eraseCharacters;
  TerminfoFormat format = nullptr;  ///< formats the sequences not in the ECMA-48 form
  bool utf8 = true;                 ///< characters go out in UTF-8; otherwise in the locale's encoding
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

/// Appends to `out` what makes line `line` show `wanted` from column `column`
/// on (one cell per column; the rest of the line is left alone), and notes it
/// in the picture. A blank whose change would not show (its foreground, or
/// bold, under the same background) is not sent.
void WriteLine(const TerminalCodes& codes, TerminalPicture& picture, int line, int column,
               std::span<const TerminalCell> wanted, std::string& out);

/// Appends character `character` in the terminal's encoding ("?" where the locale has none).
void AppendCharacter(const TerminalCodes& codes, char32_t character, std::string& out);

/// The marks around a frame that a terminal with the synchronized update (mode 2026) shows
/// only once the frame is whole, so it never shows half of one.
inline constexpr std::string_view kSynchronizedUpdateBegin = "\033[?2026h";
inline constexpr std::string_view kSynchronizedUpdateEnd = "\033[?2026l";

/// Starts a frame in the empty `out`; `synchronized`: the terminal has the synchronized update.
void BeginFrame(bool synchronized, std::string& out);
/// Ends the frame `out` holds and returns the bytes to send: none when nothing was drawn.
std::string_view EndFrame(bool synchronized, std::string& out);

/// Appends what turns every attribute and colour off and moves the cursor home, for handing the terminal back.
void ResetPen(const TerminalCodes& codes, TerminalPicture& picture, std::string& out);

/// How the terminal sets its window title: the sequence before the title and the one after it.
struct TitleCodes {
  std::string start;  ///< empty where the terminal takes no title
  std::string end;
  /// True where the terminal takes a title.
  explicit operator bool() const { return !start.empty(); }
};

/// XTWINOPS: the terminal keeps its title, to be given back by kPopTitle.
inline constexpr std::string_view kPushTitle = "\033[22;0t";
/// XTWINOPS: the title kept by kPushTitle is put back.
inline constexpr std::string_view kPopTitle = "\033[23;0t";

/// The title codes of a terminal named `term` whose description gives `tsl` and `fsl` (empty where
/// it has none): those, else xterm's where `term` names the xterm family, else none.
TitleCodes TitleCodesOf(std::string_view term, std::string tsl, std::string fsl);

/// The bytes that set `title`, its characters beyond printable ASCII sent as "?" so that a
/// name cannot end the sequence; empty where the terminal takes no title.
std::string TitleSequence(const TitleCodes& codes, std::string_view title);

}  // namespace kest
