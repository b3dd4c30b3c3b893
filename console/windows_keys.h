// How the Windows console's key events become PC keys. The event is a plain
// copy of the console's key record, so tests feed records without a console.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/keyboard.h"

namespace kest {

/// The fields of one console key event (KEY_EVENT_RECORD) that decide the key.
struct ConsoleKeyEvent {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;    ///< wVirtualKeyCode
  std::uint16_t scanCode = 0;      ///< wVirtualScanCode
  char16_t character = 0;          ///< uChar.UnicodeChar, 0 for keys that type nothing
  std::uint32_t controlKeys = 0;   ///< dwControlKeyState
};

/// The bits of ConsoleKeyEvent::controlKeys, as the console sets them.
namespace control_keys {
inline constexpr std::uint32_t RightAlt = 0x0001;
inline constexpr std::uint32_t LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004;
inline constexpr std::uint32_t LeftCtrl = 0x0008;
inline constexpr std::uint32_t Shift = 0x0010;
inline constexpr std::uint32_t NumLock = 0x0020;
inline constexpr std::uint32_t ScrollLock = 0x0040;
inline constexpr std::uint32_t CapsLock = 0x0080;
inline constexpr std::uint32_t Enhanced = 0x0100;  ///< the grey keys beside the main block
}  // namespace control_keys

/// One key of the console without a character and the PC key it stands for.
struct ConsoleKey {
  std::uint16_t virtualKey;  ///< the VK_ code
  std::string_view name;     ///< the VK_ name, for messages
  Key key;                   ///< the PC key: NUL and the code a PC keyboard gives
};

/// Every such key the program understands, one row each.
std::span<const ConsoleKey> ConsoleKeys();

/// The PC key of a key event, or nothing: key releases, Alt combinations,
/// Ctrl or Shift with a key of the table, and characters code page 437 lacks.
/// Ctrl with a letter gives its control byte, as a terminal in raw mode does;
/// AltGr (Ctrl and Alt together) types its character.
std::optional<Key> PcKeyOfKeyEvent(const ConsoleKeyEvent& event);

/// The fields of one console mouse event (MOUSE_EVENT_RECORD) that decide the event.
struct ConsoleMouseEvent {
  std::int16_t column = 0;    ///< dwMousePosition.X, from 0
  std::int16_t line = 0;      ///< dwMousePosition.Y, from 0
  std::uint32_t buttons = 0;  ///< dwButtonState; when wheeled its high word is the signed turn
  std::uint32_t flags = 0;    ///< dwEventFlags
};

/// The bits of ConsoleMouseEvent's buttons and flags, as the console sets them.
namespace mouse_bits {
inline constexpr std::uint32_t LeftButton = 0x0001;   ///< FROM_LEFT_1ST_BUTTON_PRESSED
inline constexpr std::uint32_t Moved = 0x0001;        ///< MOUSE_MOVED
inline constexpr std::uint32_t DoubleClick = 0x0002;  ///< DOUBLE_CLICK
inline constexpr std::uint32_t Wheeled = 0x0004;      ///< MOUSE_WHEELED
inline constexpr std::uint32_t Sideways = 0x0008;     ///< MOUSE_HWHEELED
}  // namespace mouse_bits

/// The mouse event of a console mouse event at the console's line and column
/// counted from 1, as a terminal's reports give them, or nothing. A click is
/// the left button going down (`heldButtons`: the buttons held before, which
/// this updates); releases, motion, other buttons and the sideways wheel are none.
std::optional<Key> PcKeyOfMouseEvent(const ConsoleMouseEvent& event, std::uint32_t& heldButtons);

}  // namespace kest
