#include "console/text_screen.h"

#include <algorithm>

#include "text/cp437.h"

namespace kest {

void TextScreen::SetCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows + 1);
  column_ = std::clamp(column, 1, kColumns);
}

void TextScreen::Print(std::string_view text) {
  ++writes_;
  for (char code : text) {
    if (row_ > kRows) return;  // below the last row nothing shows
    Cell& cell = cells_[row_ - 1][column_ - 1];
    cell.code = static_cast<std::uint8_t>(code);
    cell.foreground = foreground_;
    cell.background = background_;
    if (++column_ > kColumns) {
      column_ = 1;
      ++row_;
    }
  }
}

void TextScreen::PrintRepeated(char code, int count) {
  if (count > 0) Print(std::string(static_cast<std::size_t>(count), code));
}

void TextScreen::Clear() {
  ++writes_;
  for (auto& row : cells_) {
    for (Cell& cell : row) cell = Cell{' ', foreground_, background_};
  }
  row_ = 1;
  column_ = 1;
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
