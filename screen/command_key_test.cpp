#include "screen/command_key.h"
#include "testing/scripted_keyboard.h"

#include <gtest/gtest.h>

#include "console/console_test_support.h"

namespace kest {
namespace {

struct CommandCase {
  Key key;
  std::optional<Command> command;
};

class CommandOfKeyTable : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandOfKeyTable, ReducesToTheLastCharacter) {
  EXPECT_EQ(CommandOfKey(GetParam().key), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CommandOfKeyTable,
    testing::Values(CommandCase{keys::Up, Command::Up}, CommandCase{keys::Down, Command::Down},
                    CommandCase{keys::Left, Command::Left}, CommandCase{keys::Right, Command::Right},
                    CommandCase{keys::Insert, Command::Insert}, CommandCase{keys::Enter, Command::Enter},
                    CommandCase{keys::Escape, Command::Escape}, CommandCase{Key::Ordinary('c'), Command::Copy},
                    CommandCase{Key::Ordinary('p'), Command::Paste},
                    // Typed capitals act as the arrows and Insert; other cases of the letters do not.
                    CommandCase{Key::Ordinary('H'), Command::Up}, CommandCase{Key::Ordinary('P'), Command::Down},
                    CommandCase{Key::Ordinary('K'), Command::Left}, CommandCase{Key::Ordinary('M'), Command::Right},
                    CommandCase{Key::Ordinary('R'), Command::Insert}, CommandCase{Key::Ordinary('h'), Command::Other},
                    CommandCase{Key::Ordinary('r'), Command::Other}, CommandCase{Key::Ordinary('C'), Command::Other},
                    CommandCase{Key::Ordinary('1'), std::nullopt}, CommandCase{Key::Ordinary('5'), std::nullopt},
                    CommandCase{Key::Ordinary('9'), std::nullopt}, CommandCase{Key::Ordinary('0'), Command::Other},
                    // An extended key is its scan code's character: F1 is no command (the wait takes it
                    // for help), scan code 99 copies.
                    CommandCase{keys::F1, Command::Other},
                    // Named keys are matched whole: their scan codes' letters, typed, stay no command.
                    CommandCase{keys::Home, Command::Home}, CommandCase{keys::End, Command::End},
                    CommandCase{keys::PageUp, Command::PageUp}, CommandCase{keys::PageDown, Command::PageDown},
                    CommandCase{Key::Ordinary('G'), Command::Other}, CommandCase{Key::Ordinary('O'), Command::Other},
                    CommandCase{Key::Ordinary('I'), Command::Other}, CommandCase{Key::Ordinary('Q'), Command::Other},
                    CommandCase{Key::Ordinary('/'), Command::Find}, CommandCase{Key::Ordinary('n'), Command::FindNext},
                    CommandCase{Key::Ordinary('N'), Command::FindPrevious},
                    CommandCase{Key::Extended('/'), Command::Other}, CommandCase{Key::Extended('n'), Command::Other},
                    CommandCase{Key::Pasted('/'), std::nullopt}, CommandCase{Key::Pasted('n'), std::nullopt},
                    CommandCase{Key::Extended('c'), Command::Copy}, CommandCase{Key::Extended(13), Command::Enter},
                    CommandCase{Key::Extended('5'), Command::Other},  // only a typed digit is dropped
                    CommandCase{Key::Pasted('p'), std::nullopt},      // pasted text is never a command
                    CommandCase{Key::Pasted('P'), std::nullopt}, CommandCase{Key::Pasted(13), std::nullopt},
                    CommandCase{Key::Pasted(27), std::nullopt},
                    // Undo, redo and the changes are typed keys, matched whole: an extended key with
                    // their code (F3 is 61, "=", Ctrl+End 117, "u") and a capital U are nothing.
                    CommandCase{Key::Ordinary('u'), Command::Undo}, CommandCase{Key::Ordinary(26), Command::Undo},
                    CommandCase{Key::Ordinary(25), Command::Redo}, CommandCase{Key::Ordinary(18), Command::Redo},
                    CommandCase{Key::Ordinary('='), Command::Changes}, CommandCase{Key::Ordinary('U'), Command::Other},
                    CommandCase{keys::F3, Command::Other}, CommandCase{Key::Extended('u'), Command::Other},
                    CommandCase{Key::Extended(26), Command::Other}, CommandCase{Key::Extended(25), Command::Other},
                    CommandCase{Key::Extended(18), Command::Other}, CommandCase{Key::Pasted('u'), std::nullopt},
                    CommandCase{Key::Pasted('='), std::nullopt}, CommandCase{Key::Pasted(26), std::nullopt}));

// A screen's own keys are matched whole before the named keys and the reduction: there a typed
// "R" is its own command, while Insert (whose scan code is "R"), a pasted "R" and the keys it
// does not claim stay what they are everywhere.
TEST(CommandOfKey, AScreensOwnKeysComeFirstAndWhole) {
  constexpr OwnKey kOwn[] = {{.key = Key::Ordinary('R'), .command = Command::RestoreCopy},
                             {.key = Key::Ordinary('u'), .command = Command::KeepCopy}};
  const CommandCase cases[] = {
      {Key::Ordinary('R'), Command::RestoreCopy}, {Key::Ordinary('u'), Command::KeepCopy},
      {keys::Insert, Command::Insert},            {Key::Extended('u'), Command::Other},
      {Key::Pasted('R'), std::nullopt},           {Key::Ordinary('r'), Command::Other},
      {Key::Ordinary('H'), Command::Up},          {keys::Home, Command::Home},
      {Key::Ordinary('5'), std::nullopt},
  };
  for (const CommandCase& c : cases) EXPECT_EQ(CommandOfKey(c.key, kOwn), c.command) << static_cast<int>(c.key.code);
}

// Where letters are text, a typed letter is no command but for the reduction's arrows and Insert;
// keys that are no letters, extended keys and pasted text are what they are everywhere.
TEST(CommandOfKey, WhereLettersAreTextOnlyTheArrowsAndInsertAreLetterCommands) {
  const CommandCase cases[] = {
      {Key::Ordinary('u'), Command::Other},       {Key::Ordinary('n'), Command::Other},
      {Key::Ordinary('N'), Command::Other},       {Key::Ordinary('c'), Command::Other},
      {Key::Ordinary('p'), Command::Other},       {Key::Ordinary('H'), Command::Up},
      {Key::Ordinary('P'), Command::Down},        {Key::Ordinary('K'), Command::Left},
      {Key::Ordinary('M'), Command::Right},       {Key::Ordinary('R'), Command::Insert},
      {keys::Up, Command::Up},                    {Key::Extended('c'), Command::Copy},
      {Key::Ordinary(26), Command::Undo},         {Key::Ordinary('/'), Command::Find},
      {Key::Ordinary(13), Command::Enter},        {Key::Ordinary('5'), std::nullopt},
      {Key::Pasted('u'), std::nullopt},           {keys::Home, Command::Home},
  };
  for (const CommandCase& c : cases) {
    EXPECT_EQ(CommandOfKey(c.key, {}, TypedLetters::Text), c.command) << static_cast<int>(c.key.code);
  }
}

enum class Does { Move, Keep };

constexpr auto kKeys = KeysOf<Does>({
    {.command = Command::Up, .action = Does::Move, .hint = {.key = "Up/Down", .does = "move"}},
    {.command = Command::Down, .action = Does::Move},
    {.command = Command::Enter, .action = Does::Keep, .hint = {.key = "Enter", .does = "keep"}},
});

TEST(ReadCommandKey, PublishesTheScreensKeysAndGivesTheRowOfTheNextCommand) {
  ConsoleRun run;
  run.Type("58xc").Press({keys::Down, keys::Enter});
  Console console{run.screen, run.keyboard};
  const FocusRows focus{.top = 3, .bottom = 9, .row = 4};
  // Dropped digits are skipped; a key the screen does not take gives no row.
  EXPECT_EQ(ReadCommandKey(console, focus, kKeys), nullptr);
  EXPECT_EQ(run.keyboard.Remaining(), 3u);
  EXPECT_EQ(ReadCommandKey(console, focus, kKeys), nullptr);
  EXPECT_EQ(ReadCommandKey(console, focus, kKeys), &kKeys.rows[1]);
  EXPECT_EQ(ReadCommandKey(console, focus, kKeys)->action, Does::Keep);
  EXPECT_EQ(console.notes.focus, focus);
  ASSERT_EQ(console.notes.keys.size(), 3u);
  EXPECT_EQ(console.notes.keys[0].key, "Up/Down");
  EXPECT_EQ(console.notes.keys[1].does, "keep");
  EXPECT_EQ(console.notes.keys[2].key, kHelpHint.key);
  EXPECT_THROW(ReadCommandKey(console, focus, kKeys), KeyboardClosed);
}

TEST(ReadWholeKey, TakesDigitsAndExtendedKeysAsTheyCome) {
  ConsoleRun run;
  run.Type("5").Press({keys::Up});
  Console console{run.screen, run.keyboard};
  EXPECT_EQ(ReadWholeKey(console, {}, kKeys.KeyLine()), Key::Ordinary('5'));
  EXPECT_EQ(ReadWholeKey(console, {}, kKeys.KeyLine()), keys::Up);
}

TEST(WaitForAnyKey, TakesAnyKeyButNotPastedText) {
  ConsoleRun run;
  run.keyboard.Paste("ab").Type("5x");
  Console console{run.screen, run.keyboard};
  WaitForAnyKey(console, {.top = 21, .bottom = 31, .row = 24});
  EXPECT_EQ(run.keyboard.Remaining(), 1u);
  EXPECT_EQ(console.notes.focus, (FocusRows{.top = 21, .bottom = 31, .row = 24}));
  ASSERT_EQ(console.notes.keys.size(), 1u);
  EXPECT_EQ(console.notes.keys[0].key, "any key:");
}

}  // namespace
}  // namespace kest
