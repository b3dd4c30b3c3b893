// The in-memory PC text console: 80 columns by 50 rows of code page 437
// characters with their colours. Everything the program shows is drawn here;
// the terminal backend mirrors it, and tests read it back.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace kest {

/// One character cell: a code page 437 code and its colours.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t foreground = 7;  ///< 0 to 15, plus 16 when blinking
  std::uint8_t background = 0;  ///< 0 to 7
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The console's cells, cursor and current colours. Rows and columns count from 1.
class TextScreen {
 public:
  static constexpr int kRows = 50;
  static constexpr int kColumns = 80;

  /// Moves the cursor; printing starts there.
  void SetCursor(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }

  /// Sets the colour every later print uses (0 to 15, plus 16 for blinking).
  void SetForeground(int colour) { foreground_ = static_cast<std::uint8_t>(colour & 31); }
  /// Sets the background every later print uses; only the low three bits count.
  void SetBackground(int colour) { background_ = static_cast<std::uint8_t>(colour & 7); }
  void SetColours(int foreground, int background) {
    SetForeground(foreground);
    SetBackground(background);
  }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  /// Prints code page 437 bytes at the cursor in the current colours, moving
  /// the cursor on; at the end of a row printing goes on at the start of the next.
  void Print(std::string_view text);
  /// Prints one character `count` times.
  void PrintRepeated(char code, int count);
  /// Fills every cell with a blank in the current colours; the cursor goes home.
  void Clear();

  const Cell& At(int row, int column) const;
  /// The code page 437 code shown at (row, column); the shadows read it back.
  std::uint8_t CodeAt(int row, int column) const { return At(row, column).code; }
  int ForegroundAt(int row, int column) const { return At(row, column).foreground; }
  int BackgroundAt(int row, int column) const { return At(row, column).background; }
  /// `length` raw codes from (row, column) on.
  std::string CodesAt(int row, int column, int length) const;
  /// `length` cells from (row, column) on as UTF-8 text (NUL as a blank), as the screen shows them.
  std::string TextAt(int row, int column, int length) const;
  /// A row as UTF-8 text (NUL as a blank), for tests and failure messages.
  std::string RowText(int row) const { return TextAt(row, 1, kColumns); }
  /// The whole screen as UTF-8 text, one line per row.
  std::string Dump() const;

  /// Counts every print; a screen that shows nothing new keeps the same count.
  std::uint64_t WriteCount() const { return writes_; }
  /// The rows with a cell changed since the last call (bit 0 is row 1), and
  /// forgets them: what a terminal that shows the rest already needs to be sent.
  std::bitset<kRows> TakeRowsChangedSinceTaken();

 private:
  void Fill(const char* codes, std::size_t count, bool repeated);

  Cell cells_[kRows][kColumns];
  int row_ = 1;
  int column_ = 1;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  std::uint64_t writes_ = 0;
  std::bitset<kRows> changedRows_;
};

}  // namespace kest
