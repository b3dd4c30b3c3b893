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

}  // namespace kest
