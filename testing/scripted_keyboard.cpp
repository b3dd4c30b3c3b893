/*
 * Queues scripted keys at the back of one deque and hands them out from its front, so keys come
 * back in the order of the calls that added them.
 */
#include "testing/scripted_keyboard.h"

namespace kest {

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) keys_.push_back(Key::Ordinary(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Paste(std::string_view text) {
  for (char c : text) keys_.push_back(Key::Pasted(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Press(std::initializer_list<Key> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return *this;
}

Key ScriptedKeyboard::WaitKey() {
  if (keys_.empty()) throw ScriptEnded();
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<Key> ScriptedKeyboard::ReadKey() {
  // An empty queue must be caught here, since WaitKey throws ScriptEnded on it.
  if (keys_.empty()) return std::nullopt;
  return WaitKey();
}

bool ScriptedKeyboard::KeyWaitingWithin(int milliseconds) {
  // Counts the call even when a key is waiting and no time passes.
  ++pauses_;
  // A waiting key ends the pause at once; otherwise it runs its whole length.
  if (keys_.empty()) pausedMilliseconds_ += milliseconds;
  return !keys_.empty();
}

}  // namespace kest
