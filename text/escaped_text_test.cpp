#include "text/escaped_text.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(EscapedText, ControlsAndStrayBytesWrittenOutAndBackslashesDoubledOnlyWhereTheyReadAsEscapes) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  static constexpr Case kCases[] = {
      {.text = "UNITS.EQP", .shown = "UNITS.EQP"},
      {.text = std::string_view("7\0" "9", 3), .shown = "7\\09"},
      {.text = "a\x1b[2Jb\x01", .shown = "a\\x1b[2Jb\\x01"},
      {.text = "two\nlines\r", .shown = "two\\x0alines\\x0d"},
      {.text = "\x7f", .shown = "\\x7f"},
      {.text = "\xc2\x9b" "31m", .shown = "\\x9b31m"},  // C1 control in UTF-8
      {.text = "\x9b" "31m", .shown = "\\x9b31m"},      // the same control as a lone 8-bit byte
      {.text = "\xc3(\xff\xfe", .shown = "\\xc3(\\xff\\xfe"},  // bytes that are not UTF-8
      {.text = "\xc0\xaf\xed\xa0\x80", .shown = "\\xc0\\xaf\\xed\\xa0\\x80"},  // overlong, surrogate
      {.text = "\xe2\x82", .shown = "\\xe2\\x82"},      // a sequence cut short
      {.text = "L\xc3\xa9gion \xe2\x82\xac \xf0\x9f\x98\x80", .shown = "L\xc3\xa9gion \xe2\x82\xac \xf0\x9f\x98\x80"},
      {.text = "\xc2\xa0", .shown = "\xc2\xa0"},        // the first character after the C1 block stays
      {.text = "C:\\games\\UNITS.EQP", .shown = "C:\\games\\UNITS.EQP"},
      {.text = "C:\\x1b\\0\\\\", .shown = "C:\\\\x1b\\\\0\\\\\\"},  // a real \x, \0 and \\ cannot pass for escapes
      {.text = "end\\", .shown = "end\\"},
  };
  for (const Case& c : kCases) EXPECT_EQ(EscapedText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace kest
