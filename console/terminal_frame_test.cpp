#include "console/terminal_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "console/colours.h"
#include "text/cp437.h"

namespace kest {
namespace {

/// Rows `first` to `last` drawn in one call.
struct RowRun {
  int first;
  int last;
  friend bool operator==(const RowRun&, const RowRun&) = default;
};

/// A terminal of any size that keeps what is drawn on it as text, and plays scripted keys.
class FakePlatform : public TerminalPlatform {
 public:
  explicit FakePlatform(TerminalSize size) { Resize(size); }

  void Resize(TerminalSize size) {
    size_ = size;
    resized_ = true;
  }
  void Type(std::vector<Key> keys) { script_.push_back(std::move(keys)); }

  std::optional<TerminalSize> NewSize() override {
    if (!resized_) return std::nullopt;
    resized_ = false;
    return size_;
  }
  void BeginUpdate(bool whole) override {
    ++updates;
    wholeUpdates += whole ? 1 : 0;
    runs.clear();
    if (whole) lines.assign(static_cast<std::size_t>(size_.lines), std::u32string(size_.columns, U' '));
  }
  void DrawRows(const TextScreen& screen, int firstRow, int lastRow, int line, int column) override {
    runs.push_back({firstRow, lastRow});
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int c = 1; c <= TextScreen::kColumns; ++c) Put(line + row - firstRow, column + c - 1, Cp437ToUnicode(screen.CodeAt(row, c)));
    }
  }
  void DrawText(int line, int column, std::string_view text, int width, LineStyle style) override {
    styles.push_back(style);
    int at = column;
    for (std::size_t next = 0; next < text.size();) Put(line, at++, NextUtf8Character(text, next).value_or(U'?'));
    while (at < column + width) Put(line, at++, U' ');
  }
  void EndUpdate() override {}
  void WaitForKeys(int milliseconds, std::vector<Key>& keys) override {
    waits.push_back(milliseconds);
    if (script_.empty()) {
      if (milliseconds < 0) throw KeyboardClosed(0, "the script has ended");
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));  // nothing comes in the time
      return;
    }
    keys = std::move(script_.front());
    script_.pop_front();
  }
  void TakeEndSignal() override {}
  void AskForWholeScreen() override { ++wholeScreenAsked; }
  void SetTitle(std::string_view title) override { titles.emplace_back(title); }

  /// The text shown on terminal line `line` (0-based), blanks at the end left out.
  std::string Line(int line) const {
    std::string text;
    for (char32_t character : lines.at(static_cast<std::size_t>(line))) AppendUtf8(text, character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  int updates = 0;
  int wholeUpdates = 0;
  int wholeScreenAsked = 0;
  std::vector<RowRun> runs;  // of the last update
  std::vector<LineStyle> styles;
  std::vector<int> waits;  // the time each wait for keys was given
  std::vector<std::u32string> lines;
  std::vector<std::string> titles;  // each window title set, in order

 private:
  void Put(int line, int column, char32_t character) {
    if (line < 0 || line >= size_.lines || column < 0 || column >= size_.columns) return;
    lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)] = character;
  }

  TerminalSize size_;
  bool resized_ = true;
  std::deque<std::vector<Key>> script_;
};

/// A frame on a fake terminal, the screens' notes beside it.
struct FrameRun {
  explicit FrameRun(TerminalSize size) : platform(size) {
    notes.work = [this] { return WorkStatus{.unsaved = modified}; };
    frame.Follow(notes);
    frame.Start(true);
  }
  void MarkUnsaved() { modified = true; }

  TextScreen screen;
  FakePlatform platform;
  TerminalFrame frame{screen, platform};
  ScreenNotes notes;
  bool modified = false;
};

