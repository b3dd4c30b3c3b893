/*
 * Draws windows on a fresh TextScreen and reads single cells back: code, foreground and
 * background. The cells are picked where two drawing steps overlap or where one just ends, which
 * pins down the order shadow, inside, frame and how far each step reaches. Where a spec comes from
 * window_specs, its rows and columns are written out here as numbers, so moving such a window
 * means working out the expected cells again.
 */
#include "screen/draw_window.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

// EditorWindow spans rows 17 to 34 and columns 13 to 68, which gives the four corner cells. Its
// frame and inside share background 1, so this test cannot tell the two apart; DrawWindowStyles
// does, with 2 and 5.
TEST(DrawWindow, DoubleFrameLiesOnTheOuterCellsInFrameColours) {
  TextScreen screen;
  DrawWindow(screen, window_specs::EditorWindow);
  EXPECT_EQ(screen.CodeAt(17, 13), 0xC9);
  EXPECT_EQ(screen.CodeAt(17, 68), 0xBB);
  EXPECT_EQ(screen.CodeAt(34, 13), 0xC8);
  EXPECT_EQ(screen.CodeAt(34, 68), 0xBC);
  EXPECT_EQ(screen.CodeAt(17, 40), 0xCD);
  EXPECT_EQ(screen.CodeAt(25, 13), 0xBA);
  EXPECT_EQ(screen.CodeAt(25, 40), ' ');
  EXPECT_EQ(screen.ForegroundAt(17, 13), 15);
  EXPECT_EQ(screen.BackgroundAt(17, 13), 1);
  // Left as it ends: foreground on the inside background, cursor home.
  EXPECT_EQ(screen.Foreground(), 15);
  EXPECT_EQ(screen.Background(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// What one style must leave on the outer cells. The colour fields are expected results, not input:
// with FrameStyle::None the fill reaches the outer cells, so '.' in 10 on 5 is expected there
// although the spec's frame background is 2.
struct StyleCase {
  FrameStyle style;
  std::uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
  int frameColour, frameBackground;
};

// Shown by the frame style's number, so test names stay the same from build to build.
void PrintTo(const StyleCase& c, std::ostream* out) { *out << "FrameStyle" << static_cast<int>(c.style); }

class DrawWindowStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(DrawWindowStyles, PiecesAndColours) {
  const StyleCase& c = GetParam();
  TextScreen screen;
  DrawWindow(screen, {.fill = '.', .style = c.style, .foreground = 10, .frameBackground = 2,
                      .insideBackground = 5, .top = 2, .left = 2, .bottom = 6, .right = 9});
  const struct {
    int row, column;
    std::uint8_t code;
  } pieces[] = {
      {2, 5, c.horizontal}, {6, 5, c.horizontal}, {4, 2, c.vertical},   {4, 9, c.vertical},
      {2, 2, c.topLeft},    {6, 2, c.bottomLeft}, {2, 9, c.topRight},   {6, 9, c.bottomRight},
  };
  for (const auto& piece : pieces) {
    EXPECT_EQ(screen.CodeAt(piece.row, piece.column), piece.code) << piece.row << "," << piece.column;
    EXPECT_EQ(screen.ForegroundAt(piece.row, piece.column), c.frameColour) << piece.row << "," << piece.column;
    EXPECT_EQ(screen.BackgroundAt(piece.row, piece.column), c.frameBackground) << piece.row << "," << piece.column;
  }
  EXPECT_EQ(screen.CodeAt(4, 5), '.');
  EXPECT_EQ(screen.ForegroundAt(4, 5), 10);
  EXPECT_EQ(screen.BackgroundAt(4, 5), 5);
}

INSTANTIATE_TEST_SUITE_P(AllStyles, DrawWindowStyles,
                         testing::Values(StyleCase{FrameStyle::None, '.', '.', '.', '.', '.', '.', 10, 5},
                                         StyleCase{FrameStyle::Double, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 10, 2}));

// With top and bottom both 5, both pairs of corners land on the same two cells, and the pair
// printed last stays.
TEST(DrawWindow, SingleRowWindowDrawsItsBottomCornersLast) {
  TextScreen screen;
  DrawWindow(screen, {.style = FrameStyle::Double, .insideBackground = 1, .top = 5, .left = 3, .bottom = 5, .right = 8});
  EXPECT_EQ(screen.CodeAt(5, 5), 0xCD);
  EXPECT_EQ(screen.CodeAt(5, 3), 0xC8);  // bottom-left corner drawn after top-left
  EXPECT_EQ(screen.CodeAt(5, 8), 0xBC);
}

// The cover's bottom is fixed at 48, so a top of 50 makes the row loop run zero times. LightRed
// reads back as 12 in the foreground but as 4 in the background.
TEST(DrawWindow, InvertedCoverDrawsNothingButSetsColoursAndCursor) {
  TextScreen screen;
  // Moves the cursor away first, so that finding it at (1, 1) afterwards shows that DrawWindow put
  // it there.
  screen.SetCursor(10, 10);
  const auto writes = screen.WriteCount();
  DrawWindow(screen, window_specs::ListLastPageCover(50, 60, 79));
  EXPECT_EQ(screen.WriteCount(), writes);
  EXPECT_EQ(screen.Foreground(), 12);
  EXPECT_EQ(screen.Background(), 4);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Columns 60 to 79 are 20 cells, so the name must be gone, while column 80, one past the cover,
// keeps the list's right edge.
TEST(DrawWindow, OneRowCoverFillsThatRow) {
  TextScreen screen;
  DrawWindow(screen, window_specs::ListBackground);
  screen.SetCursor(48, 60);
  screen.Print("NAME");
  DrawWindow(screen, window_specs::ListLastPageCover(48, 60, 79));
  EXPECT_EQ(screen.CodesAt(48, 60, 20), std::string(20, ' '));
  EXPECT_EQ(screen.CodeAt(48, 80), 0xBA);  // the frame stays
  EXPECT_EQ(screen.BackgroundAt(48, 79), 4);
}

// TitleWindow ends at row 30, column 65, so its shadow takes rows 22 to 31 and columns 17 to 66.
// The window then covers all of it but column 66 and row 31, where the checks look.
TEST(DrawWindow, ShadowOverTheShadePatternKeepsItInDarkGrey) {
  TextScreen screen;
  DrawWindow(screen, window_specs::TitleBackground);
  DrawWindow(screen, window_specs::TitleWindow);
  for (int row = 22; row <= 31; ++row) {
    EXPECT_EQ(screen.CodeAt(row, 66), 0xB0) << row;
    EXPECT_EQ(screen.ForegroundAt(row, 66), 8);
    EXPECT_EQ(screen.BackgroundAt(row, 66), 0);
  }
  EXPECT_EQ(screen.CodeAt(31, 17), 0xB0);
  EXPECT_EQ(screen.ForegroundAt(31, 17), 8);
  EXPECT_EQ(screen.ForegroundAt(31, 16), 0);  // left of the shadow: untouched
  EXPECT_EQ(screen.ForegroundAt(21, 66), 0);  // above the shadow: untouched
}

TEST(DrawWindow, ShadowOverAnEarlierWindowShowsItsFrame) {
  TextScreen screen;
  DrawWindow(screen, window_specs::ListBackground);
  DrawWindow(screen, window_specs::EditorWindow);
  DrawWindow(screen, window_specs::ClipboardPopup);
  EXPECT_EQ(screen.CodeAt(29, 40), ' ');
  EXPECT_EQ(screen.ForegroundAt(29, 40), 8);
  EXPECT_EQ(screen.BackgroundAt(29, 40), 0);
  // A frame line of the editor window seen through the shadow of a window over it.
  TextScreen second;
  DrawWindow(second, window_specs::EditorWindow);
  // Ends at row 33, column 67, so the shadow falls on row 34 and column 68: the editor window's
  // bottom and right edges.
  DrawWindow(second, {.shadow = true, .style = FrameStyle::Double, .top = 30, .left = 50, .bottom = 33, .right = 67});
  EXPECT_EQ(second.CodeAt(34, 60), 0xCD);
  EXPECT_EQ(second.ForegroundAt(34, 60), 8);
  EXPECT_EQ(second.CodeAt(33, 68), 0xBA);
  EXPECT_EQ(second.ForegroundAt(33, 68), 8);
}

// The window already ends at row 50, column 80, so the shadow has no room beyond it. A wrapped
// shadow could recolour cells at the start of a row; (1, 1) must keep its 7.
TEST(DrawWindow, ShadowAtTheScreenEdgeIsCutNotWrapped) {
  TextScreen screen;
  DrawWindow(screen, {.shadow = true, .style = FrameStyle::Double, .top = 40, .left = 70, .bottom = 50, .right = 80});
  EXPECT_EQ(screen.ForegroundAt(1, 1), 7);
  EXPECT_EQ(screen.CodeAt(50, 80), 0xBC);
}

}  // namespace
}  // namespace kest
