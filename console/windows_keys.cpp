#include "console/windows_keys.h"

#include "text/cp437.h"

namespace kest {
namespace {

// Virtual-key codes are the Windows ABI's; listed here so the rules need no windows.h.
constexpr ConsoleKey kConsoleKeys[] = {
    {.virtualKey = 0x26, .name = "VK_UP", .key = keys::Up},
    {.virtualKey = 0x28, .name = "VK_DOWN", .key = keys::Down},
    {.virtualKey = 0x25, .name = "VK_LEFT", .key = keys::Left},
    {.virtualKey = 0x27, .name = "VK_RIGHT", .key = keys::Right},
    {.virtualKey = 0x2D, .name = "VK_INSERT", .key = keys::Insert},
    {.virtualKey = 0x2E, .name = "VK_DELETE", .key = Key::Extended(83)},
    {.virtualKey = 0x24, .name = "VK_HOME", .key = Key::Extended(71)},
    {.virtualKey = 0x23, .name = "VK_END", .key = Key::Extended(79)},
    {.virtualKey = 0x21, .name = "VK_PRIOR", .key = Key::Extended(73)},
    {.virtualKey = 0x22, .name = "VK_NEXT", .key = Key::Extended(81)},
    {.virtualKey = 0x0C, .name = "VK_CLEAR", .key = Key::Extended(76)},  // keypad 5 without Num Lock
    {.virtualKey = 0x70, .name = "VK_F1", .key = Key::Extended(59)},
    {.virtualKey = 0x71, .name = "VK_F2", .key = Key::Extended(60)},
    {.virtualKey = 0x72, .name = "VK_F3", .key = Key::Extended(61)},
    {.virtualKey = 0x73, .name = "VK_F4", .key = Key::Extended(62)},
    {.virtualKey = 0x74, .name = "VK_F5", .key = Key::Extended(63)},
    {.virtualKey = 0x75, .name = "VK_F6", .key = Key::Extended(64)},
    {.virtualKey = 0x76, .name = "VK_F7", .key = Key::Extended(65)},
    {.virtualKey = 0x77, .name = "VK_F8", .key = Key::Extended(66)},
    {.virtualKey = 0x78, .name = "VK_F9", .key = Key::Extended(67)},
    {.virtualKey = 0x79, .name = "VK_F10", .key = Key::Extended(68)},
    // The PC gives F11 and F12 codes of their own, not their scan codes 87 and 88.
    {.virtualKey = 0x7A, .name = "VK_F11", .key = Key::Extended(133)},
    {.virtualKey = 0x7B, .name = "VK_F12", .key = Key::Extended(134)},
};

constexpr std::uint32_t kAlt = control_keys::LeftAlt | control_keys::RightAlt;
constexpr std::uint32_t kCtrl = control_keys::LeftCtrl | control_keys::RightCtrl;

std::optional<Key> PcKeyOfCharacter(char16_t character) {
  switch (character) {
    case 10:  // Ctrl+Enter
    case 13:
      return keys::Enter;
    case 127:  // Ctrl+Backspace
      return keys::Backspace;
    default:
      break;
  }
  if (character < 128) return Key::Ordinary(static_cast<std::uint8_t>(character));
  if (const auto code = UnicodeToCp437(character)) return Key::Ordinary(*code);
  return std::nullopt;
}

}  // namespace

std::span<const ConsoleKey> ConsoleKeys() { return kConsoleKeys; }

std::optional<Key> PcKeyOfKeyEvent(const ConsoleKeyEvent& event) {
  if (!event.keyDown) return std::nullopt;
  const bool alt = (event.controlKeys & kAlt) != 0;
  const bool ctrl = (event.controlKeys & kCtrl) != 0;
  const bool shift = (event.controlKeys & control_keys::Shift) != 0;
  for (const ConsoleKey& row : kConsoleKeys) {
    if (row.virtualKey != event.virtualKey) continue;
    if (alt || ctrl || shift) return std::nullopt;
    return row.key;
  }
  if (event.character == 0) return std::nullopt;
  if (alt && !ctrl) return std::nullopt;
  // AltGr types characters; its control bytes are not meant.
  if (alt && ctrl && event.character < 32) return std::nullopt;
  return PcKeyOfCharacter(event.character);
}

}  // namespace kest
