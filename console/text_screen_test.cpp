#include "console/text_screen.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(screen.CodeAt(1, 1), ' ');
}

TEST(TextScreen, RowTextShowsGlyphsAndNulAsBlank) {
  TextScreen screen;
  screen.SetCursor(1, 1);
  screen.Print(std::string("\xC9\xCD\xBB\0\xB0\x82", 6));
  EXPECT_EQ(screen.RowText(1).substr(0, 15), "╔═╗ ░é");
}

TEST(TextScreen, WriteCountGrowsWithEveryPrint) {
  TextScreen screen;
  const auto before = screen.WriteCount();
  screen.Print("a");
  EXPECT_GT(screen.WriteCount(), before);
}

TEST(ScriptedKeyboard, PlaysKeysBackThenEnds) {
  ScriptedKeyboard keyboard{keys::Up};
  keyboard.Type("a");
  EXPECT_TRUE(keyboard.KeyWaitingWithin(1000));
  EXPECT_EQ(keyboard.WaitKey(), keys::Up);
  EXPECT_EQ(keyboard.ReadKey(), Key::Ordinary('a'));
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
  EXPECT_FALSE(keyboard.KeyWaitingWithin(1000));
  EXPECT_EQ(keyboard.PausedMilliseconds(), 1000);
  EXPECT_THROW(keyboard.WaitKey(), ScriptedKeyboard::ScriptEnded);
}

}  // namespace
}  // namespace kest
