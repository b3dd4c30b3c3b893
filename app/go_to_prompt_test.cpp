// A digit in the list opens "Go to unit:"; Enter on a number of the file highlights that unit as the
// arrows would have reached it.
#include "app/go_to_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_test_support.h"
#include "app/list_browser.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The list over its background on `n` named units from `start`, run until the keys of `script` run out.
struct GoToRun : SessionRun {
  GoToRun(int n, ListPosition start, std::string_view script) : SessionRun(NamedUnits(n)) {
    session.position = start;
    DrawWindow(screen, window_specs::ListBackground);
    Keys(script);
    EXPECT_FALSE(Run(ListBrowser));
  }
};

TEST(GoToPrompt, EnterOnANumberOfTheFileHighlightsItWhereTheArrowsWould) {
  const struct {
    const char* script;  // E Enter, X Escape, \b Backspace
    ListPosition start;
    ListPosition expected;
  } cases[] = {
      {"145E", At(1, 1, 1, 1), At(145, 4, 4, 7)},
      {"1E", At(30, 1, 2, 7), At(1, 1, 1, 1)},
      {"420E", At(1, 1, 1, 1), At(420, 16, 4, 6)},
      {"30E", At(300, 11, 4, 1), At(30, 2, 1, 7)},       // back: the list scrolls only as far as needed
      {"300E", At(280, 10, 4, 4), At(300, 11, 4, 1)},    // on by one column
      {"50E", At(30, 1, 2, 7), At(50, 1, 3, 4)},         // on the screen: no scrolling
      {"0145E", At(1, 1, 1, 1), At(145, 4, 4, 7)},       // 0 opens it too, and leads
      {"1a4-5E", At(1, 1, 1, 1), At(145, 4, 4, 7)},      // keys that are no digits do nothing
      {"9\b\b20E", At(1, 1, 1, 1), At(20, 1, 1, 20)},    // Backspace erases, past the first digit too
      {"421E\b0E", At(1, 1, 1, 1), At(420, 16, 4, 6)},   // a number corrected after the note
      {"12X", At(30, 1, 2, 7), At(30, 1, 2, 7)},         // Escape goes nowhere
  };
  for (const auto& c : cases) {
    GoToRun run(420, c.start, c.script);
    EXPECT_EQ(run.session.position, c.expected) << c.script;
    EXPECT_NE(run.screen.CodeAt(22, 24), 0xC9) << c.script << ": the prompt is closed";
  }
}

TEST(GoToPrompt, TheWindowAndANumberOutsideTheFile) {
  const GoToRun quiet(420, At(30, 1, 2, 7), "");
  const struct {
    const char* script;
    const char* shown;  // row 24 from column 27
    const char* note;   // row 26 from column 27
  } cases[] = {
      {"7", "Go to unit: 7_", ""},
      {"0E", "Go to unit: 0_", "Units are 1 to 420."},
      {"421E", "Go to unit: 421_", "Units are 1 to 420."},
      {"5\bE", "Go to unit: _", "Units are 1 to 420."},
      {"421E3", "Go to unit: 4213_", ""},  // typing clears the note
      {"9999999", "Go to unit: 99999_", ""},  // the highest number has five digits
  };
  for (const auto& c : cases) {
    const GoToRun run(420, At(30, 1, 2, 7), c.script);
    EXPECT_EQ(run.Text(24, 27, 18), (c.shown + std::string(18, ' ')).substr(0, 18)) << c.script;
    EXPECT_EQ(run.Text(26, 27, 24), (c.note + std::string(24, ' ')).substr(0, 24)) << c.script;
    EXPECT_EQ(run.session.position, At(30, 1, 2, 7)) << c.script;
  }
  const GoToRun open(420, At(30, 1, 2, 7), "4");
  EXPECT_EQ(open.screen.CodeAt(22, 24), 0xC9);  // framed, where the find prompt stands
  EXPECT_EQ(open.screen.ForegroundAt(24, 39), 14);
  // Escape puts back every cell the window covered.
  const GoToRun closed(420, At(30, 1, 2, 7), "421EX");
  EXPECT_EQ(closed.screen.Dump(), quiet.screen.Dump());
}

}  // namespace
}  // namespace kest
