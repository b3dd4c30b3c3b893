/*
 * Checks the in-memory screen by printing at chosen cursor positions and reading the cells back as
 * codes, colours or UTF-8 text. Each test builds its own screen, so cursor, colours and
 * changed-row marks start from their defaults and carry over only between the steps of one test.
 * The last test leaves the screen aside and drives the scripted keyboard that console tests run
 * on.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console_test_support.h"
#include "console/keyboard.h"

namespace kest {
namespace {

TEST(TextScreen, PrintUsesCurrentColoursAndWrapsAtTheRowEnd) {
  TextScreen screen;
  screen.SetColours(14 + 16, 12);  // a background of 12 shows as red, 4
  screen.SetCursor(3, 79);
  screen.Print("abc");
  EXPECT_EQ(screen.CodeAt(3, 79), 'a');
  EXPECT_EQ(screen.CodeAt(3, 80), 'b');
  EXPECT_EQ(screen.CodeAt(4, 1), 'c');
  EXPECT_EQ(screen.ForegroundAt(4, 1), 30);
  EXPECT_EQ(screen.BackgroundAt(4, 1), 4);
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 2);
}

TEST(TextScreen, NothingIsPrintedBelowTheLastRow) {
  TextScreen screen;
  screen.SetCursor(50, 80);
  screen.Print("xy");
  EXPECT_EQ(screen.CodeAt(50, 80), 'x');
  // Printing x moves the cursor to row 51, which ends the fill, so y is dropped and does not wrap
  // round to the top.
  EXPECT_EQ(screen.CodeAt(1, 1), ' ');
}

TEST(TextScreen, RowTextShowsGlyphsAndNulAsBlank) {
  TextScreen screen;
  screen.SetCursor(1, 1);
  // The explicit length keeps the NUL, which would otherwise end the string after three codes.
  screen.Print(std::string("\xC9\xCD\xBB\0\xB0\x82", 6));
  // 15 counts UTF-8 bytes, not cells: four glyphs of three bytes, one blank and a two-byte é.
  EXPECT_EQ(screen.RowText(1).substr(0, 15), "╔═╗ ░é");
}

TEST(TextScreen, TextAtReadsCellsOfOneRowAsTheyShow) {
  TextScreen screen;
  screen.SetCursor(2, 77);
  // The literal is split because b is a hex digit and would be read as part of the escape.
  screen.Print(std::string("a\0\xBA" "b", 4));
  screen.Print("next");
  EXPECT_EQ(screen.TextAt(2, 77, 4), "a ║b");
  // Columns 81 and 82 lie outside the screen and read as default blank cells.
  EXPECT_EQ(screen.TextAt(2, 79, 4), "║b  ") << "the row ends; the next one is not read";
  EXPECT_EQ(screen.TextAt(2, 78, 0), "");
  EXPECT_EQ(screen.TextAt(3, 1, 4), "next");
}

TEST(TextScreen, WriteCountGrowsWithEveryPrint) {
  TextScreen screen;
  const auto before = screen.WriteCount();
  screen.Print("a");
  EXPECT_GT(screen.WriteCount(), before);
}

TEST(TextScreen, ChangedRowsAreTheRowsWithACellChangedSinceTheyWereLastTaken) {
  TextScreen screen;
  screen.TakeRowsChangedSinceTaken();
  EXPECT_TRUE(screen.TakeRowsChangedSinceTaken().none());
  screen.SetCursor(3, 79);
  screen.Print("abc");  // wraps from row 3 into row 4
  screen.SetCursor(50, 80);
  screen.Print("de");   // the second character falls below the last row
  screen.Print("");
  auto rows = screen.TakeRowsChangedSinceTaken();
  EXPECT_EQ(rows.count(), 3u);
  // Bits count from 0, so these are rows 3, 4 and 50.
  EXPECT_TRUE(rows.test(2) && rows.test(3) && rows.test(49));
  EXPECT_TRUE(screen.TakeRowsChangedSinceTaken().none()) << "taking them forgets them";

  // The same text again changes nothing; the same text in another colour does.
  screen.SetCursor(3, 79);
  screen.Print("abc");
  EXPECT_TRUE(screen.TakeRowsChangedSinceTaken().none());
  screen.SetForeground(14);
  screen.SetCursor(4, 1);
  screen.Print("c");
  rows = screen.TakeRowsChangedSinceTaken();
  EXPECT_EQ(rows.count(), 1u);
  EXPECT_TRUE(rows.test(3));

  // Clear marks all rows without comparing their cells, unlike printing.
  screen.Clear();
  EXPECT_TRUE(screen.TakeRowsChangedSinceTaken().all());
}

TEST(ConsoleRun, KeyScriptsAndRunningUntilTheKeysRunOut) {
  ConsoleRun run;
  // In a key script E stands for Enter and X for Escape; Type takes its E literally.
  run.Keys("^v<>EXq\b").Type("E");
  int waits = 0;
  run.keyboard.onWait = [&waits] { ++waits; };
  std::vector<Key> seen;
  EXPECT_FALSE(run.ReturnsBeforeKeysRunOut([&](Console& console) {
    // The loop has no exit of its own, so only running out of keys ends it, giving false.
    for (;;) seen.push_back(console.keyboard.WaitKey());
  }));
  EXPECT_EQ(seen, (std::vector<Key>{keys::Up, keys::Down, keys::Left, keys::Right, keys::Enter, keys::Escape,
                                    Key::Ordinary('q'), keys::Backspace, Key::Ordinary('E')}));
  // Nine keys are delivered, and the tenth wait finds none.
  EXPECT_EQ(waits, 10) << "every wait, the one that ran out too";

  run.Type("ab");
  EXPECT_EQ(run.keyboard.ReadKey(), Key::Ordinary('a'));
  EXPECT_EQ(waits, 10) << "a key read without waiting is no wait";
  // The b typed above is still unread here; restarting drops it.
  run.keyboard.Restart();
  EXPECT_TRUE(run.keyboard.Empty());
  EXPECT_TRUE(run.ReturnsBeforeKeysRunOut([](Console&) {}));
}

}  // namespace
}  // namespace kest