TEST(TerminalFrame, OnlyChangedRowsAreDrawnInRunsOfNeighbours) {
  FrameRun run({.lines = 50, .columns = 80});
  run.frame.Show();
  EXPECT_EQ(run.platform.wholeUpdates, 1);
  EXPECT_EQ(run.platform.runs, (std::vector<RowRun>{{1, 50}})) << "the first showing draws all";
  run.frame.Show();
  EXPECT_EQ(run.platform.updates, 1) << "nothing changed, nothing drawn";

  run.screen.SetCursor(3, 80);
  run.screen.Print("x");  // row 3 only
  run.screen.SetCursor(5, 1);
  run.screen.Print("y");
  run.screen.SetCursor(6, 40);
  run.screen.SetColours(White, Blue);
  run.screen.Print(" ");  // a blank that only changes colour
  run.screen.SetCursor(50, 80);
  run.screen.Print("z");
  run.frame.Show();
  EXPECT_EQ(run.platform.runs, (std::vector<RowRun>{{3, 3}, {5, 6}, {50, 50}}));
  EXPECT_EQ(run.platform.Line(2), std::string(79, ' ') + "x");

  // Printing what is already there draws nothing.
  run.screen.SetColours(LightGrey, Black);
  run.screen.SetCursor(3, 80);
  run.screen.Print("x");
  run.frame.Show();
  EXPECT_TRUE(run.platform.runs.empty());

  run.platform.Resize({.lines = 60, .columns = 100});  // the terminal shows nothing of it after a resize
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt);
  EXPECT_EQ(run.platform.wholeUpdates, 2);
  EXPECT_EQ(run.platform.runs, (std::vector<RowRun>{{1, 50}}));
  EXPECT_EQ(run.platform.Line(5 + 2), std::string(10 + 79, ' ') + "x") << "centred: 5 lines down, 10 columns in";
}

TEST(TerminalFrame, ABandFollowsTheFocusWithItsPositionAndKeyLines) {
  FrameRun run({.lines = 30, .columns = 80});
  constexpr KeyHint kHints[] = {{.key = "Enter", .does = "edit"}, {.key = "Esc", .does = "back"}};
  run.notes.keys = kHints;
  run.notes.focus = FocusRows{.top = 40, .bottom = 45, .row = 42};
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    run.screen.SetCursor(row, 1);
    run.screen.Print("row " + std::to_string(row));
  }
  run.frame.Show();
  const TerminalLayout& layout = run.frame.Layout();
  ASSERT_EQ(layout.view, View::Band);
  EXPECT_LE(layout.firstRow, 40);
  EXPECT_GE(layout.firstRow + layout.rows - 1, 45);
  EXPECT_EQ(run.platform.runs, (std::vector<RowRun>{{layout.firstRow, layout.firstRow + layout.rows - 1}}));
  EXPECT_EQ(run.platform.Line(layout.top), "row " + std::to_string(layout.firstRow));
  EXPECT_EQ(run.platform.Line(layout.positionLine), BandPositionText(layout, true));
  EXPECT_EQ(run.platform.Line(layout.keyLine).substr(0, 22), "Enter edit  Esc back");
  EXPECT_EQ(run.platform.styles, (std::vector<LineStyle>{LineStyle::Position, LineStyle::Keys}));

  // A screen that publishes other keys changes the key line alone.
  constexpr KeyHint kOther[] = {{.key = "F1", .does = "help"}};
  run.notes.keys = kOther;
  run.frame.Show();
  EXPECT_EQ(run.platform.updates, 2);
  EXPECT_TRUE(run.platform.runs.empty());
  EXPECT_EQ(run.platform.Line(layout.keyLine).substr(0, 7), "F1 help");

  run.notes.focus = FocusRows{.top = 1, .bottom = 3, .row = 2};
  run.frame.Show();
  EXPECT_EQ(run.frame.Layout().firstRow, 1) << "the band moves to the focus, drawn afresh";
  EXPECT_EQ(run.platform.wholeUpdates, 2);
}

