// The terminal backend for the Windows console, and the only file besides
// signals_windows.cpp that includes windows.h. What is shown is decided by
// the frame (terminal_frame.h); keys and cells by the plain functions of
// windows_keys.h and windows_cells.h; this file does the console's plumbing.
//
// The program draws into a screen buffer of its own, so the user's buffer,
// with its text, size and cursor, is untouched and shown again at the end.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/signals_windows.h"
#include "console/terminal_platform.h"
#include "console/windows_cells.h"
#include "console/windows_keys.h"
#include "text/cp437.h"

namespace kest {
namespace {

static_assert(control_keys::RightAlt == RIGHT_ALT_PRESSED && control_keys::LeftAlt == LEFT_ALT_PRESSED &&
              control_keys::RightCtrl == RIGHT_CTRL_PRESSED && control_keys::LeftCtrl == LEFT_CTRL_PRESSED &&
              control_keys::Shift == SHIFT_PRESSED && control_keys::Enhanced == ENHANCED_KEY);
static_assert(mouse_bits::LeftButton == FROM_LEFT_1ST_BUTTON_PRESSED && mouse_bits::Moved == MOUSE_MOVED &&
              mouse_bits::DoubleClick == DOUBLE_CLICK && mouse_bits::Wheeled == MOUSE_WHEELED &&
              mouse_bits::Sideways == MOUSE_HWHEELED);
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// UTF-8 text (the notes, the key line) as the console's UTF-16; a malformed byte shows as "?".
std::wstring Wide(std::string_view text) {
  std::wstring wide;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = NextUtf8Character(text, at);
    wide += character && *character < 0x10000 ? static_cast<wchar_t>(*character) : L'?';
  }
  return wide;
}

WORD AttributesOfLine(LineStyle style) {
  switch (style) {
    case LineStyle::Note:
      return ConsoleAttributes(7, 0);
    case LineStyle::Position:
      return ConsoleAttributes(15, 0);
    case LineStyle::Keys:
      return ConsoleAttributes(0, 7);
  }
  return ConsoleAttributes(7, 0);
}

SMALL_RECT WindowOf(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow; }

struct WindowsConsole final : TerminalBackend::Platform {
  explicit WindowsConsole(TextScreen& shown) : Platform(shown) {}

  void Open() override;
  void Close() override;
  bool Usable() const override { return open && !gone; }
  int EndSignalNow() const override;

  std::optional<TerminalSize> NewSize() override;
  void BeginUpdate(bool whole) override;
  void DrawRows(const TextScreen& shown, int firstRow, int lastRow, int line, int column) override;
  void DrawText(int line, int column, std::string_view text, int width, LineStyle style) override;
  void EndUpdate() override {}
  void WaitForKeys(int milliseconds, std::vector<Key>& keys) override;
  void TakeEndSignal() override;
  void AskForWholeScreen() override;

  [[noreturn]] void ConsoleGone();
  void FitBufferToWindow();
  void ReadWaitingInput(std::vector<Key>& keys);

  bool open = false;
  bool gone = false;  // the console went away: nothing more can be shown or read

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE userBuffer = INVALID_HANDLE_VALUE;  // the buffer the program was started with
  HANDLE buffer = INVALID_HANDLE_VALUE;      // the program's own

  DWORD savedInputMode = 0;
  std::uint32_t mouseButtons = 0;  // the mouse buttons held, as the last mouse event left them
  DWORD savedOutputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO savedInfo{};
  CONSOLE_CURSOR_INFO savedCursor{};
  std::wstring savedTitle;
  SavedConsoleEnds savedEnds;

  TerminalSize size;
  bool sizeChanged = true;  // the buffer was fitted to its window since the frame last asked
  std::vector<CHAR_INFO> cells;  // kept from one update to the next
};

[[noreturn]] void WindowsConsole::ConsoleGone() {
  gone = true;
  throw KeyboardClosed(0, "the console is gone");
}

// Makes the program's buffer exactly as large as its window, so there are no
// scroll bars and the window's size is the screen's.
void WindowsConsole::FitBufferToWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) ConsoleGone();
  const SMALL_RECT window = WindowOf(info);
  const SHORT columns = static_cast<SHORT>(window.Right - window.Left + 1);
  const SHORT lines = static_cast<SHORT>(window.Bottom - window.Top + 1);
  if (info.dwSize.X != columns || info.dwSize.Y != lines) {
    const SMALL_RECT home{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(lines - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &home);
    SetConsoleScreenBufferSize(buffer, COORD{columns, lines});
  }
  size = {.lines = lines, .columns = columns};
  sizeChanged = true;
}

