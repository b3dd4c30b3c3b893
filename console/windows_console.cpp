// The terminal backend for the Windows console, and the only file that
// includes windows.h. Keys and cells are decided by the plain functions of
// windows_keys.h and windows_cells.h; this file does the console's plumbing.
//
// The program draws into a screen buffer of its own, so the user's buffer,
// with its text, size and cursor, is untouched and shown again at the end.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/key_line.h"
#include "console/terminal_backend.h"
#include "console/terminal_layout.h"
#include "console/windows_cells.h"
#include "console/windows_keys.h"
#include "text/cp437.h"

namespace kest {
namespace {

static_assert(control_keys::RightAlt == RIGHT_ALT_PRESSED && control_keys::LeftAlt == LEFT_ALT_PRESSED &&
              control_keys::RightCtrl == RIGHT_CTRL_PRESSED && control_keys::LeftCtrl == LEFT_CTRL_PRESSED &&
              control_keys::Shift == SHIFT_PRESSED && control_keys::Enhanced == ENHANCED_KEY);
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// The console's control handler runs on a thread of its own and can reach
// static storage only: the end it was asked for, and two events.
std::atomic<int> gEndSignal{0};
HANDLE gWake = nullptr;        // set by the handler: the key wait ends
HANDLE gGivenBack = nullptr;   // set by Close(): a closing window may now end the process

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

// UTF-8 text (the notes, the key line) as the console's UTF-16; a malformed byte shows as "?".
std::wstring Wide(const std::string& text) {
  std::wstring wide;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = NextUtf8Character(text, at);
    wide += character && *character < 0x10000 ? static_cast<wchar_t>(*character) : L'?';
  }
  return wide;
}

}  // namespace

void SetCrashHook(CrashHook hook, const void* context) {
  gCrashHook = hook;
  gCrashContext = context;
}

struct TerminalBackend::State {
  explicit State(TextScreen& shown) : screen(shown) {}

  TextScreen& screen;
  bool open = false;
  bool gone = false;  // the console went away: nothing more can be shown or read

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE userBuffer = INVALID_HANDLE_VALUE;  // the buffer the program was started with
  HANDLE buffer = INVALID_HANDLE_VALUE;      // the program's own

  DWORD savedInputMode = 0;
  DWORD savedOutputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO savedInfo{};
  CONSOLE_CURSOR_INFO savedCursor{};
  std::wstring savedTitle;
  LPTOP_LEVEL_EXCEPTION_FILTER savedCrashFilter = nullptr;
  void (*savedAbortHandler)(int) = SIG_DFL;

  int lines = 0;
  int columns = 0;
  TerminalLayout layout;
  const ScreenNotes* notes = nullptr;  // the screens' focus and keys, for the band and the key line
  std::string keyLineShown;
  int noteEscapes = 0;  // Escapes pressed in the size note while changes are unsaved
  ConsoleMirror mirror;
  bool redrawAll = true;
  std::uint64_t presentedWrites = 0;

  std::deque<Key> typed;       // decoded keys not yet taken (a held key repeats)
  std::optional<Key> waiting;  // seen by KeyWaitingWithin, not yet taken
};

namespace {

using State = TerminalBackend::State;

[[noreturn]] void ConsoleGone(State& state) {
  state.gone = true;
  throw KeyboardClosed(0, "the console is gone");
}

SMALL_RECT WindowOf(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow; }

// Makes the program's buffer exactly as large as its window, so there are no
// scroll bars and the window's size is the screen's, and lays the screen out on it.
void FitBufferToWindow(State& state) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(state.buffer, &info)) ConsoleGone(state);
  const SMALL_RECT window = WindowOf(info);
  const SHORT columns = static_cast<SHORT>(window.Right - window.Left + 1);
  const SHORT lines = static_cast<SHORT>(window.Bottom - window.Top + 1);
  if (info.dwSize.X != columns || info.dwSize.Y != lines) {
    const SMALL_RECT home{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(lines - 1)};
    SetConsoleWindowInfo(state.buffer, TRUE, &home);
    SetConsoleScreenBufferSize(state.buffer, COORD{columns, lines});
  }
  state.lines = lines;
  state.columns = columns;
  state.redrawAll = true;
}

FocusRows Focus(const State& state) { return state.notes != nullptr ? state.notes->focus : FocusRows{}; }

bool Unsaved(const State& state) { return state.notes != nullptr && state.notes->Unsaved(); }

