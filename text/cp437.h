// Code page 437, the console's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kest {

/// The Unicode glyph of a code page 437 code. NUL shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
/// The code page 437 code of a Unicode character, when the code page has it
/// (the blank is code 32, never NUL).
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);
/// Appends the UTF-8 form of `character` to `text`.
void AppendUtf8(std::string& text, char32_t character);
/// Decodes the UTF-8 character at `position` and moves past it. A malformed
/// sequence (overlong forms and surrogates included) gives nothing and moves
/// past its first byte only.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& position);
/// `c` in small letters: A to Z and the Latin-1 capitals, which hold every capital of
/// code page 437 but the Greek ones; any other character as it is.
constexpr char32_t SmallLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'\u00C0' && c <= U'\u00DE' && c != U'\u00D7')) return c + 0x20;
  return c;
}
/// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace kest