TEST(TerminalFrame, KeysComeInTheOrderTypedAndOneFoundWaitingIsKept) {
  FrameRun run({.lines = 50, .columns = 80});
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt);
  run.platform.Type({keys::Down, keys::Up});
  run.platform.Type({keys::Enter});
  EXPECT_TRUE(run.frame.KeyWaitingWithin(0));
  EXPECT_TRUE(run.frame.KeyWaitingWithin(0)) << "the key found waits for the next read";
  EXPECT_EQ(run.frame.NextKey(-1), keys::Down);
  EXPECT_EQ(run.frame.NextKey(-1), keys::Up);
  EXPECT_EQ(run.frame.NextKey(-1), keys::Enter);
  EXPECT_THROW(run.frame.NextKey(-1), KeyboardClosed);
}

TEST(TerminalFrame, TheHookBeforeAWaitRunsOnceTheScreenIsShownAndNotForAKeyAlreadyRead) {
  FrameRun run({.lines = 50, .columns = 80});
  std::vector<std::string> order;  // what the platform had been asked to do when the hook ran
  run.notes.beforeWait = [&] {
    order.push_back(std::to_string(run.platform.updates) + " updates, " + std::to_string(run.platform.waits.size()) +
                    " waits");
  };
  run.platform.Type({keys::Down, keys::Up});
  EXPECT_EQ(run.frame.NextKey(-1), keys::Down);
  EXPECT_EQ(run.frame.NextKey(-1), keys::Up);  // read with the first: no wait, no hook
  EXPECT_EQ(order, (std::vector<std::string>{"1 updates, 0 waits"}));
  run.screen.SetCursor(5, 5);
  run.screen.Print("changed");
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt);
  EXPECT_EQ(order, (std::vector<std::string>{"1 updates, 0 waits", "2 updates, 1 waits"}));
}

// The size note's keys: Escape leaves (twice with unsaved changes, and any
// key between takes the first Escape back); Enter asks for room; the
// screens never see a key typed while the note is up.
TEST(TerminalFrame, TheSizeNoteTakesItsOwnKeys) {
  struct Case {
    const char* what;
    bool unsaved;
    std::vector<Key> keys;
    bool leaves;
    NoteEscape shows;  // what the note then says of Escape
    int wholeScreenAsked;
  };
  const Case cases[] = {
      {"nothing unsaved: one Escape leaves", false, {keys::Escape}, true, NoteEscape::Leaves, 0},
      {"unsaved: one Escape asks for another", true, {keys::Escape}, false, NoteEscape::PressedOnce, 0},
      {"unsaved: two Escapes leave", true, {keys::Escape, keys::Escape}, true, NoteEscape::PressedOnce, 0},
      {"unsaved: a key between takes the first back", true, {keys::Escape, keys::Down}, false, NoteEscape::AsksTwice, 0},
      {"unsaved: Escape, a key, Escape asks once more", true, {keys::Escape, keys::Down, keys::Escape}, false,
       NoteEscape::PressedOnce, 0},
      {"Enter asks for room; other keys do nothing", false, {keys::Enter, keys::Down, Key::Ordinary(' ')}, false,
       NoteEscape::Leaves, 1},
      {"unsaved: Enter between takes the first Escape back", true, {keys::Escape, keys::Enter, keys::Escape}, false,
       NoteEscape::PressedOnce, 1},
  };
  for (const Case& c : cases) {
    FrameRun run({.lines = 40, .columns = 70});
    if (c.unsaved) run.MarkUnsaved();
    run.platform.Type(c.keys);
    if (c.leaves) {
      EXPECT_THROW(run.frame.NextKey(0), LeftFromSizeNote) << c.what;
      continue;
    }
    EXPECT_EQ(run.frame.NextKey(0), std::nullopt) << c.what;
    EXPECT_EQ(run.platform.wholeScreenAsked, c.wholeScreenAsked) << c.what;
    run.frame.Show();
    for (const NoteLine& line : SizeNote(40, 70, c.shows)) {
      EXPECT_EQ(run.platform.Line(line.line), std::string(static_cast<std::size_t>(line.column), ' ') + line.text)
          << c.what;
    }
  }
}

