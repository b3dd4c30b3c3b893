#include "console/terminal_frame.h"

#include <algorithm>
#include <bitset>
#include <chrono>

#include "console/key_line.h"
#include "console/terminal_output.h"

namespace kest {
namespace {

using Clock = std::chrono::steady_clock;

// How long a terminal may take to resize itself when asked, before the note says it did not.
constexpr auto kResizeWait = std::chrono::milliseconds(500);
// A second click on the same cell within this is a double click.
constexpr auto kDoubleClickWait = std::chrono::milliseconds(500);

}  // namespace

int MillisecondsUntil(Clock::time_point when) {
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count());
}

void TerminalFrame::Start(bool unicode) {
  unicode_ = unicode;
  size_ = {};
  redrawAll_ = true;
  noteEscapes_ = 0;
  resizeAsked_ = resizeRefused_ = false;
  titleShown_.clear();
  lastClick_ = {};
  keyLineShown_.clear();
  queue_.clear();
  TakeSize();
  UpdateLayout();
}

void TerminalFrame::Follow(const ScreenNotes& notes) {
  notes_ = &notes;
  redrawAll_ = true;
}

FocusRows TerminalFrame::Focus() const { return notes_ != nullptr ? notes_->focus : FocusRows{}; }

bool TerminalFrame::Unsaved() const { return notes_ != nullptr && notes_->Unsaved(); }

void TerminalFrame::TakeSize() {
  const std::optional<TerminalSize> size = platform_.NewSize();
  if (!size || *size == size_) return;
  size_ = *size;
  redrawAll_ = true;
  resizeAsked_ = resizeRefused_ = false;
}

// The layout for the terminal's size and the screens' focus; anything new is drawn afresh.
void TerminalFrame::UpdateLayout() {
  const TerminalLayout layout = LayoutFor(size_.lines, size_.columns, Focus(), layout_.firstRow);
  if (layout == layout_) return;
  if (layout.view != layout_.view) noteEscapes_ = 0;
  layout_ = layout;
  redrawAll_ = true;
}

NoteEscape TerminalFrame::NoteEscapeOf() const {
  if (!Unsaved()) return NoteEscape::Leaves;
  return noteEscapes_ > 0 ? NoteEscape::PressedOnce : NoteEscape::AsksTwice;
}

// A key while the size note is up: Escape leaves (twice with unsaved changes,
// and any other key between takes the first one back); Enter asks for room.
void TerminalFrame::ActOnNoteKey(Key key) {
  if (key == keys::Escape) {
    if (!Unsaved() || noteEscapes_ > 0) throw LeftFromSizeNote();
    noteEscapes_ = 1;
    redrawAll_ = true;
    return;
  }
  if (noteEscapes_ > 0) {
    noteEscapes_ = 0;
    redrawAll_ = true;
  }
  if (key == keys::Enter) {
    resizeAsked_ = true;
    resizeAskedAt_ = Clock::now();
    platform_.AskForWholeScreen();
  }
}

// Milliseconds until a resize asked for counts as refused (0: it does now), -1 when none is awaited;
// once it does, the note is drawn again saying so.
int TerminalFrame::UntilResizeRefused() {
  if (!resizeAsked_) return -1;
  const int left = std::max(0, MillisecondsUntil(resizeAskedAt_ + kResizeWait));
  if (left == 0) {
    resizeAsked_ = false;
    resizeRefused_ = true;
    redrawAll_ = true;
  }
  return left;
}

// A mouse event on the screen's cells: the terminal's line and column become
// the screen's row and column, a quick second click on a cell is a double click.
// A click off the screen is dropped; the wheel counts wherever the pointer is.
std::optional<Key> TerminalFrame::PlaceMouse(Key event) {
  const int row = event.row - 1 - layout_.top + layout_.firstRow;
  const int column = event.column - 1 - layout_.left + 1;
  const bool onScreen = row >= layout_.firstRow && row < layout_.firstRow + layout_.rows && column >= 1 &&
                        column <= TextScreen::kColumns;
  event.row = static_cast<std::int16_t>(onScreen ? row : 0);
  event.column = static_cast<std::int16_t>(onScreen ? column : 0);
  if (event.mouse != MouseAction::Click) return event;
  if (!onScreen) return std::nullopt;
  const Clock::time_point now = Clock::now();
  if (lastClick_.IsMouse() && lastClick_.row == event.row && lastClick_.column == event.column &&
      now - lastClickAt_ <= kDoubleClickWait) {
    lastClick_ = {};  // a third click starts again
    event.mouse = MouseAction::DoubleClick;
    return event;
  }
  lastClick_ = event;
  lastClickAt_ = now;
  return event;
}

