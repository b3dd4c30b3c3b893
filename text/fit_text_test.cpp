/*
 * Checks the conversion to the code page and the cutting to a width, including texts that fit
 * exactly.
 */
#include "text/fit_text.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(FitText, FileNamesAndReasonsShowInTheCodePage) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {.text = "UNITS.EQP", .shown = "UNITS.EQP"},
      {.text = "L\xC3\xA9gion/\xC3\xBC.eqp", .shown = "L\x82gion/\x81.eqp"},  // é and ü are in the code page
      {.text = "cost \xE2\x82\xAC", .shown = "cost ?"},                     // the euro sign is not
      {.text = "a\nb\x7F", .shown = "a?b?"},                               // control characters
      {.text = "\xFF\xC3", .shown = "??"},                                  // broken UTF-8
      {.text = "\xC3(", .shown = "?("},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenTextOf(c.text), c.shown) << c.text;
}

TEST(FitText, LongTextsAreCutToTheWidth) {
  // Width 12 less three dots leaves nine characters, just the length of UNITS.EQP.
  EXPECT_EQ(FitKeepingEnd("/very/long/path/UNITS.EQP", 12), "...UNITS.EQP");
  EXPECT_EQ(FitKeepingEnd("/very/long/path/UNITS.EQP", 12).size(), 12u);
  // Nine characters at width 9 are not cut: the limit itself still fits.
  EXPECT_EQ(FitKeepingEnd("UNITS.EQP", 9), "UNITS.EQP");
  // Seven characters remain beside the dots, so the cut falls inside a word.
  EXPECT_EQ(FitKeepingStart("No space left on device", 10), "No spac...");
  EXPECT_EQ(FitKeepingStart("Is a directory", 14), "Is a directory");
}

}  // namespace
}  // namespace kest