// The window may have been resized without the buffer changing (a window made
// smaller than its buffer): its size is checked whenever the program waits.
std::optional<TerminalSize> WindowsConsole::NewSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) ConsoleGone();
  const SMALL_RECT window = WindowOf(info);
  if (window.Right - window.Left + 1 != size.columns || window.Bottom - window.Top + 1 != size.lines ||
      info.dwSize.X != size.columns || info.dwSize.Y != size.lines) {
    FitBufferToWindow();
  }
  if (!sizeChanged) return std::nullopt;
  sizeChanged = false;
  return size;
}

// Asks for a window of at least 80 x 50 where the display has room for it;
// a larger window stays as it is, and a smaller one shows the size note.
void WindowsConsole::AskForWholeScreen() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(buffer, &info)) {
    const COORD largest = GetLargestConsoleWindowSize(buffer);
    const SMALL_RECT window = WindowOf(info);
    SHORT columns = std::max<SHORT>(static_cast<SHORT>(window.Right - window.Left + 1), TextScreen::kColumns);
    SHORT lines = std::max<SHORT>(static_cast<SHORT>(window.Bottom - window.Top + 1), TextScreen::kRows);
    if (largest.X > 0) columns = std::min(columns, largest.X);
    if (largest.Y > 0) lines = std::min(lines, largest.Y);
    // The buffer must hold the window before the window may grow.
    const COORD grown{std::max(info.dwSize.X, columns), std::max(info.dwSize.Y, lines)};
    SetConsoleScreenBufferSize(buffer, grown);
    const SMALL_RECT wanted{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(lines - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &wanted);
  }
  FitBufferToWindow();
}

void WindowsConsole::BeginUpdate(bool whole) {
  if (!whole) return;
  const DWORD count = static_cast<DWORD>(size.lines) * static_cast<DWORD>(size.columns);
  DWORD done = 0;
  FillConsoleOutputCharacterW(buffer, L' ', count, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(buffer, ConsoleAttributes(7, 0), count, COORD{0, 0}, &done);
}

void WindowsConsole::DrawRows(const TextScreen& shown, int firstRow, int lastRow, int line, int column) {
  const int rows = lastRow - firstRow + 1;
  cells.resize(static_cast<std::size_t>(rows) * TextScreen::kColumns);
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      const ConsoleCell cell = ConsoleCellOf(shown.At(row, c));
      CHAR_INFO& drawn = cells[static_cast<std::size_t>((row - firstRow) * TextScreen::kColumns + c - 1)];
      drawn.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
      drawn.Attributes = cell.attributes;
    }
  }
  SMALL_RECT target{static_cast<SHORT>(column), static_cast<SHORT>(line),
                    static_cast<SHORT>(column + TextScreen::kColumns - 1), static_cast<SHORT>(line + rows - 1)};
  WriteConsoleOutputW(buffer, cells.data(), COORD{TextScreen::kColumns, static_cast<SHORT>(rows)}, COORD{0, 0},
                      &target);
}

void WindowsConsole::DrawText(int line, int column, std::string_view text, int width, LineStyle style) {
  std::wstring wide = Wide(text);
  const std::size_t room = static_cast<std::size_t>(std::max(0, size.columns - column));
  if (std::ssize(wide) < width) wide.resize(static_cast<std::size_t>(width), L' ');
  wide.resize(std::min(wide.size(), room));
  const COORD at{static_cast<SHORT>(column), static_cast<SHORT>(line)};
  DWORD done = 0;
  WriteConsoleOutputCharacterW(buffer, wide.c_str(), static_cast<DWORD>(wide.size()), at, &done);
  FillConsoleOutputAttribute(buffer, AttributesOfLine(style), static_cast<DWORD>(wide.size()), at, &done);
}

int WindowsConsole::EndSignalNow() const { return ConsoleEndSignal(); }

void WindowsConsole::TakeEndSignal() {
  if (const int signal = ConsoleEndSignal(); signal != 0) throw KeyboardClosed(signal, "ended by a signal");
}

