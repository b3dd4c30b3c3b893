// The sixteen colours of the PC text console, by name.
#pragma once

namespace kest {

/// A console colour. Any of the sixteen can be a foreground; a background
/// keeps only the low three bits, so LightRed (12) shows as Red (4) behind text.
enum Colour : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

/// Added to a foreground, makes it blink.
inline constexpr int kBlink = 16;

}  // namespace kest
