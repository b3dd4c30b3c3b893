// How the cell model looks in the Windows console: each cell as a UTF-16
// character and an attribute word, and a mirror of what the console shows so
// that only rows that changed are written.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

/// Rows `first` to `last` (counted from 1) that are to be written in one go.
struct RowRun {
  int first;
  int last;
  friend bool operator==(const RowRun&, const RowRun&) = default;
};

/// What the console shows of the model.
struct ConsoleMirror {
  std::array<std::array<ConsoleCell, TextScreen::kColumns>, TextScreen::kRows> shown{};
  bool valid = false;  ///< false: the console shows none of it yet
};

/// Brings `mirror` up to `screen` and gives the runs of neighbouring rows
/// that changed in it (all rows when the mirror was not valid).
std::vector<RowRun> TakeChangedRows(ConsoleMirror& mirror, const TextScreen& screen);

}  // namespace kest
