#include "text/ascii_case.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(AsciiCase, OnlyTheLettersAToZChangeCase) {
  // Every byte: the 26 small letters become capitals, all others stay (the
  // code page's accented letters, @ and [ beside A and Z, bytes above 127).
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : c;
    EXPECT_EQ(UpperAscii(c), expected) << byte;
  }
  EXPECT_EQ(InCapitals("units.eqp \x82t\xC3\xA9"), "UNITS.EQP \x82T\xC3\xA9");
  const struct {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"Units.eqp", "UNITS.EQP", true}, {"ReleaseDate", "releasedate", true}, {"", "", true},
      {"UNITS", "UNITS.", false},       {"\x82", "\x90", false},             {"a", "A ", false},
      {"@", "`", false},                {"[", "{", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace kest
