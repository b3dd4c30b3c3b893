#include "console/windows_cells.h"

#include "text/cp437.h"

namespace kest {

std::uint16_t ConsoleAttributes(int foreground, int background) {
  // The PC's colour numbers are the console's bit for bit: blue 1, green 2, red 4, bright 8.
  return static_cast<std::uint16_t>((foreground & 15) | ((background & 7) << 4));
}

ConsoleCell ConsoleCellOf(const Cell& cell) {
  // Every glyph of code page 437 lies in the Basic Multilingual Plane: one UTF-16 unit.
  return {.character = static_cast<char16_t>(Cp437ToUnicode(cell.code)),
          .attributes = ConsoleAttributes(cell.foreground, cell.background)};
}

std::vector<RowRun> TakeChangedRows(ConsoleMirror& mirror, const TextScreen& screen) {
  std::vector<RowRun> runs;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    bool changed = !mirror.valid;
    auto& shown = mirror.shown[static_cast<std::size_t>(row - 1)];
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const ConsoleCell cell = ConsoleCellOf(screen.At(row, column));
      ConsoleCell& old = shown[static_cast<std::size_t>(column - 1)];
      if (old != cell) {
        old = cell;
        changed = true;
      }
    }
    if (!changed) continue;
    if (!runs.empty() && runs.back().last == row - 1) {
      runs.back().last = row;
    } else {
      runs.push_back({.first = row, .last = row});
    }
  }
  mirror.valid = true;
  return runs;
}

}  // namespace kest