// Reads every input record waiting, without blocking, into keys.
void WindowsConsole::ReadWaitingInput(std::vector<Key>& keys) {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(input, &count)) ConsoleGone();
  while (count > 0) {
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(input, records, std::min<DWORD>(count, std::size(records)), &got)) ConsoleGone();
    count -= std::min(count, got);
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        FitBufferToWindow();
        continue;
      }
      if (record.EventType == MOUSE_EVENT) {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        const std::optional<Key> event = PcKeyOfMouseEvent({.column = mouse.dwMousePosition.X,
                                                            .line = mouse.dwMousePosition.Y,
                                                            .buttons = mouse.dwButtonState,
                                                            .flags = mouse.dwEventFlags},
                                                           mouseButtons);
        if (event) keys.push_back(*event);
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;  // focus and menu events
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const std::optional<Key> pc = PcKeyOfKeyEvent({.keyDown = key.bKeyDown != 0,
                                                     .repeatCount = key.wRepeatCount,
                                                     .virtualKey = key.wVirtualKeyCode,
                                                     .scanCode = key.wVirtualScanCode,
                                                     .character = static_cast<char16_t>(key.uChar.UnicodeChar),
                                                     .controlKeys = key.dwControlKeyState});
      if (!pc) continue;
      keys.insert(keys.end(), static_cast<std::size_t>(std::max<int>(1, key.wRepeatCount)), *pc);  // a held key repeats
    }
  }
}

void WindowsConsole::WaitForKeys(int milliseconds, std::vector<Key>& keys) {
  ReadWaitingInput(keys);
  if (!keys.empty() || sizeChanged || milliseconds == 0) return;
  const HANDLE events[] = {input, ConsoleWakeEvent()};
  const DWORD wait = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  if (WaitForMultipleObjects(2, events, FALSE, wait) == WAIT_FAILED) ConsoleGone();
  ReadWaitingInput(keys);
}

void WindowsConsole::Open() {
  if (open) return;
  const std::string cannot = "cannot use the console: ";
  input = GetStdHandle(STD_INPUT_HANDLE);
  userBuffer = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(input, &savedInputMode) ||
      !GetConsoleMode(userBuffer, &savedOutputMode) ||
      !GetConsoleScreenBufferInfo(userBuffer, &savedInfo)) {
    throw std::runtime_error(cannot + "standard input and output must both be a console window");
  }
  GetConsoleCursorInfo(userBuffer, &savedCursor);
  wchar_t title[1024] = L"";
  const DWORD titleLength = GetConsoleTitleW(title, static_cast<DWORD>(std::size(title)));
  savedTitle.assign(title, titleLength);

  buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer == INVALID_HANDLE_VALUE) throw std::runtime_error(cannot + "no screen buffer of its own");

  // Keys as key events: no line editing, no echo, and Ctrl+C not taken as an
  // end (Ctrl+Break always is); resizes and the mouse as events (the buffer
  // stands at the window's corner, so its cells are the window's); the mouse
  // neither selects nor freezes output.
  if (!SetConsoleActiveScreenBuffer(buffer)) {
    CloseHandle(buffer);
    buffer = INVALID_HANDLE_VALUE;
    throw std::runtime_error(cannot + "its screen buffer cannot be shown");
  }
  SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
  mouseButtons = 0;
  const CONSOLE_CURSOR_INFO hidden{.dwSize = savedCursor.dwSize ? savedCursor.dwSize : 25,
                                   .bVisible = FALSE};
  SetConsoleCursorInfo(buffer, &hidden);
  SetConsoleTitleW(L"kestedit");
  CatchConsoleEnds(savedEnds, input, savedInputMode, userBuffer);

  open = true;
  gone = false;
  AskForWholeScreen();
  frame.Start(true);
}

void WindowsConsole::Close() {
  if (!open) return;
  open = false;
  SetConsoleActiveScreenBuffer(userBuffer);
  // The window goes back to the size it had; the buffer must be large enough first when it grows.
  SetConsoleWindowInfo(userBuffer, TRUE, &savedInfo.srWindow);
  SetConsoleScreenBufferSize(userBuffer, savedInfo.dwSize);
  SetConsoleWindowInfo(userBuffer, TRUE, &savedInfo.srWindow);
  SetConsoleCursorPosition(userBuffer, savedInfo.dwCursorPosition);
  SetConsoleCursorInfo(userBuffer, &savedCursor);
  SetConsoleMode(userBuffer, savedOutputMode);
  // Keys typed ahead and never read would reach the shell as typed text.
  FlushConsoleInputBuffer(input);
  SetConsoleMode(input, savedInputMode);
  SetConsoleTitleW(savedTitle.c_str());
  CloseHandle(buffer);
  buffer = INVALID_HANDLE_VALUE;
  ReleaseConsoleEnds(savedEnds);
}

}  // namespace

std::unique_ptr<TerminalBackend::Platform> MakeTerminalPlatform(TextScreen& screen) {
  return std::make_unique<WindowsConsole>(screen);
}

}  // namespace kest
