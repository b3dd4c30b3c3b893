// What the terminal shows for each code page 437 code: its Unicode character
// in a UTF-8 locale; elsewhere the terminal's line-drawing set for box pieces,
// shades and a few symbols, and ASCII look-alikes for the rest.
#pragma once

#include <cstdint>

namespace kest {

/// One character as the terminal is to draw it.
struct Glyph {
  char32_t character;    ///< the Unicode character, or the line-drawing letter
  bool lineDrawing;      ///< true: `character` is the VT100 line-drawing letter (as ACS_* use)
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

/// The glyph of `code`; NUL shows as a blank.
Glyph GlyphOf(std::uint8_t code, bool utf8Locale);

/// The ASCII look-alike of `code`, for terminals that can show neither.
char AsciiOf(std::uint8_t code);

}  // namespace kest
