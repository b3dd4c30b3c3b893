// The terminal frame: what every backend does around the 80 x 50 screen.
// It lays the screen out on the terminal's size, follows the screens' focus
// with a band, shows the key line and the size note (and takes the note's
// keys), decides when something is to be shown, and queues the keys read and
// the mouse events placed on the screen's cells. A platform supplies only its
// size, drawing, waiting and reading.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/screen_notes.h"
#include "console/terminal_layout.h"
#include "console/text_screen.h"

namespace kest {

/// A terminal's size in lines and columns.
struct TerminalSize {
  int lines = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

/// Whole milliseconds from now until `when`, rounded up: 0 or less once it has come.
int MillisecondsUntil(std::chrono::steady_clock::time_point when);

/// How a line outside the screen is drawn.
enum class LineStyle {
  Note,      ///< the size note: the terminal's plain colours
  Position,  ///< the band's position line: bold
  Keys,      ///< the key line: reverse
};

/// What a platform does for the frame. Lines and columns count from 0.
class TerminalPlatform {
 public:
  virtual ~TerminalPlatform() = default;

  /// The terminal's size when it may have changed since the last call (always on the first); nothing otherwise.
  virtual std::optional<TerminalSize> NewSize() = 0;
  /// Starts an update; `whole`: the terminal is cleared and everything is drawn afresh.
  virtual void BeginUpdate(bool whole) = 0;
  /// Draws rows `firstRow` to `lastRow` of `screen` from terminal line `line`, its column 1 at `column`.
  virtual void DrawRows(const TextScreen& screen, int firstRow, int lastRow, int line, int column) = 0;
  /// Draws UTF-8 `text` at (line, column) in `style`, then blanks to `width` cells.
  virtual void DrawText(int line, int column, std::string_view text, int width, LineStyle style) = 0;
  /// Sends what this update drew.
  virtual void EndUpdate() = 0;
  /// Waits up to `milliseconds` (-1: for ever) for input and appends the keys it
  /// brings; returns with none when the time is up or a signal came.
  virtual void WaitForKeys(int milliseconds, std::vector<Key>& keys) = 0;
  /// Throws KeyboardClosed when a signal has asked the program to end.
  virtual void TakeEndSignal() = 0;
  /// Asks the terminal to make room for the whole screen (Enter in the size note).
  virtual void AskForWholeScreen() = 0;
  /// Sets the window title where the terminal takes one; the title it had is put back when it is given back.
  virtual void SetTitle(std::string_view /*title*/) {}
};

/// The frame around the screen on one platform.
class TerminalFrame {
 public:
  TerminalFrame(TextScreen& screen, TerminalPlatform& platform) : screen_(screen), platform_(platform) {}

  /// Starts afresh on a newly taken terminal: everything drawn again, no keys waiting.
  /// `unicode`: the terminal shows more than ASCII on the lines outside the screen.
  void Start(bool unicode);
  /// Reads the screens' focus and keys from `notes` from now on.
  void Follow(const ScreenNotes& notes);
  /// Shows what changed since the last time, if anything.
  void Show();

  /// The next key within `milliseconds` (-1: for ever, 0: only one already typed); a mouse
  /// event comes placed on the screen's row and column (0 and 0 off the screen).
  std::optional<Key> NextKey(int milliseconds);
  /// True when a key comes within `milliseconds`; it is left for the next NextKey.
  bool KeyWaitingWithin(int milliseconds);

  /// Where the screen stands now.
  const TerminalLayout& Layout() const { return layout_; }

 private:
  FocusRows Focus() const;
  bool Unsaved() const;
  void TakeSize();
  void UpdateLayout();
  NoteEscape NoteEscapeOf() const;
  void ActOnNoteKey(Key key);
  void Take(const std::vector<Key>& keys);
  std::optional<Key> PlaceMouse(Key event);
  int UntilResizeRefused();
  void DrawChangedRows();
  void DrawLinesOutside(const std::string& keyLine);
  /// The key line's width: the terminal's, and never less than the screen's.
  int KeyLineWidth() const;

  TextScreen& screen_;
  TerminalPlatform& platform_;
  const ScreenNotes* notes_ = nullptr;
  std::string titleShown_;  ///< the window title last set, empty before the first
  bool unicode_ = true;
  TerminalSize size_;
  TerminalLayout layout_;
  bool redrawAll_ = true;
  std::uint64_t presentedWrites_ = 0;
  std::string keyLineShown_;
  int noteEscapes_ = 0;  // Escapes pressed in the size note while changes are unsaved
  bool resizeAsked_ = false;  // Enter in the size note asked for room, and the size has not changed since
  bool resizeRefused_ = false;  // ... and it did not change in time: the note says how to resize by hand
  std::chrono::steady_clock::time_point resizeAskedAt_{};
  Key lastClick_{};  // the last click on the screen, and when: a second one soon on its cell is a double click
  std::chrono::steady_clock::time_point lastClickAt_{};
  std::deque<Key> queue_;     // keys read, not yet taken
  std::vector<Key> incoming_;  // kept from one read to the next: no allocation per key
};

}  // namespace kest
