#include "console/terminal_keys.h"

#include "text/cp437.h"

namespace kest {

std::optional<Key> PcKeyOfFunctionKey(int code) {
  for (const TerminalKey& row : TerminalKeys()) {
    if (row.code == code) return row.key;
  }
  return std::nullopt;
}

std::optional<Key> PcKeyOfCharacter(char32_t character) {
  switch (character) {
    case 10:  // raw input gives CR for Enter, some terminals LF
    case 13:
      return keys::Enter;
    case 8:  // terminals disagree on Backspace: ^H or DEL
    case 127:
      return keys::Backspace;
    default:
      break;
  }
  if (character < 128) return Key::Ordinary(static_cast<std::uint8_t>(character));
  if (const auto code = UnicodeToCp437(character)) return Key::Ordinary(*code);
  return std::nullopt;
}

}  // namespace kest