// The layout for the window's size and the screens' focus; anything new is drawn afresh.
void UpdateLayout(State& state) {
  const TerminalLayout layout = LayoutFor(state.lines, state.columns, Focus(state), state.layout.firstRow);
  if (layout == state.layout) return;
  if (layout.view != state.layout.view) state.noteEscapes = 0;
  state.layout = layout;
  state.redrawAll = true;
}

NoteEscape NoteEscapeOf(const State& state) {
  if (!Unsaved(state)) return NoteEscape::Leaves;
  return state.noteEscapes > 0 ? NoteEscape::PressedOnce : NoteEscape::AsksTwice;
}

// Asks for a window of at least 80 x 50 where the display has room for it;
// a larger window stays as it is, and a smaller one shows the size note.
void AskForFullScreen(State& state) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(state.buffer, &info)) return;
  const COORD largest = GetLargestConsoleWindowSize(state.buffer);
  const SMALL_RECT window = WindowOf(info);
  SHORT columns = std::max<SHORT>(static_cast<SHORT>(window.Right - window.Left + 1), TextScreen::kColumns);
  SHORT lines = std::max<SHORT>(static_cast<SHORT>(window.Bottom - window.Top + 1), TextScreen::kRows);
  if (largest.X > 0) columns = std::min(columns, largest.X);
  if (largest.Y > 0) lines = std::min(lines, largest.Y);
  // The buffer must hold the window before the window may grow.
  const COORD size{std::max(info.dwSize.X, columns), std::max(info.dwSize.Y, lines)};
  SetConsoleScreenBufferSize(state.buffer, size);
  const SMALL_RECT wanted{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(lines - 1)};
  SetConsoleWindowInfo(state.buffer, TRUE, &wanted);
}

void Blank(State& state) {
  const DWORD cells = static_cast<DWORD>(state.lines) * static_cast<DWORD>(state.columns);
  DWORD done = 0;
  FillConsoleOutputCharacterW(state.buffer, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(state.buffer, ConsoleAttributes(7, 0), cells, COORD{0, 0}, &done);
}

void DrawSizeNote(State& state) {
  for (const NoteLine& line : SizeNote(state.lines, state.columns, NoteEscapeOf(state))) {
    std::wstring text = Wide(line.text);
    text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(0, state.columns - line.column))));
    DWORD done = 0;
    WriteConsoleOutputCharacterW(state.buffer, text.c_str(), static_cast<DWORD>(text.size()),
                                 COORD{static_cast<SHORT>(line.column), static_cast<SHORT>(line.line)}, &done);
  }
}

// One line outside the screen, padded to its width, in `attributes`.
void DrawLine(State& state, int line, const std::string& text, WORD attributes) {
  std::wstring wide = Wide(text);
  wide.resize(TextScreen::kColumns, L' ');
  const COORD at{static_cast<SHORT>(state.layout.left), static_cast<SHORT>(line)};
  DWORD done = 0;
  WriteConsoleOutputCharacterW(state.buffer, wide.c_str(), static_cast<DWORD>(wide.size()), at, &done);
  FillConsoleOutputAttribute(state.buffer, attributes, static_cast<DWORD>(wide.size()), at, &done);
}

// Writes the rows that changed, those of the band only when a band is shown.
void DrawChangedRows(State& state) {
  const TerminalLayout& layout = state.layout;
  const int lastShown = layout.firstRow + layout.rows - 1;
  for (RowRun run : TakeChangedRows(state.mirror, state.screen)) {
    run.first = std::max(run.first, layout.firstRow);
    run.last = std::min(run.last, lastShown);
    if (run.first > run.last) continue;
    const int rows = run.last - run.first + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows) * TextScreen::kColumns);
    for (int row = run.first; row <= run.last; ++row) {
      for (int column = 1; column <= TextScreen::kColumns; ++column) {
        const ConsoleCell& shown = state.mirror.shown[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
        CHAR_INFO& cell = cells[static_cast<std::size_t>((row - run.first) * TextScreen::kColumns + column - 1)];
        cell.Char.UnicodeChar = static_cast<WCHAR>(shown.character);
        cell.Attributes = shown.attributes;
      }
    }
    SMALL_RECT target{static_cast<SHORT>(layout.left), static_cast<SHORT>(layout.top + run.first - layout.firstRow),
                      static_cast<SHORT>(layout.left + TextScreen::kColumns - 1),
                      static_cast<SHORT>(layout.top + run.last - layout.firstRow)};
    WriteConsoleOutputW(state.buffer, cells.data(), COORD{TextScreen::kColumns, static_cast<SHORT>(rows)},
                        COORD{0, 0}, &target);
  }
}

