// The Windows console's ends: a control event (Ctrl+Break, a closing window, a
// log-off, a shut-down, Ctrl+C sent by another program) ends the program in
// order; a crash gives the console back before the rescue. The handlers only
// set flags and events.
#pragma once

#include <windows.h>

namespace kest {

/// What CatchConsoleEnds replaced, to be put back.
struct SavedConsoleEnds {
  LPTOP_LEVEL_EXCEPTION_FILTER crashFilter = nullptr;
  void (*abortHandler)(int) = nullptr;
};

/// Installs the handlers; a crash sets `output` active again and restores `input`'s mode.
void CatchConsoleEnds(SavedConsoleEnds& saved, HANDLE input, DWORD inputMode, HANDLE output);
/// Puts back what CatchConsoleEnds found, and lets a closing window end the process.
void ReleaseConsoleEnds(SavedConsoleEnds& saved);
/// The end that came (SIGINT, SIGBREAK or SIGTERM), or 0.
int ConsoleEndSignal();
/// The event a control handler sets to end the wait for a key.
HANDLE ConsoleWakeEvent();

}  // namespace kest