// After Enter asks for room, a terminal that has not changed size within half a
// second did not resize itself: the note then says how to enlarge it by hand.
// The frame waits for that moment; it never spins.
TEST(TerminalFrame, TheSizeNoteSaysWhenTheTerminalDidNotResize) {
  const std::string refused = "this terminal did not resize itself when asked:";
  const auto noteSays = [](const FakePlatform& platform, const std::string& text) {
    for (int line = 0; line < 40; ++line) {
      if (platform.Line(line).find(text) != std::string::npos) return true;
    }
    return false;
  };
  FrameRun run({.lines = 40, .columns = 70});
  run.platform.Type({keys::Enter});
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt);
  EXPECT_FALSE(noteSays(run.platform, refused)) << "not before the half second is up";
  run.platform.waits.clear();
  EXPECT_EQ(run.frame.NextKey(800), std::nullopt);
  EXPECT_TRUE(noteSays(run.platform, refused));
  EXPECT_TRUE(noteSays(run.platform, "enlarge its window by hand or choose a smaller font"));
  ASSERT_FALSE(run.platform.waits.empty());
  EXPECT_GT(run.platform.waits.front(), 0);
  EXPECT_LE(run.platform.waits.front(), 500) << "woken when the resize is due, not at the caller's end";
  EXPECT_LE(run.platform.waits.size(), 3U) << "no busy loop";
  run.platform.waits.clear();
  run.platform.Type({Key::Ordinary(' ')});
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt);
  EXPECT_TRUE(noteSays(run.platform, refused)) << "the note keeps saying so";

  // A terminal that did resize (here to another size still too small) has its ordinary note again.
  run.platform.Type({keys::Enter});
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt);
  run.platform.Resize({.lines = 41, .columns = 72});
  EXPECT_EQ(run.frame.NextKey(700), std::nullopt);
  EXPECT_FALSE(noteSays(run.platform, refused));
  EXPECT_TRUE(noteSays(run.platform, "Enter asks the terminal to resize itself"));
}

// Mouse events come to the screens on the screen's own cells, wherever the
// frame has put the screen: whole, centred or as a band.
TEST(TerminalFrame, MouseEventsArePlacedOnTheScreensCells) {
  const auto click = [](int row, int column) { return Key::Mouse(MouseAction::Click, row, column); };
  const auto wheel = [](int row, int column) { return Key::Mouse(MouseAction::WheelDown, row, column); };
  struct Case {
    const char* what;
    TerminalSize size;
    int focusRow;
    Key sent;                    // at the terminal's line and column, from 1
    std::optional<Key> placed;   // on the screen's row and column
  };
  // 60 x 100 centres the screen 5 lines down and 10 columns in; 24 x 80 is a
  // band of 22 rows, which a focus on row 40 brings down to rows 19 to 40.
  const Case cases[] = {
      {"whole: the first cell", {50, 80}, 1, click(1, 1), click(1, 1)},
      {"whole: the last cell", {50, 80}, 1, click(50, 80), click(50, 80)},
      {"centred: the first cell", {60, 100}, 1, click(6, 11), click(1, 1)},
      {"centred: the last cell", {60, 100}, 1, click(55, 90), click(50, 80)},
      {"centred: above the screen", {60, 100}, 1, click(5, 40), std::nullopt},
      {"centred: left of the screen", {60, 100}, 1, click(20, 10), std::nullopt},
      {"centred: right of the screen", {60, 100}, 1, click(20, 91), std::nullopt},
      {"centred: below the screen", {60, 100}, 1, click(56, 40), std::nullopt},
      {"centred: the wheel anywhere", {60, 100}, 1, wheel(2, 2), wheel(0, 0)},
      {"centred: the wheel on the screen", {60, 100}, 1, wheel(30, 50), wheel(25, 40)},
      {"band: its first line", {24, 80}, 40, click(1, 1), click(19, 1)},
      {"band: its last line", {24, 80}, 40, click(22, 80), click(40, 80)},
      {"band: the position line", {24, 80}, 40, click(23, 5), std::nullopt},
      {"band: the key line", {24, 80}, 40, click(24, 5), std::nullopt},
      {"band at the top", {24, 80}, 1, click(5, 7), click(5, 7)},
      {"the size note", {18, 80}, 1, click(5, 7), std::nullopt},
      {"the size note: the wheel", {18, 80}, 1, wheel(5, 7), std::nullopt},
  };
  for (const Case& c : cases) {
    FrameRun run(c.size);
    run.notes.focus = {.top = c.focusRow, .bottom = c.focusRow, .row = c.focusRow};
    run.frame.Show();
    run.platform.Type({c.sent});
    EXPECT_EQ(run.frame.NextKey(0), c.placed) << c.what;
  }
}

