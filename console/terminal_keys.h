// How the terminal's keys become PC keys. The table of named terminal keys is
// defined beside the curses calls (it needs curses' key codes); everything here
// is plain logic that tests run without a terminal.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "console/keyboard.h"

namespace kest {

/// One named key of the terminal and the PC key it stands for.
struct TerminalKey {
  int code;               ///< curses key code (KEY_UP ...)
  std::string_view name;  ///< the curses name, so tests can find a row without curses
  Key key;                ///< the PC key delivered for it
};

/// Every terminal key the program understands, one row each.
std::span<const TerminalKey> TerminalKeys();

/// The PC key of a curses function-key code, or nothing for keys the PC has no use for.
std::optional<Key> PcKeyOfFunctionKey(int code);

/// The PC key of a typed character (a byte, or a Unicode character in a UTF-8
/// locale); nothing when code page 437 has no such character.
std::optional<Key> PcKeyOfCharacter(char32_t character);

}  // namespace kest
