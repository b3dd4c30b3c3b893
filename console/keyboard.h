// The PC keyboard as the program sees it: an ordinary key is one byte, an
// extended key a NUL followed by its scan code.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kest {

/// What the mouse did, for the events that come through the keyboard beside keys.
enum class MouseAction : std::uint8_t {
  None,         ///< a key, not the mouse
  Click,        ///< the left button pressed
  DoubleClick,  ///< the left button pressed again soon on the same cell
  WheelUp,      ///< one notch of the wheel away from the user
  WheelDown,    ///< one notch of the wheel towards the user
};

/// One key press, or one event of the mouse.
struct Key {
  bool extended = false;   ///< true: NUL + scan code
  std::uint8_t code = 0;   ///< the byte, or the scan code of an extended key
  bool pasted = false;     ///< a character of pasted text: never a command, only ever text for a name
  MouseAction mouse = MouseAction::None;  ///< not None: a mouse event, no key at all
  std::int16_t row = 0;     ///< of a mouse event: the terminal's line from 1, then the screen's row once placed
  std::int16_t column = 0;  ///< of a mouse event: the terminal's column from 1, then the screen's column

  static constexpr Key Ordinary(std::uint8_t byte) { return Key{false, byte}; }
  static constexpr Key Extended(std::uint8_t scan) { return Key{true, scan}; }
  static constexpr Key Pasted(std::uint8_t byte) { return Key{false, byte, true}; }
  /// A mouse event at (row, column).
  static constexpr Key Mouse(MouseAction action, int row, int column) {
    return Key{.mouse = action, .row = static_cast<std::int16_t>(row), .column = static_cast<std::int16_t>(column)};
  }
  /// True for an event of the mouse.
  constexpr bool IsMouse() const { return mouse != MouseAction::None; }
  friend bool operator==(const Key&, const Key&) = default;
};

/// The keys the program names: the extended ones by the code a PC keyboard gives.
namespace keys {
inline constexpr Key Up = Key::Extended(72);
inline constexpr Key Down = Key::Extended(80);
inline constexpr Key Left = Key::Extended(75);
inline constexpr Key Right = Key::Extended(77);
inline constexpr Key Insert = Key::Extended(82);
inline constexpr Key Delete = Key::Extended(83);
inline constexpr Key Home = Key::Extended(71);
inline constexpr Key End = Key::Extended(79);
inline constexpr Key PageUp = Key::Extended(73);
inline constexpr Key PageDown = Key::Extended(81);
inline constexpr Key KeypadFive = Key::Extended(76);  ///< the keypad's 5 without Num Lock
inline constexpr Key ShiftTab = Key::Extended(15);
inline constexpr Key F1 = Key::Extended(59);
inline constexpr Key F2 = Key::Extended(60);
inline constexpr Key F3 = Key::Extended(61);
inline constexpr Key F4 = Key::Extended(62);
inline constexpr Key F5 = Key::Extended(63);
inline constexpr Key F6 = Key::Extended(64);
inline constexpr Key F7 = Key::Extended(65);
inline constexpr Key F8 = Key::Extended(66);
inline constexpr Key F9 = Key::Extended(67);
inline constexpr Key F10 = Key::Extended(68);
inline constexpr Key F11 = Key::Extended(133);  ///< a code of its own, not the scan code 87
inline constexpr Key F12 = Key::Extended(134);  ///< a code of its own, not the scan code 88
inline constexpr Key Enter = Key::Ordinary(13);
inline constexpr Key Escape = Key::Ordinary(27);
inline constexpr Key Backspace = Key::Ordinary(8);
}  // namespace keys

/// The keyboard has gone: the terminal hung up, or a signal asked the program to end.
class KeyboardClosed : public std::runtime_error {
 public:
  explicit KeyboardClosed(int signal = 0, const char* what = "keyboard closed")
      : std::runtime_error(what), signal_(signal) {}
  /// The signal that ended input, or 0.
  int Signal() const { return signal_; }

 private:
  int signal_;
};

/// The user left from the note of a terminal too small for the screen.
class LeftFromSizeNote : public KeyboardClosed {
 public:
  LeftFromSizeNote() : KeyboardClosed(0, "left from the size note") {}
};

/// Where keys come from.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// Takes the next key, waiting for it without using the processor.
  virtual Key WaitKey() = 0;
  /// Takes a key that is already waiting, or gives nothing.
  virtual std::optional<Key> ReadKey() = 0;
  /// Waits up to `milliseconds` for a key, without taking it; true when one is waiting.
  virtual bool KeyWaitingWithin(int milliseconds) = 0;
  /// Puts the screen on the terminal now, without waiting for a key; a keyboard without one shows nothing.
  virtual void Present() {}
};

}  // namespace kest
