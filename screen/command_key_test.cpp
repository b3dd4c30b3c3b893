#include "screen/command_key.h"
#include "testing/scripted_keyboard.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

struct CommandCase {
  Key key;
  std::optional<std::uint8_t> command;
};

class CommandOfKeyTable : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandOfKeyTable, ReducesToTheLastCharacter) {
  EXPECT_EQ(CommandOfKey(GetParam().key), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CommandOfKeyTable,
    testing::Values(CommandCase{keys::Up, 'H'}, CommandCase{keys::Down, 'P'}, CommandCase{keys::Left, 'K'},
                    CommandCase{keys::Right, 'M'}, CommandCase{keys::Insert, 'R'},
                    CommandCase{Key::Ordinary('P'), 'P'}, CommandCase{Key::Ordinary('p'), 'p'},
                    CommandCase{keys::Enter, 13}, CommandCase{keys::Escape, 27},
                    CommandCase{Key::Ordinary('1'), std::nullopt}, CommandCase{Key::Ordinary('5'), std::nullopt},
                    CommandCase{Key::Ordinary('9'), std::nullopt}, CommandCase{Key::Ordinary('0'), '0'},
                    CommandCase{Key::Extended(59), 59},      // F1 passes as its scan code
                    CommandCase{Key::Extended('5'), '5'},   // only a typed digit is dropped
                    CommandCase{Key::Pasted('p'), std::nullopt},  // pasted text is never a command
                    CommandCase{Key::Pasted('P'), std::nullopt}, CommandCase{Key::Pasted(13), std::nullopt},
                    CommandCase{Key::Pasted(27), std::nullopt}));

TEST(ReadCommandKey, SkipsDroppedDigitsAndWaitsForTheNextKey) {
  ScriptedKeyboard keyboard;
  keyboard.Type("58c");
  EXPECT_EQ(ReadCommandKey(keyboard), 'c');
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_THROW(ReadCommandKey(keyboard), KeyboardClosed);
}

}  // namespace
}  // namespace kest
