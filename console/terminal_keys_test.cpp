/*
 * Checks both ways a key press becomes a PC key: function-key codes looked up in the table from
 * TerminalKeys, and typed characters converted by rule. Rows are found by their curses name, and
 * the code in the row is then fed back through PcKeyOfFunctionKey, so no curses header is needed
 * here.
 */
#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace kest {
namespace {

// The pointer leads into the TerminalKeys table itself; nullptr means that no row has the name.
const TerminalKey* FindKey(std::string_view name) {
  for (const TerminalKey& row : TerminalKeys()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

TEST(TerminalKeys, EveryNamedKeyGivesItsPcKey) {
  struct Expected {
    std::string_view name;
    Key key;
  };
  // F1 to F10 run from 59 to 68, but F11 and F12 are 133 and 134, so 58 plus the key's number
  // would not do for the last two.
  const Expected expected[] = {
      {"KEY_UP", Key::Extended(72)},     {"KEY_DOWN", Key::Extended(80)},   {"KEY_LEFT", Key::Extended(75)},
      {"KEY_RIGHT", Key::Extended(77)},  {"KEY_IC", Key::Extended(82)},     {"KEY_DC", Key::Extended(83)},
      {"KEY_HOME", Key::Extended(71)},   {"KEY_END", Key::Extended(79)},    {"KEY_PPAGE", Key::Extended(73)},
      {"KEY_NPAGE", Key::Extended(81)},  {"KEY_F(1)", Key::Extended(59)},   {"KEY_F(2)", Key::Extended(60)},
      {"KEY_F(3)", Key::Extended(61)},   {"KEY_F(4)", Key::Extended(62)},   {"KEY_F(5)", Key::Extended(63)},
      {"KEY_F(6)", Key::Extended(64)},   {"KEY_F(7)", Key::Extended(65)},   {"KEY_F(8)", Key::Extended(66)},
      {"KEY_F(9)", Key::Extended(67)},   {"KEY_F(10)", Key::Extended(68)},  {"KEY_F(11)", Key::Extended(133)},
      {"KEY_F(12)", Key::Extended(134)}, {"KEY_ENTER", Key::Ordinary(13)},  {"KEY_BACKSPACE", Key::Ordinary(8)},
  };
  for (const Expected& want : expected) {
    const TerminalKey* row = FindKey(want.name);
    // Ends the test on a missing row, since the next checks dereference it.
    ASSERT_NE(row, nullptr) << want.name;
    EXPECT_EQ(row->key, want.key) << want.name;
    EXPECT_EQ(PcKeyOfFunctionKey(row->code), want.key) << want.name;
  }
}

// PcKeyOfFunctionKey takes the first row that matches, so a second row with the same code could
// never be reached.
TEST(TerminalKeys, EachCodeAndNameHasOneRow) {
  std::set<int> codes;
  std::set<std::string_view> names;
  for (const TerminalKey& row : TerminalKeys()) {
    EXPECT_TRUE(codes.insert(row.code).second) << row.name << " repeats a code";
    EXPECT_TRUE(names.insert(row.name).second) << row.name << " repeats";
  }
}

TEST(TerminalKeys, UnknownFunctionKeyGivesNothing) { EXPECT_FALSE(PcKeyOfFunctionKey(-1).has_value()); }

TEST(TerminalKeys, TypedCharacters) {
  struct Case {
    char32_t typed;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {13, keys::Enter},          {10, keys::Enter},       {8, keys::Backspace},     {127, keys::Backspace},
      {27, keys::Escape},         {3, Key::Ordinary(3)},   {'a', Key::Ordinary('a')}, {'5', Key::Ordinary('5')},
      {U'é', Key::Ordinary(130)}, {U'░', Key::Ordinary(176)}, {U'€', std::nullopt},
  };
  // The cast prints a failing character as its number; a char stream in C++20 does not accept a
  // char32_t.
  for (const Case& c : cases) EXPECT_EQ(PcKeyOfCharacter(c.typed), c.key) << static_cast<unsigned>(c.typed);
}

}  // namespace
}  // namespace kest
