// The PC keyboard as the program sees it: an ordinary key is one byte, an
// extended key a NUL followed by its scan code.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kest {

/// One key press.
struct Key {
  bool extended = false;   ///< true: NUL + scan code
  std::uint8_t code = 0;   ///< the byte, or the scan code of an extended key
  bool pasted = false;     ///< a character of pasted text: never a command, only ever text for a name

  static constexpr Key Ordinary(std::uint8_t byte) { return Key{false, byte}; }
  static constexpr Key Extended(std::uint8_t scan) { return Key{true, scan}; }
  static constexpr Key Pasted(std::uint8_t byte) { return Key{false, byte, true}; }
  friend bool operator==(const Key&, const Key&) = default;
};

/// The keys the program names.
namespace keys {
inline constexpr Key Up = Key::Extended(72);
inline constexpr Key Down = Key::Extended(80);
inline constexpr Key Left = Key::Extended(75);
inline constexpr Key Right = Key::Extended(77);
inline constexpr Key Insert = Key::Extended(82);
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
};

}  // namespace kest