void Show(State& state) {
  if (!state.open || state.gone) return;
  UpdateLayout(state);
  const bool note = state.layout.view == View::Note;
  const bool changed = state.screen.WriteCount() != state.presentedWrites;
  const std::string keyLine =
      state.layout.keyLine >= 0 && state.notes != nullptr ? KeyLineText(*state.notes, TextScreen::kColumns) : "";
  if (!state.redrawAll && (note || !changed) && keyLine == state.keyLineShown) return;
  if (state.redrawAll) {
    Blank(state);
    state.mirror.valid = false;
  }
  if (note) {
    DrawSizeNote(state);
  } else {
    DrawChangedRows(state);
    if (state.layout.positionLine >= 0) {
      DrawLine(state, state.layout.positionLine, BandPositionText(state.layout, true), ConsoleAttributes(15, 0));
    }
    if (state.layout.keyLine >= 0) DrawLine(state, state.layout.keyLine, keyLine, ConsoleAttributes(0, 7));
  }
  state.presentedWrites = state.screen.WriteCount();
  state.keyLineShown = keyLine;
  state.redrawAll = false;
}

// A key while the size note is up: Escape leaves (twice with unsaved changes), Enter asks for room.
void ActOnNoteKey(State& state, Key key);

void TakeEndSignal() {
  if (const int signal = gEndSignal.load(); signal != 0) throw KeyboardClosed(signal, "ended by a signal");
}

// Reads every input record waiting, without blocking, into decoded keys.
void ReadWaitingInput(State& state) {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(state.input, &count)) ConsoleGone(state);
  while (count > 0) {
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(state.input, records, std::min<DWORD>(count, std::size(records)), &got)) {
      ConsoleGone(state);
    }
    count -= std::min(count, got);
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        FitBufferToWindow(state);
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;  // mouse, focus and menu events
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const std::optional<Key> pc = PcKeyOfKeyEvent({.keyDown = key.bKeyDown != 0,
                                                     .repeatCount = key.wRepeatCount,
                                                     .virtualKey = key.wVirtualKeyCode,
                                                     .scanCode = key.wVirtualScanCode,
                                                     .character = static_cast<char16_t>(key.uChar.UnicodeChar),
                                                     .controlKeys = key.dwControlKeyState});
      if (!pc) continue;
      // Keys typed while the note is up are the note's.
      if (state.layout.view == View::Note) {
        ActOnNoteKey(state, *pc);
        continue;
      }
      for (int repeat = 0; repeat < std::max<int>(1, key.wRepeatCount); ++repeat) state.typed.push_back(*pc);
    }
  }
}

void ActOnNoteKey(State& state, Key key) {
  if (key == keys::Escape) {
    if (!Unsaved(state) || state.noteEscapes > 0) throw LeftFromSizeNote();
    state.noteEscapes = 1;
    state.redrawAll = true;
  } else if (key == keys::Enter) {
    AskForFullScreen(state);
    FitBufferToWindow(state);
  }
}

// The window may have been resized without the buffer changing (a window made
// smaller than its buffer): its size is checked whenever the program waits.
void CheckWindowSize(State& state) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(state.buffer, &info)) ConsoleGone(state);
  const SMALL_RECT window = WindowOf(info);
  if (window.Right - window.Left + 1 != state.columns || window.Bottom - window.Top + 1 != state.lines ||
      info.dwSize.X != state.columns || info.dwSize.Y != state.lines) {
    FitBufferToWindow(state);
  }
}

// The next key within `milliseconds` (-1: for ever, 0: only one already typed).
std::optional<Key> NextKey(State& state, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  if (!state.open || state.gone) throw KeyboardClosed(gEndSignal.load(), "the console is not open");
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  for (;;) {
    TakeEndSignal();
    if (!state.typed.empty()) {
      const Key key = state.typed.front();
      state.typed.pop_front();
      return key;
    }
    ReadWaitingInput(state);
    CheckWindowSize(state);
    Show(state);
    if (!state.typed.empty()) continue;
    DWORD wait = INFINITE;
    if (milliseconds >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      wait = static_cast<DWORD>(left);
    }
    const HANDLE events[] = {state.input, gWake};
    if (WaitForMultipleObjects(2, events, FALSE, wait) == WAIT_FAILED) ConsoleGone(state);
  }
}

}  // namespace

TerminalBackend::TerminalBackend(TextScreen& screen) : state_(std::make_unique<State>(screen)) {}

TerminalBackend::~TerminalBackend() {
  try {
    Close();
  } catch (...) {
    // A destructor gives back what it can and never throws.
  }
}

