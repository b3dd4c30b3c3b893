// A keyboard that plays back a fixed list of keys, for the screen tests and the key fuzzer.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/keyboard.h"

namespace kest {

/// A keyboard that plays back a fixed list of keys, for tests. When the list
/// is used up it throws `ScriptEnded`, so a loop that never returns ends the test.
class ScriptedKeyboard : public Keyboard {
 public:
  class ScriptEnded : public KeyboardClosed {
   public:
    ScriptEnded() : KeyboardClosed(0, "scripted keys used up") {}
  };

  ScriptedKeyboard() = default;
  ScriptedKeyboard(std::initializer_list<Key> keys) : keys_(keys) {}

  /// Adds ordinary keys, one per byte of `text`.
  ScriptedKeyboard& Type(std::string_view text);
  /// Adds keys.
  ScriptedKeyboard& Press(std::initializer_list<Key> keys);
  /// Adds pasted text, one pasted key per byte of `text`.
  ScriptedKeyboard& Paste(std::string_view text);

  Key WaitKey() override;
  std::optional<Key> ReadKey() override;
  bool KeyWaitingWithin(int milliseconds) override;

  bool Empty() const { return keys_.empty(); }
  std::size_t Remaining() const { return keys_.size(); }
  /// How often a timed pause was asked for, and for how long in all.
  int Pauses() const { return pauses_; }
  int PausedMilliseconds() const { return pausedMilliseconds_; }

 private:
  std::deque<Key> keys_;
  int pauses_ = 0;
  int pausedMilliseconds_ = 0;
};

}  // namespace kest
