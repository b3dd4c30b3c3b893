// The terminal backend: mirrors the in-memory screen onto a real terminal and
// turns its keys into PC keys. CMake builds one form per platform: a POSIX
// terminal (terminal_posix.cpp) or the Windows console (terminal_windows.cpp),
// both over the one frame of terminal_frame.h.
#pragma once

#include <memory>

#include "console/keyboard.h"
#include "console/screen_notes.h"
#include "console/text_screen.h"

namespace kest {

/// What a crash handler may call once the terminal is restored: async-signal-safe
/// code only. Returns a note for standard error, or nullptr.
using CrashHook = const char* (*)(const void* context);

/// Sets the one hook a crash calls (a rescue of unsaved work); nullptr for none.
void SetCrashHook(CrashHook hook, const void* context);

/// The real terminal. Open() takes it over (alternate screen, raw keys, no
/// cursor) and Close() gives it back exactly as it was. The screen is shown
/// whenever the program is about to wait for a key.
class TerminalBackend : public Keyboard {
 public:
  explicit TerminalBackend(TextScreen& screen);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  /// Takes over the terminal; throws std::runtime_error naming the reason when it cannot.
  void Open();
  /// Gives the terminal back; safe to call more than once.
  void Close();
  /// Shows the in-memory screen now.
  void Present() override;
  /// Reads the screens' focus and keys from `notes` from now on (for the band and the key line).
  void Follow(const ScreenNotes& notes);

  /// Throws KeyboardClosed when a signal asks the program to end or the terminal is gone.
  Key WaitKey() override;
  std::optional<Key> ReadKey() override;
  bool KeyWaitingWithin(int milliseconds) override;

  /// What each platform's file supplies (terminal_platform.h).
  class Platform;

 private:
  std::unique_ptr<Platform> platform_;
};

}  // namespace kest
