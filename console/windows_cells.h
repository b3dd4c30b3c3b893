// How the cell model looks in the Windows console: each cell as a UTF-16
// character and an attribute word.
#pragma once

#include <cstdint>

#include "console/text_screen.h"

namespace kest {

/// One console cell, as CHAR_INFO holds it.
struct ConsoleCell {
  char16_t character = u' ';
  std::uint16_t attributes = 0x07;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

/// The attribute word of the console's 16 colours: the foreground in the low
/// four bits, the background in the next three. The console cannot blink, so
/// blink is left out: a blinking colour shows steady.
std::uint16_t ConsoleAttributes(int foreground, int background);

/// The console cell that shows `cell`: its code page 437 glyph in Unicode, NUL as a blank.
ConsoleCell ConsoleCellOf(const Cell& cell);

}  // namespace kest
