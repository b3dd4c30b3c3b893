#include "console/terminal_layout.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(TerminalLayout, ScreenIsCentredOrTooSmall) {
  struct Case {
    int lines;
    int columns;
    TerminalLayout layout;
  };
  const Case cases[] = {
      {50, 80, {.top = 0, .left = 0}},
      {61, 101, {.top = 5, .left = 10}},
      {49, 200, {.tooSmall = true}},
      {60, 79, {.tooSmall = true}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutFor(c.lines, c.columns), c.layout) << c.lines << " x " << c.columns;
}

TEST(TerminalLayout, SizeNoteIsCentredAndNamesBothSizes) {
  const std::vector<NoteLine> note = SizeNote(40, 72);
  ASSERT_EQ(note.size(), 3u);
  EXPECT_EQ(note[0], (NoteLine{.line = 18, .column = 13, .text = "kestedit needs a terminal of at least 80 x 50"}));
  EXPECT_EQ(note[1], (NoteLine{.line = 19, .column = 26, .text = "this one is 72 x 40"}));
  EXPECT_EQ(note[2], (NoteLine{.line = 20, .column = 25, .text = "enlarge it to continue"}));
  // Narrower than the text: it starts at the left edge and is cut by the terminal.
  EXPECT_EQ(SizeNote(2, 20)[0].column, 0);
  EXPECT_EQ(SizeNote(2, 20)[0].line, 0);
}

}  // namespace
}  // namespace kest
