#include "eqptool/message_text.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(EscapedForMessage, ControlsWrittenOutAndBackslashesDoubledOnlyWhereTheyReadAsEscapes) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  const Case cases[] = {
      {"UNITS.EQP", "UNITS.EQP"},
      {std::string_view("7\0" "9", 3), "7\\09"},
      {"a\x1b[2Jb\x01", "a\\x1b[2Jb\\x01"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b" "31m", "\\x9b31m"},           // C1 control in UTF-8
      {"L\xc3\xa9gion", "L\xc3\xa9gion"},     // other UTF-8 stays
      {"C:\\games\\UNITS.EQP", "C:\\games\\UNITS.EQP"},
      {"C:\\x1b\\0\\\\", "C:\\\\x1b\\\\0\\\\\\"},  // a real \x, \0 and \\ cannot pass for escapes
      {"end\\", "end\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapedForMessage(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace kest
