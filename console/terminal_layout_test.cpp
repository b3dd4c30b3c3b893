/*
 * Pins down the layout arithmetic with tables of terminal sizes and focus rows. The first test
 * covers the choice of view at its limits, the second the scrolling of a band through LayoutFor,
 * and the last two the wording and centring of the caption and the size note. These are pure
 * functions, so the cases need no terminal and do not depend on each other's order.
 */
#include "console/terminal_layout.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(TerminalLayout, WholeScreenBandOrNote) {
  struct Case {
    int lines;
    int columns;
    TerminalLayout layout;
  };
  const Case cases[] = {
      // Exactly 80 x 50: no line to spare, so no key line.
      {50, 80, {.view = View::Whole, .top = 0, .left = 0}},
      {51, 80, {.view = View::Whole, .top = 0, .left = 0, .keyLine = 50}},
      // Larger: centred as before, the key line on the terminal's last line.
      {61, 101, {.view = View::Whole, .top = 5, .left = 10, .keyLine = 60}},
      {24, 80, {.view = View::Band, .rows = 22, .positionLine = 22, .keyLine = 23}},
      {49, 200, {.view = View::Band, .left = 60, .rows = 47, .positionLine = 47, .keyLine = 48}},
      {20, 80, {.view = View::Band, .rows = 18, .positionLine = 18, .keyLine = 19}},
      {19, 80, {.view = View::Note, .rows = 0}},
      {60, 79, {.view = View::Note, .rows = 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutFor(c.lines, c.columns), c.layout) << c.lines << " x " << c.columns;
}

// Each expected row is the previous one moved just into the allowed range. Row 47 in 22 rows
// allows 26 to 29, so coming from 2 gives 26; row 3 allows 1 to 3, so coming from 26 gives 3.
TEST(TerminalLayout, BandKeepsTheFocusInViewAndMovesAsLittleAsItCan) {
  struct Case {
    const char* what;
    int lines;
    FocusRows focus;
    int previousFirstRow;
    int firstRow;
  };
  // Bands: 24 lines show 22 rows, 30 show 28, 20 show 18, 49 show 47.
  const Case cases[] = {
      {"list: unit 1 at the top", 24, {.top = 3, .bottom = 3, .row = 3}, 1, 1},
      {"list: a row inside the band does not scroll", 24, {.top = 21, .bottom = 21, .row = 21}, 1, 1},
      {"list: one below the band scrolls by one", 24, {.top = 23, .bottom = 23, .row = 23}, 1, 2},
      {"list: the last unit of a column", 24, {.top = 47, .bottom = 47, .row = 47}, 2, 26},
      {"list: back to unit 1 from below", 24, {.top = 3, .bottom = 3, .row = 3}, 26, 3},
      {"never past row 50", 24, {.top = 50, .bottom = 50, .row = 50}, 1, 29},
      {"editor window fits in 28 rows", 30, {.top = 17, .bottom = 35, .row = 19}, 1, 8},
      {"editor window from below", 30, {.top = 17, .bottom = 35, .row = 19}, 29, 17},
      {"editor window already in view", 30, {.top = 17, .bottom = 35, .row = 19}, 12, 12},
      {"prompt window from the list's top", 24, {.top = 21, .bottom = 31, .row = 27}, 1, 10},
      {"the title window", 49, {.top = 21, .bottom = 31, .row = 24}, 1, 1},
      // Taller than the band: as much of it as fits, with its row always in view.
      {"editor, name row, in 18 rows", 20, {.top = 17, .bottom = 35, .row = 19}, 1, 17},
      {"editor, bottom field, in 18 rows", 20, {.top = 17, .bottom = 35, .row = 33}, 17, 17},
      {"editor, last row of the window", 20, {.top = 17, .bottom = 35, .row = 35}, 17, 18},
      {"editor, bottom field, coming from below", 20, {.top = 17, .bottom = 35, .row = 33}, 30, 18},
      {"editor taller than 18: band stays inside it", 20, {.top = 17, .bottom = 35, .row = 25}, 1, 17},
      {"whole screen as focus in 22 rows", 24, {.top = 1, .bottom = 50, .row = 40}, 1, 19},
      {"a focus out of range is clamped", 24, {.top = -4, .bottom = 80, .row = 90}, 1, 29},
  };
  for (const Case& c : cases) {
    // Going through LayoutFor also checks that the band height is derived from the lines; 80
    // columns keep the width from mattering.
    const TerminalLayout layout = LayoutFor(c.lines, 80, c.focus, c.previousFirstRow);
    // The row checks below mean nothing for another view, which leaves firstRow at its default.
    ASSERT_EQ(layout.view, View::Band) << c.what;
    EXPECT_EQ(layout.firstRow, c.firstRow) << c.what;
    const int last = layout.firstRow + layout.rows - 1;
    // The focus row gets the same limits as in BandFirstRow: row 90 counts as 50, which the band
    // 29 to 50 does contain.
    const int row = std::clamp(c.focus.row, 1, 50);
    EXPECT_TRUE(layout.firstRow <= row && row <= last) << c.what << ": its row is out of view";
  }
}

// Row 30 becomes the last of 22 rows, so the band starts at 30 - 22 + 1 = 9. Both ends in the text
// are included.
TEST(TerminalLayout, PositionLineNamesTheRowsShown) {
  const TerminalLayout layout = LayoutFor(24, 80, {.top = 30, .bottom = 30, .row = 30}, 1);
  EXPECT_EQ(BandPositionText(layout, true), "rows 9\u201330 of 50");
  EXPECT_EQ(BandPositionText(layout, false), "rows 9-30 of 50");
}

TEST(TerminalLayout, SizeNoteIsCentredAndSaysHowToGetOut) {
  // The note has seven lines counting its blank one, so on 40 lines it starts at (40 - 7) / 2 =
  // 16. The first text has 45 characters and starts at column (72 - 45) / 2 = 13.
  const std::vector<NoteLine> note = SizeNote(40, 72);
  ASSERT_EQ(note.size(), 6u);
  EXPECT_EQ(note[0], (NoteLine{.line = 16, .column = 13, .text = "kestedit needs a terminal of at least 80 x 20"}));
  EXPECT_EQ(note[1].text, "(80 x 50 shows the whole screen)");
  EXPECT_EQ(note[2], (NoteLine{.line = 18, .column = 26, .text = "this one is 72 x 40"}));
  EXPECT_EQ(note[3].text, "enlarge the window or choose a smaller font;");
  EXPECT_EQ(note[4].text, "Enter asks the terminal to resize itself");
  EXPECT_EQ(note[5], (NoteLine{.line = 22, .column = 25, .text = "Escape leaves kestedit"}));
  EXPECT_EQ(SizeNote(40, 72, NoteEscape::AsksTwice)[5].text,
            "Escape twice leaves, writing unsaved changes to a copy");
  EXPECT_EQ(SizeNote(40, 72, NoteEscape::PressedOnce)[5].text,
            "Escape again leaves, writing unsaved changes to a copy");
  // After a resize asked for did not come: how to resize by hand, in place of the two lines on asking.
  const std::vector<NoteLine> refused = SizeNote(40, 72, NoteEscape::Leaves, true);
  ASSERT_EQ(refused.size(), 6u);
  EXPECT_EQ(refused[3], (NoteLine{.line = 20, .column = 12, .text = "this terminal did not resize itself when asked:"}));
  EXPECT_EQ(refused[4].text, "enlarge its window by hand or choose a smaller font");
  // A refused resize changes only the two lines on resizing; the Escape line keeps its text and
  // place.
  EXPECT_EQ(refused[5], note[5]);
  // Narrower than the text: it starts at the left edge and is cut by the terminal.
  EXPECT_EQ(SizeNote(2, 20)[0].column, 0);
  // Centring would give (2 - 7) / 2, a negative line, which is raised to 0.
  EXPECT_EQ(SizeNote(2, 20)[0].line, 0);
}

}  // namespace
}  // namespace kest
