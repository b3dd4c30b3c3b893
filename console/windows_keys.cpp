/*
 * Turns one console record at a time into an optional key, with an empty result for input that is
 * no key. Key records are matched against a constant table first, and only those without a row go
 * on by their character to PcKeyOfCharacter. Mouse records need one piece of state, the buttons
 * held, which belongs to the caller: the same variable has to come back with the next event, in
 * order.
 */
#include "console/windows_keys.h"

#include "console/key_decoder.h"

namespace kest {
namespace {

// Virtual-key codes are the Windows ABI's; listed here so the rules need no windows.h.
constexpr ConsoleKey kConsoleKeys[] = {
    {.virtualKey = 0x26, .name = "VK_UP", .key = keys::Up},
    {.virtualKey = 0x28, .name = "VK_DOWN", .key = keys::Down},
    {.virtualKey = 0x25, .name = "VK_LEFT", .key = keys::Left},
    {.virtualKey = 0x27, .name = "VK_RIGHT", .key = keys::Right},
    {.virtualKey = 0x2D, .name = "VK_INSERT", .key = keys::Insert},
    {.virtualKey = 0x2E, .name = "VK_DELETE", .key = keys::Delete},
    {.virtualKey = 0x24, .name = "VK_HOME", .key = keys::Home},
    {.virtualKey = 0x23, .name = "VK_END", .key = keys::End},
    {.virtualKey = 0x21, .name = "VK_PRIOR", .key = keys::PageUp},
    {.virtualKey = 0x22, .name = "VK_NEXT", .key = keys::PageDown},
    {.virtualKey = 0x0C, .name = "VK_CLEAR", .key = keys::KeypadFive},
    {.virtualKey = 0x70, .name = "VK_F1", .key = keys::F1},
    {.virtualKey = 0x71, .name = "VK_F2", .key = keys::F2},
    {.virtualKey = 0x72, .name = "VK_F3", .key = keys::F3},
    {.virtualKey = 0x73, .name = "VK_F4", .key = keys::F4},
    {.virtualKey = 0x74, .name = "VK_F5", .key = keys::F5},
    {.virtualKey = 0x75, .name = "VK_F6", .key = keys::F6},
    {.virtualKey = 0x76, .name = "VK_F7", .key = keys::F7},
    {.virtualKey = 0x77, .name = "VK_F8", .key = keys::F8},
    {.virtualKey = 0x78, .name = "VK_F9", .key = keys::F9},
    {.virtualKey = 0x79, .name = "VK_F10", .key = keys::F10},
    {.virtualKey = 0x7A, .name = "VK_F11", .key = keys::F11},
    {.virtualKey = 0x7B, .name = "VK_F12", .key = keys::F12},
};

constexpr std::uint32_t kAlt = control_keys::LeftAlt | control_keys::RightAlt;
constexpr std::uint32_t kCtrl = control_keys::LeftCtrl | control_keys::RightCtrl;

}  // namespace

std::span<const ConsoleKey> ConsoleKeys() { return kConsoleKeys; }

std::optional<Key> PcKeyOfMouseEvent(const ConsoleMouseEvent& event, std::uint32_t& heldButtons) {
  const int line = event.line + 1;
  const int column = event.column + 1;
  if ((event.flags & mouse_bits::Sideways) != 0) return std::nullopt;
  if ((event.flags & mouse_bits::Wheeled) != 0) {
    // The high word is a signed turn: 0xFF88 becomes -120, a turn down. Read unsigned it would be
    // 65416 and pass for a turn up.
    const auto turn = static_cast<std::int16_t>(event.buttons >> 16);
    if (turn == 0) return std::nullopt;
    return Key::Mouse(turn > 0 ? MouseAction::WheelUp : MouseAction::WheelDown, line, column);
  }
  // Stored before the returns below, so motion and releases update it too; an unrecorded release
  // would hide the next press. Wheel events have already returned, since their high word is a turn
  // and not button state.
  const std::uint32_t before = heldButtons;
  heldButtons = event.buttons;
  if ((event.flags & mouse_bits::Moved) != 0) return std::nullopt;
  const bool pressed = (event.buttons & mouse_bits::LeftButton) != 0 && (before & mouse_bits::LeftButton) == 0;
  if (!pressed) return std::nullopt;
  // The console marks the second press of a double click; the frame tells double clicks itself.
  return Key::Mouse(MouseAction::Click, line, column);
}

std::optional<Key> PcKeyOfKeyEvent(const ConsoleKeyEvent& event) {
  if (!event.keyDown) return std::nullopt;
  const bool alt = (event.controlKeys & kAlt) != 0;
  const bool ctrl = (event.controlKeys & kCtrl) != 0;
  const bool shift = (event.controlKeys & control_keys::Shift) != 0;
  // The table comes before the character test, because its keys arrive with character 0 and would
  // be dropped there. A row found with a modifier held ends the search with nothing.
  for (const ConsoleKey& row : kConsoleKeys) {
    if (row.virtualKey != event.virtualKey) continue;
    if (alt || ctrl || shift) return std::nullopt;
    return row.key;
  }
  if (event.character == 0) return std::nullopt;
  // AltGr sets an Alt and a Ctrl bit together, so Alt rules a character out only when Ctrl is up.
  if (alt && !ctrl) return std::nullopt;
  // AltGr types characters; its control bytes are not meant.
  if (alt && ctrl && event.character < 32) return std::nullopt;
  return PcKeyOfCharacter(event.character);
}

}  // namespace kest
