// The signals of a POSIX terminal program: end signals end it in order (let in
// only while it waits for a key), crash signals give the terminal back first,
// and a resize is noted for the next wait. Handlers only set flags.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>

namespace kest {

/// What was in place before the program's handlers, to be put back.
struct SavedSignals {
  std::array<struct sigaction, 20> actions{};
  sigset_t mask{};
  sigset_t waitMask{};  ///< the mask while waiting for keys: end signals let in
};

/// Installs the handlers and blocks the end signals outside waits. A crash
/// restores `modes` (when given) and resets the terminal before the rescue.
void CatchSignals(SavedSignals& saved, const termios* modes);
/// Whether a crash also puts back the window title the terminal kept (it takes titles).
void SetCrashTitleRestore(bool restore);
/// Puts back what CatchSignals found; an end signal still pending is taken and dropped.
void ReleaseSignals(SavedSignals& saved);
/// The end signal that came, or 0.
int EndSignal();
/// True once after each resize of the terminal.
bool TakeResize();

}  // namespace kest