void TerminalFrame::Take(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    // Keys typed while the screen cannot be shown are not acted on; the note takes its own.
    if (key.IsMouse()) {
      if (layout_.view == View::Note) continue;  // the note has nothing to click
      if (const std::optional<Key> placed = PlaceMouse(key)) queue_.push_back(*placed);
    } else if (layout_.view == View::Note) {
      ActOnNoteKey(key);
    } else {
      queue_.push_back(key);
    }
  }
}

// The rows of the band (or the whole screen) with a cell changed since the
// last update, in runs of neighbouring rows; every row when drawn afresh.
void TerminalFrame::DrawChangedRows() {
  const std::bitset<TextScreen::kRows> changed = screen_.TakeRowsChangedSinceTaken();
  const auto wanted = [&](int row) { return redrawAll_ || changed.test(static_cast<std::size_t>(row - 1)); };
  const int lastShown = layout_.firstRow + layout_.rows - 1;
  for (int row = layout_.firstRow; row <= lastShown; ++row) {
    if (!wanted(row)) continue;
    int last = row;
    while (last < lastShown && wanted(last + 1)) ++last;
    platform_.DrawRows(screen_, row, last, layout_.top + row - layout_.firstRow, layout_.left);
    row = last;
  }
}

// The lines outside the screen: where a band stands, and the key line.
void TerminalFrame::DrawLinesOutside(const std::string& keyLine) {
  if (layout_.positionLine >= 0) {
    platform_.DrawText(layout_.positionLine, layout_.left, BandPositionText(layout_, unicode_),
                       size_.columns - layout_.left, LineStyle::Position);
  }
  if (layout_.keyLine >= 0) platform_.DrawText(layout_.keyLine, 0, keyLine, KeyLineWidth(), LineStyle::Keys);
}

// A terminal wider than the screen gives the key line its whole width, from its first column.
int TerminalFrame::KeyLineWidth() const { return std::max(size_.columns, TextScreen::kColumns); }

void TerminalFrame::Show() {
  UpdateLayout();
  // The window title names the file and whether it is saved, where nothing on an 80 x 50 screen does.
  if (notes_ != nullptr && !notes_->fileName.empty()) {
    if (std::string title = WindowTitle(notes_->fileName, notes_->Unsaved()); title != titleShown_) {
      platform_.SetTitle(title);
      titleShown_ = std::move(title);
    }
  }
  const bool note = layout_.view == View::Note;
  const bool changed = screen_.WriteCount() != presentedWrites_;
  const std::string keyLine =
      layout_.keyLine >= 0 && notes_ != nullptr ? KeyLineText(*notes_, KeyLineWidth()) : std::string();
  if (!redrawAll_ && (note || !changed) && keyLine == keyLineShown_) return;
  platform_.BeginUpdate(redrawAll_);
  if (note) {
    for (const NoteLine& line : SizeNote(size_.lines, size_.columns, NoteEscapeOf(), resizeRefused_)) {
      platform_.DrawText(line.line, line.column, line.text, 0, LineStyle::Note);
    }
  } else {
    DrawChangedRows();
    DrawLinesOutside(keyLine);
  }
  presentedWrites_ = screen_.WriteCount();
  keyLineShown_ = keyLine;
  platform_.EndUpdate();
  redrawAll_ = false;
}

std::optional<Key> TerminalFrame::NextKey(int milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  bool lookedOnce = false;  // a timed wait looks at the terminal at least once, even with no time left
  for (;;) {
    // Keys already read are taken at once; signals and size are looked at
    // before the program waits again.
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return key;
    }
    platform_.TakeEndSignal();
    TakeSize();
    const int untilRefused = UntilResizeRefused();
    Show();
    int wait = milliseconds < 0 ? -1 : MillisecondsUntil(deadline);
    if (milliseconds >= 0 && wait <= 0) {
      if (lookedOnce) return std::nullopt;
      wait = 0;
    }
    // Woken when a resize asked for is due, to say so if it did not come.
    if (untilRefused > 0) wait = wait < 0 ? untilRefused : std::min(wait, untilRefused);
    lookedOnce = true;
    // What the screen now shows is made to last before the program waits on the user.
    if (notes_ != nullptr && notes_->beforeWait) notes_->beforeWait();
    incoming_.clear();
    platform_.WaitForKeys(wait, incoming_);
    Take(incoming_);
  }
}

bool TerminalFrame::KeyWaitingWithin(int milliseconds) {
  if (queue_.empty()) {
    if (const std::optional<Key> key = NextKey(milliseconds)) queue_.push_front(*key);
  }
  return !queue_.empty();
}

}  // namespace kest
