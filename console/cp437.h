// Code page 437, the console's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kest {

/// The Unicode glyph of a code page 437 code. NUL shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
/// The code page 437 code of a Unicode character, when the code page has it
/// (the blank is code 32, never NUL).
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);
/// Appends the UTF-8 form of `character` to `text`.
void AppendUtf8(std::string& text, char32_t character);
/// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace kest
