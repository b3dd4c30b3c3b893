#include "console/text_screen.h"

#include <algorithm>
#include <utility>

#include "text/cp437.h"

namespace kest {

void TextScreen::SetCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows + 1);
  column_ = std::clamp(column, 1, kColumns);
}

// Fills `count` cells from the cursor on, one row's run at a time, with the
// codes of `codes` (or its first code, repeated); a row is marked changed only
// when a cell of it now differs. Differences are gathered without a comparison
// per cell, which keeps the many repaints of the screens cheap.
void TextScreen::Fill(const char* codes, std::size_t count, bool repeated) {
  ++writes_;
  std::size_t done = 0;
  while (done < count && row_ <= kRows) {
    const std::size_t run = std::min(count - done, static_cast<std::size_t>(kColumns - column_ + 1));
    Cell* cell = &cells_[row_ - 1][column_ - 1];
    unsigned differs = 0;
    for (std::size_t i = 0; i < run; ++i) {
      const auto code = static_cast<std::uint8_t>(codes[repeated ? 0 : done + i]);
      differs |= static_cast<unsigned>(cell[i].code ^ code) | static_cast<unsigned>(cell[i].foreground ^ foreground_) |
                 static_cast<unsigned>(cell[i].background ^ background_);
      cell[i] = Cell{code, foreground_, background_};
    }
    if (differs != 0) changedRows_.set(static_cast<std::size_t>(row_ - 1));
    done += run;
    column_ += static_cast<int>(run);
    if (column_ > kColumns) {  // at the end of a row printing goes on at the start of the next
      column_ = 1;
      ++row_;
    }
  }
}

void TextScreen::Print(std::string_view text) {
  Fill(text.data(), text.size(), false);
}

void TextScreen::PrintRepeated(char code, int count) {
  if (count > 0) Fill(&code, static_cast<std::size_t>(count), true);
}

void TextScreen::Clear() {
  ++writes_;
  for (auto& row : cells_) {
    for (Cell& cell : row) cell = Cell{' ', foreground_, background_};
  }
  changedRows_.set();
  row_ = 1;
  column_ = 1;
}

std::bitset<TextScreen::kRows> TextScreen::TakeRowsChangedSinceTaken() {
  return std::exchange(changedRows_, {});
}

const Cell& TextScreen::At(int row, int column) const {
  static const Cell kOutside{};
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return kOutside;
  return cells_[row - 1][column - 1];
}

std::string TextScreen::CodesAt(int row, int column, int length) const {
  std::string codes;
  for (int i = 0; i < length; ++i) codes += static_cast<char>(CodeAt(row, column + i));
  return codes;
}

std::string TextScreen::TextAt(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) AppendUtf8(text, Cp437ToUnicode(CodeAt(row, column + i)));
  return text;
}

std::string TextScreen::Dump() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += RowText(row);
    text += '\n';
  }
  return text;
}

}  // namespace kest