// A second click soon on the same cell is a double click; a third starts again.
TEST(TerminalFrame, ASecondClickOnTheSameCellIsADoubleClick) {
  const auto click = [](int row, int column) { return Key::Mouse(MouseAction::Click, row, column); };
  FrameRun run({.lines = 50, .columns = 80});
  run.platform.Type({click(3, 5), click(3, 5), click(3, 5), click(3, 6), click(3, 5),
                     Key::Mouse(MouseAction::WheelUp, 3, 5), click(3, 5)});
  const Key expected[] = {click(3, 5), Key::Mouse(MouseAction::DoubleClick, 3, 5), click(3, 5), click(3, 6),
                          click(3, 5), Key::Mouse(MouseAction::WheelUp, 3, 5),
                          Key::Mouse(MouseAction::DoubleClick, 3, 5)};
  for (const Key& key : expected) EXPECT_EQ(run.frame.NextKey(0), key);
}

TEST(TerminalFrame, AnEscapeInTheNoteIsForgottenWhenTheScreenFitsAgain) {
  FrameRun run({.lines = 40, .columns = 70});
  run.MarkUnsaved();
  run.platform.Type({keys::Escape});
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt);
  run.platform.Resize({.lines = 50, .columns = 80});
  run.platform.Type({keys::Down});
  EXPECT_EQ(run.frame.NextKey(0), keys::Down) << "keys go to the screens once the screen fits";
  run.platform.Resize({.lines = 40, .columns = 70});
  run.platform.Type({keys::Escape});
  EXPECT_EQ(run.frame.NextKey(0), std::nullopt) << "the Escape before the screen fitted counts no more";
}

TEST(TerminalFrame, TheWindowTitleNamesTheFileAndWhetherItIsSavedOnceEachChange) {
  FrameRun run({.lines = 50, .columns = 80});
  run.frame.Show();
  EXPECT_TRUE(run.platform.titles.empty()) << "no file known yet";
  run.notes.fileName = "/games/UNITS.EQP";
  run.frame.Show();
  run.frame.Show();
  EXPECT_EQ(run.platform.titles, (std::vector<std::string>{"kestedit: /games/UNITS.EQP"}));
  run.MarkUnsaved();
  run.frame.Show();
  run.frame.Show();
  run.modified = false;
  run.frame.Show();
  EXPECT_EQ(run.platform.titles, (std::vector<std::string>{"kestedit: /games/UNITS.EQP", "kestedit: /games/UNITS.EQP *",
                                                           "kestedit: /games/UNITS.EQP"}));
  // A terminal taken over again gets its title again.
  run.frame.Start(true);
  run.frame.Show();
  EXPECT_EQ(run.platform.titles.back(), "kestedit: /games/UNITS.EQP");
  EXPECT_EQ(run.platform.titles.size(), 4u);
}

}  // namespace
}  // namespace kest
