// What a platform's backend file supplies behind TerminalBackend: taking the
// terminal over and giving it back, and the TerminalPlatform the frame draws
// and reads through. Everything else of the backend is terminal_backend.cpp,
// the same on every platform.
#pragma once

#include <memory>

#include "console/terminal_backend.h"
#include "console/terminal_frame.h"

namespace kest {

/// One platform's terminal, with the frame over it.
class TerminalBackend::Platform : public TerminalPlatform {
 public:
  explicit Platform(TextScreen& screen) : frame(screen, *this) {}

  /// Takes the terminal over and starts the frame; throws std::runtime_error naming the reason when it cannot.
  virtual void Open() = 0;
  /// Gives the terminal back; called only while it is open.
  virtual void Close() = 0;
  /// True while the terminal is open and still there.
  virtual bool Usable() const = 0;
  /// The end signal that came, or 0, for the note of a closed keyboard.
  virtual int EndSignalNow() const = 0;

  TerminalFrame frame;
};

/// The platform this build is for; defined in terminal_posix.cpp or terminal_windows.cpp.
std::unique_ptr<TerminalBackend::Platform> MakeTerminalPlatform(TextScreen& screen);

}  // namespace kest