void TerminalBackend::Open() {
  State& state = *state_;
  if (state.open) return;
  const std::string cannot = "cannot use the console: ";
  state.input = GetStdHandle(STD_INPUT_HANDLE);
  state.userBuffer = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(state.input, &state.savedInputMode) ||
      !GetConsoleMode(state.userBuffer, &state.savedOutputMode) ||
      !GetConsoleScreenBufferInfo(state.userBuffer, &state.savedInfo)) {
    throw std::runtime_error(cannot + "standard input and output must both be a console window");
  }
  GetConsoleCursorInfo(state.userBuffer, &state.savedCursor);
  wchar_t title[1024] = L"";
  const DWORD titleLength = GetConsoleTitleW(title, static_cast<DWORD>(std::size(title)));
  state.savedTitle.assign(title, titleLength);

  state.buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (state.buffer == INVALID_HANDLE_VALUE) throw std::runtime_error(cannot + "no screen buffer of its own");
  if (gWake == nullptr) gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (gGivenBack == nullptr) gGivenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(gGivenBack);
  gEndSignal = 0;

  // Keys as key events: no line editing, no echo, and Ctrl+C not taken as an
  // end (Ctrl+Break always is); resizes as events; the mouse neither selects nor freezes output.
  if (!SetConsoleActiveScreenBuffer(state.buffer)) {
    CloseHandle(state.buffer);
    state.buffer = INVALID_HANDLE_VALUE;
    throw std::runtime_error(cannot + "its screen buffer cannot be shown");
  }
  SetConsoleMode(state.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  const CONSOLE_CURSOR_INFO hidden{.dwSize = state.savedCursor.dwSize ? state.savedCursor.dwSize : 25,
                                   .bVisible = FALSE};
  SetConsoleCursorInfo(state.buffer, &hidden);
  SetConsoleTitleW(L"kestedit");
  gCrashInput = state.input;
  gCrashOutput = state.userBuffer;
  gCrashInputMode = state.savedInputMode;
  gCrashRestores = true;
  state.savedCrashFilter = SetUnhandledExceptionFilter(OnCrash);
  state.savedAbortHandler = std::signal(SIGABRT, OnAbort);
  SetConsoleCtrlHandler(OnControl, TRUE);

  state.open = true;
  state.gone = false;
  state.typed.clear();
  state.waiting.reset();
  AskForFullScreen(state);
  FitBufferToWindow(state);
}

void TerminalBackend::Close() {
  State& state = *state_;
  if (!state.open) return;
  state.open = false;
  SetConsoleActiveScreenBuffer(state.userBuffer);
  // The window goes back to the size it had; the buffer must be large enough first when it grows.
  SetConsoleWindowInfo(state.userBuffer, TRUE, &state.savedInfo.srWindow);
  SetConsoleScreenBufferSize(state.userBuffer, state.savedInfo.dwSize);
  SetConsoleWindowInfo(state.userBuffer, TRUE, &state.savedInfo.srWindow);
  SetConsoleCursorPosition(state.userBuffer, state.savedInfo.dwCursorPosition);
  SetConsoleCursorInfo(state.userBuffer, &state.savedCursor);
  SetConsoleMode(state.userBuffer, state.savedOutputMode);
  SetConsoleMode(state.input, state.savedInputMode);
  SetConsoleTitleW(state.savedTitle.c_str());
  CloseHandle(state.buffer);
  state.buffer = INVALID_HANDLE_VALUE;
  gCrashRestores = false;
  SetUnhandledExceptionFilter(state.savedCrashFilter);
  std::signal(SIGABRT, state.savedAbortHandler);
  SetConsoleCtrlHandler(OnControl, FALSE);
  SetEvent(gGivenBack);
}

void TerminalBackend::Present() { Show(*state_); }

void TerminalBackend::Follow(const ScreenNotes& notes) {
  state_->notes = &notes;
  state_->redrawAll = true;
}

Key TerminalBackend::WaitKey() {
  State& state = *state_;
  if (state.waiting) return *std::exchange(state.waiting, std::nullopt);
  return *NextKey(state, -1);
}

std::optional<Key> TerminalBackend::ReadKey() {
  State& state = *state_;
  if (state.waiting) return std::exchange(state.waiting, std::nullopt);
  return NextKey(state, 0);
}

bool TerminalBackend::KeyWaitingWithin(int milliseconds) {
  State& state = *state_;
  if (!state.waiting) state.waiting = NextKey(state, milliseconds);
  return state.waiting.has_value();
}

}  // namespace kest
