#include "console/signals_windows.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <utility>

#include "console/terminal_backend.h"

namespace kest {
namespace {

// The console's control handler runs on a thread of its own and can reach
// static storage only: the end it was asked for, and two events.
std::atomic<int> gEndSignal{0};
HANDLE gWake = nullptr;        // set by the handler: the key wait ends
HANDLE gGivenBack = nullptr;   // set on release: a closing window may now end the process

// What an unhandled crash needs to give the console back.
HANDLE gCrashInput = nullptr;
HANDLE gCrashOutput = nullptr;
DWORD gCrashInputMode = 0;
std::atomic<bool> gCrashRestores{false};
CrashHook gCrashHook = nullptr;  // the rescue a crash writes after the console is given back
const void* gCrashContext = nullptr;

// Windows ends the process once the handler returns from a closing window,
// a log-off or a shut-down, and at the latest after 5 s: the rescue copy and
// the console's restoration get most of that.
constexpr DWORD kClosingGrace = 4500;

BOOL WINAPI OnControl(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:  // sent by another program; a typed Ctrl+C is an ordinary key here
      signal = SIGINT;
      break;
    case CTRL_BREAK_EVENT:
      signal = SIGBREAK;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      signal = SIGTERM;
      break;
    default:
      return FALSE;
  }
  int none = 0;
  gEndSignal.compare_exchange_strong(none, signal);
  SetEvent(gWake);
  if (signal == SIGTERM) WaitForSingleObject(gGivenBack, kClosingGrace);
  return TRUE;
}

void RestoreAfterCrash() {
  if (gCrashRestores.exchange(false)) {
    SetConsoleActiveScreenBuffer(gCrashOutput);
    SetConsoleMode(gCrashInput, gCrashInputMode);
  }
  if (const CrashHook hook = std::exchange(gCrashHook, nullptr)) {
    if (const char* note = hook(gCrashContext)) {
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), note, static_cast<DWORD>(std::strlen(note)), &written, nullptr);
    }
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  RestoreAfterCrash();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort(), and so std::terminate, raises SIGABRT instead of an exception.
void OnAbort(int) { RestoreAfterCrash(); }

}  // namespace

void SetCrashHook(CrashHook hook, const void* context) {
  gCrashHook = hook;
  gCrashContext = context;
}

void CatchConsoleEnds(SavedConsoleEnds& saved, HANDLE input, DWORD inputMode, HANDLE output) {
  if (gWake == nullptr) gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (gGivenBack == nullptr) gGivenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(gGivenBack);
  gEndSignal = 0;
  gCrashInput = input;
  gCrashOutput = output;
  gCrashInputMode = inputMode;
  gCrashRestores = true;
  saved.crashFilter = SetUnhandledExceptionFilter(OnCrash);
  saved.abortHandler = std::signal(SIGABRT, OnAbort);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void ReleaseConsoleEnds(SavedConsoleEnds& saved) {
  gCrashRestores = false;
  SetUnhandledExceptionFilter(saved.crashFilter);
  std::signal(SIGABRT, saved.abortHandler);
  SetConsoleCtrlHandler(OnControl, FALSE);
  SetEvent(gGivenBack);
}

int ConsoleEndSignal() { return gEndSignal.load(); }

HANDLE ConsoleWakeEvent() { return gWake; }

}  // namespace kest
