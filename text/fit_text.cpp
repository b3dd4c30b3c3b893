/*
 * Turns UTF-8 into one code page byte per character, after which a byte count is a cell count, as
 * the two cutting functions take it.
 */
#include "text/fit_text.h"

#include <optional>

#include "text/cp437.h"

namespace kest {

std::string ScreenTextOf(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    // Moves i on, by one byte when malformed, so each stray byte gets its own question mark.
    const std::optional<char32_t> character = NextUtf8Character(text, i);
    const auto code = !character || *character < 32 || *character == 127 ? std::nullopt : UnicodeToCp437(*character);
    shown += code ? static_cast<char>(*code) : '?';
  }
  return shown;
}

std::string FitKeepingEnd(std::string_view text, int width) {
  if (static_cast<int>(text.size()) <= width) return std::string(text);
  // A cut needs a width of at least 3 for the dots; width 12 keeps the last 9 characters.
  return "..." + std::string(text.substr(text.size() - static_cast<std::size_t>(width - 3)));
}

std::string FitKeepingStart(std::string_view text, int width) {
  if (static_cast<int>(text.size()) <= width) return std::string(text);
  return std::string(text.substr(0, static_cast<std::size_t>(width - 3))) + "...";
}

}  // namespace kest
