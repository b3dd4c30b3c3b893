#include "console/signals_posix.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <string_view>

#include "console/terminal_backend.h"
#include "console/terminal_output.h"

namespace kest {
namespace {

// Every signal whose default would end the program without a word: each ends
// it in order instead, with the terminal given back and unsaved work rescued.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                               SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGTRAP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A closed pipe shows up as a failing write, which the program handles itself.
constexpr int kIgnoredSignals[] = {SIGPIPE};
static_assert(std::size(kEndSignals) + std::size(kCrashSignals) + std::size(kIgnoredSignals) + 1 <=
              std::tuple_size_v<decltype(SavedSignals::actions)>);

// A signal handler can reach static storage only: the signal that asked the
// program to end, a resize, and what a crash needs to give the terminal back.
volatile std::sig_atomic_t gEndSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gCrashRestores = 0;
volatile std::sig_atomic_t gCrashPopsTitle = 0;
termios gCrashModes{};
CrashHook gCrashHook = nullptr;
const void* gCrashContext = nullptr;

// Reset colours, show the cursor, leave the alternate screen, keypad mode, bracketed paste and mouse reports.
constexpr char kCrashReset[] =
    "\033[0m\033[?25h\033[?1049l\033[?1l\033>\033[?2004l\033[?1006l\033[?1000l\033[?1007h";

// The window title the terminal kept, put back (as the frame's kPopTitle).
constexpr char kCrashTitle[] = "\033[23;0t";
static_assert(std::string_view(kCrashTitle) == kPopTitle);

void OnEndSignal(int signal) { gEndSignal = signal; }

void OnResize(int) { gResized = 1; }

// Async-signal-safe calls only; the handler was reset to the default on entry.
void OnCrash(int signal) {
  if (gCrashRestores != 0 && gEndSignal != SIGHUP) {
    if (write(STDOUT_FILENO, kCrashReset, sizeof kCrashReset - 1) < 0) {
      // Nothing more can be done from here.
    }
    if (gCrashPopsTitle != 0 && write(STDOUT_FILENO, kCrashTitle, sizeof kCrashTitle - 1) < 0) {
      // Nothing more can be done from here.
    }
    tcflush(STDIN_FILENO, TCIFLUSH);  // what was typed ahead never reaches the shell
    tcsetattr(STDIN_FILENO, TCSANOW, &gCrashModes);
  }
  if (gCrashHook != nullptr) {
    if (const char* note = gCrashHook(gCrashContext)) {
      if (write(STDERR_FILENO, note, std::strlen(note)) < 0) {
        // Nothing more can be done from here.
      }
    }
  }
  raise(signal);
}

sigset_t EndSignals() {
  sigset_t ends;
  sigemptyset(&ends);
  for (int signal : kEndSignals) sigaddset(&ends, signal);
  return ends;
}

}  // namespace

void SetCrashHook(CrashHook hook, const void* context) {
  gCrashHook = hook;
  gCrashContext = context;
}

void SetCrashTitleRestore(bool restore) { gCrashPopsTitle = restore ? 1 : 0; }

void CatchSignals(SavedSignals& saved, const termios* modes) {
  gEndSignal = 0;
  gResized = 0;
  if (modes != nullptr) gCrashModes = *modes;
  gCrashRestores = modes != nullptr ? 1 : 0;

  struct sigaction end {};
  end.sa_handler = OnEndSignal;  // no SA_RESTART: a signal ends the wait for a key
  sigemptyset(&end.sa_mask);
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&crash.sa_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // A resize ends the wait for a key too (ppoll is never restarted); writes go on.
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  std::size_t slot = 0;
  for (int signal : kEndSignals) sigaction(signal, &end, &saved.actions[slot++]);
  for (int signal : kCrashSignals) sigaction(signal, &crash, &saved.actions[slot++]);
  for (int signal : kIgnoredSignals) sigaction(signal, &ignore, &saved.actions[slot++]);
  sigaction(SIGWINCH, &resize, &saved.actions[slot++]);

  // End signals are let in only while waiting for a key, so they never cut a
  // file write short; the wait then ends and the program leaves in order.
  const sigset_t ends = EndSignals();
  sigprocmask(SIG_BLOCK, &ends, &saved.mask);
  saved.waitMask = saved.mask;
  for (int signal : kEndSignals) sigdelset(&saved.waitMask, signal);
}

void ReleaseSignals(SavedSignals& saved) {
  gCrashRestores = 0;
  gCrashPopsTitle = 0;
  std::size_t slot = 0;
  for (int signal : kEndSignals) sigaction(signal, &saved.actions[slot++], nullptr);
  for (int signal : kCrashSignals) sigaction(signal, &saved.actions[slot++], nullptr);
  for (int signal : kIgnoredSignals) sigaction(signal, &saved.actions[slot++], nullptr);
  sigaction(SIGWINCH, &saved.actions[slot++], nullptr);
  // An end signal still pending (a hangup that follows the lost terminal) is
  // taken here: unblocked, it would end the program on its way out, before
  // its closing note.
  const sigset_t ends = EndSignals();
  const timespec now{};
  while (sigtimedwait(&ends, nullptr, &now) > 0) {
  }
  sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
}

int EndSignal() { return gEndSignal; }

bool TakeResize() {
  if (gResized == 0) return false;
  gResized = 0;
  return true;
}

}  // namespace kest
