#include "screen/command_key.h"

namespace kest {
namespace {

/// The characters that are commands; a key is reduced to its last character
/// first, so an extended key whose scan code is one of these codes acts as it.
struct CommandCharacter {
  std::uint8_t character;
  Command command;
};
constexpr CommandCharacter kCommandCharacters[] = {
    {.character = 'H', .command = Command::Up},     {.character = 'P', .command = Command::Down},
    {.character = 'K', .command = Command::Left},   {.character = 'M', .command = Command::Right},
    {.character = 'R', .command = Command::Insert}, {.character = 13, .command = Command::Enter},
    {.character = 27, .command = Command::Escape},  {.character = 'c', .command = Command::Copy},
    {.character = 'p', .command = Command::Paste},
};

/// The keys that are commands of their own, matched whole before the reduction.
struct NamedKey {
  Key key;
  Command command;
};
constexpr NamedKey kNamedKeys[] = {
    {.key = Key::Ordinary('u'), .command = Command::Undo},    {.key = Key::Ordinary(26), .command = Command::Undo},
    {.key = Key::Ordinary(25), .command = Command::Redo},     {.key = Key::Ordinary(18), .command = Command::Redo},
    {.key = Key::Ordinary('='), .command = Command::Changes},
};

constexpr KeyHint kAnyKeyHints[] = {{.key = "any key:", .does = "continue"}};

/// The command of each mouse event.
struct MouseCommand {
  MouseAction action;
  Command command;
};
constexpr MouseCommand kMouseCommands[] = {
    {.action = MouseAction::Click, .command = Command::Click},
    {.action = MouseAction::DoubleClick, .command = Command::DoubleClick},
    {.action = MouseAction::WheelUp, .command = Command::WheelUp},
    {.action = MouseAction::WheelDown, .command = Command::WheelDown},
};

}  // namespace

std::optional<Command> CommandOfKey(const Key& key) {
  if (key.pasted) return std::nullopt;  // pasted text is never taken as commands
  for (const MouseCommand& mouse : kMouseCommands) {
    if (mouse.action == key.mouse) return mouse.command;
  }
  if (!key.extended && key.code >= '1' && key.code <= '9') return std::nullopt;
  // Whole, before the reduction: an extended key with one of their codes (F3 gives
  // "=", Ctrl+End "u") must stay what it is.
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return named.command;
  }
  for (const CommandCharacter& known : kCommandCharacters) {
    if (known.character == key.code) return known.command;
  }
  return Command::Other;
}

Command ReadCommandKey(Console& console, FocusRows focus, std::span<const KeyHint> hints) {
  console.notes.Publish(focus, hints);
  // Blocks in the keyboard instead of polling: the callers see the same keys.
  for (;;) {
    const Key key = console.keyboard.WaitKey();
    if (key.IsMouse()) console.mouse = key;
    if (const auto command = CommandOfKey(key)) return *command;
  }
}

Key ReadWholeKey(Console& console, FocusRows focus, std::span<const KeyHint> hints) {
  console.notes.Publish(focus, hints);
  for (;;) {
    if (const Key key = console.keyboard.WaitKey(); !key.IsMouse()) return key;
  }
}

bool PauseWithin(Console& console, FocusRows focus, int milliseconds) {
  console.notes.focus = focus;
  return console.keyboard.KeyWaitingWithin(milliseconds);
}

void WaitForAnyKey(Console& console, FocusRows focus) {
  while (ReadWholeKey(console, focus, kAnyKeyHints).pasted) {  // pasted text is no key press
  }
}

}  // namespace kest
