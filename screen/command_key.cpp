#include "screen/command_key.h"

namespace kest {

std::optional<std::uint8_t> CommandOfKey(const Key& key) {
  if (key.pasted) return std::nullopt;  // pasted text is never taken as commands
  if (!key.extended && key.code >= '1' && key.code <= '9') return std::nullopt;
  return key.code;
}

std::uint8_t ReadCommandKey(Keyboard& keyboard) {
  // Blocks in the keyboard instead of polling: the callers see the same keys.
  for (;;) {
    if (const auto command = CommandOfKey(keyboard.WaitKey())) return *command;
  }
}

}  // namespace kest
