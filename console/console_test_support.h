// The harness every screen test runs on: the cell model, scripted keys in a
// short script, running a screen until the keys run out, and the cells read
// back at (row, column).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "testing/scripted_keyboard.h"

namespace kest {

/// Scripted keys that can look at the screen each time the program waits for a key.
class TestKeyboard : public ScriptedKeyboard {
 public:
  /// Called whenever the program waits for a key, before it is given one.
  std::function<void()> onWait;

  /// Calls `onWait`, then gives the next key.
  Key WaitKey() override {
    if (onWait) onWait();
    return ScriptedKeyboard::WaitKey();
  }
  /// Called whenever the program puts the screen on the terminal without waiting.
  std::function<void()> onPresent;
  void Present() override {
    if (onPresent) onPresent();
  }
  /// Gives a key that is waiting without calling `onWait`: a key only read is no wait.
  std::optional<Key> ReadKey() override {
    if (Empty()) return std::nullopt;
    return ScriptedKeyboard::WaitKey();
  }
  /// Forgets the keys left and the pauses counted, as a new keyboard would.
  void Restart() { ScriptedKeyboard::operator=(ScriptedKeyboard()); }
};

/// A screen and its scripted keys for one test: add keys, run one of the
/// program's screens until they run out, then read what it left.
struct ConsoleRun {
  TextScreen screen;      ///< what the screens drew
  TestKeyboard keyboard;  ///< the keys still to come

  /// Adds ordinary keys, one per byte of `text` ("\b" is Backspace).
  ConsoleRun& Type(std::string_view text) {
    keyboard.Type(text);
    return *this;
  }
  /// Adds keys.
  ConsoleRun& Press(std::initializer_list<Key> keys) {
    keyboard.Press(keys);
    return *this;
  }
  /// Adds keys from a script: ^ v < > are the arrows, E Enter, X Escape, any other byte is typed.
  ConsoleRun& Keys(std::string_view script) {
    for (const char c : script) {
      switch (c) {
        case '^': Press({keys::Up}); break;
        case 'v': Press({keys::Down}); break;
        case '<': Press({keys::Left}); break;
        case '>': Press({keys::Right}); break;
        case 'E': Press({keys::Enter}); break;
        case 'X': Press({keys::Escape}); break;
        default: Type(std::string_view(&c, 1));
      }
    }
    return *this;
  }

  /// Runs `body(console)` until it returns (true) or the keys run out inside it (false).
  template <class Body>
  bool ReturnsBeforeKeysRunOut(Body&& body) {
    Console console{screen, keyboard};
    try {
      body(console);
      return true;
    } catch (const ScriptedKeyboard::ScriptEnded&) {
      return false;
    }
  }

  /// `length` cells from (row, column) as the screen shows them.
  std::string Text(int row, int column, int length) const { return screen.TextAt(row, column, length); }
  /// The foreground of every cell from (row, column) on, as one number when they agree, else -1.
  int Colour(int row, int column, int length) const {
    const int colour = screen.ForegroundAt(row, column);
    for (int i = 1; i < length; ++i) {
      if (screen.ForegroundAt(row, column + i) != colour) return -1;
    }
    return colour;
  }
};

}  // namespace kest
