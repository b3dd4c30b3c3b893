/*
 * Checks the unit list by running the real `ListBrowser` against scripted keys and then reading
 * what is left on a simulated screen and in the session. A test builds a `ListRun` with a unit
 * count and a starting position, queues its input, and calls `Run`. It then compares the position,
 * the cell colours and the text with numbers worked out by hand. Input must be queued before
 * `Run`, because the list loop ends only on a confirmed quit or when the script is used up. The
 * larger tables cover movement, the blank cover under a short last column, change marks and the
 * mouse.
 */
#include "app/list_browser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

// The first screen column of each list position, written out by hand because `kScreenPositions` is
// private to the list's source file. The two must be changed together, or `YellowNames` looks in
// the wrong cells.
constexpr int kPositionColumns[] = {3, 20, 40, 60};

/// The list over its background, on `n` named units, fed with scripted keys.
struct ListRun : SessionRun {
  // The background is drawn here because `ListBrowser` expects it to be on the screen already and
  // only adds names, covers and marks. The start position is set before the run, so a test can
  // begin on a scrolled page without pressing keys to get there.
  explicit ListRun(int n, ListPosition start = {}) : SessionRun(NamedUnits(n)) {
    session.position = start;
    DrawWindow(screen, window_specs::ListBackground);
  }
  /// Runs the list until the keys run out; true when it returned (quit confirmed).
  bool Run() { return SessionRun::Run(ListBrowser); }
  // The name as the list should show it: cut to 17 characters, and padded to 17 when shorter. Zero
  // codes become spaces, both the padding and any inside the name, so that the result can be
  // compared with 17 cells read back through `Text`.
  std::string NameText(int unit) const {
    std::string name = UnitAt(session.units, unit).Name.substr(0, 17);
    name.resize(17, '\0');
    for (char& c : name) c = c == '\0' ? ' ' : c;
    return name;
  }
  /// Start cells of every name shown in yellow.
  std::vector<std::pair<int, int>> YellowNames() const {
    std::vector<std::pair<int, int>> found;
    // Names stand on odd rows only: row slot 1 is on row 3 and row slot 23 on row 47, from 2 *
    // slot + 1. Only the first cell of a name is tested, which is enough because a name is printed
    // in a single colour.
    for (int row = 3; row <= 47; row += 2) {
      for (int column : kPositionColumns) {
        if (screen.ForegroundAt(row, column) == 14) found.emplace_back(row, column);
      }
    }
    return found;
  }
};

// One key press and its outcome. The four numbers given to `At` are the unit, the first visible
// list column, the screen position 1 to 4 and the row slot 1 to 23. They have to agree: the unit
// is 23 * (first + position - 2) + row slot, so `At(93, 2, 4, 1)` is 23 * 4 + 1.
struct MoveCase {
  const char* what;
  int n;
  ListPosition start;
  Key key;
  ListPosition expected;
  int row, column;  // where the highlighted name stands
};

// The counts are chosen for their last column: 420 units give 19 columns with 6 in the last, 415
// leave 1, 437 fill all 23, and 30 do not fill the screen. Down from unit 92 reaches list column
// 5, one past the four shown, so the first column becomes 2 and the name lands at row 3, column
// 60. Right from 400 would be 423, past 420, so it goes to the last unit. In the 32766 case, 32750
// + 23 is 32773, which a signed 16-bit number cannot hold.
const MoveCase kMoveCases[] = {
    {"down within a column", 420, At(1, 1, 1, 1), keys::Down, At(2, 1, 1, 2), 5, 3},
    {"down to the next column", 420, At(23, 1, 1, 23), keys::Down, At(24, 1, 2, 1), 3, 20},
    {"down past position 4 scrolls", 420, At(92, 1, 4, 23), keys::Down, At(93, 2, 4, 1), 3, 60},
    {"up past position 1 scrolls back", 420, At(24, 2, 1, 1), keys::Up, At(23, 1, 1, 23), 47, 3},
    {"up on unit 1 goes to the last", 420, At(1, 1, 1, 1), keys::Up, At(420, 16, 4, 6), 13, 60},
    {"down on unit n goes to the first", 420, At(420, 16, 4, 6), keys::Down, At(1, 1, 1, 1), 3, 3},
    {"left from the first column", 420, At(10, 1, 1, 10), keys::Left, At(1, 1, 1, 1), 3, 3},
    {"left to the same row", 420, At(30, 1, 2, 7), keys::Left, At(7, 1, 1, 7), 15, 3},
    {"left scrolls back", 420, At(30, 2, 1, 7), keys::Left, At(7, 1, 1, 7), 15, 3},
    {"right scrolls", 420, At(100, 2, 4, 8), keys::Right, At(123, 3, 4, 8), 17, 60},
    {"right into the short last column", 420, At(400, 15, 4, 9), keys::Right, At(420, 16, 4, 6), 13, 60},
    {"415: up on unit 1", 415, At(1, 1, 1, 1), keys::Up, At(415, 16, 4, 1), 3, 60},
    {"415: down onto the last page", 415, At(414, 15, 4, 23), keys::Down, At(415, 16, 4, 1), 3, 60},
    {"415: down on unit n", 415, At(415, 16, 4, 1), keys::Down, At(1, 1, 1, 1), 3, 3},
    {"415: right into the one-name last column", 415, At(400, 15, 4, 9), keys::Right, At(415, 16, 4, 1), 3, 60},
    {"437: up on unit 1", 437, At(1, 1, 1, 1), keys::Up, At(437, 16, 4, 23), 47, 60},
    {"437: down on unit n", 437, At(437, 16, 4, 23), keys::Down, At(1, 1, 1, 1), 3, 3},
    {"30: up on unit 1", 30, At(1, 1, 1, 1), keys::Up, At(30, 1, 2, 7), 15, 20},
    {"30: down on unit n", 30, At(30, 1, 2, 7), keys::Down, At(1, 1, 1, 1), 3, 3},
    {"30: down to the second column", 30, At(23, 1, 1, 23), keys::Down, At(24, 1, 2, 1), 3, 20},
    {"30: right to a filled row", 30, At(5, 1, 1, 5), keys::Right, At(28, 1, 2, 5), 11, 20},
    {"30: right to an empty row", 30, At(10, 1, 1, 10), keys::Right, At(30, 1, 2, 7), 15, 20},
    {"30: right from the last column", 30, At(28, 1, 2, 5), keys::Right, At(30, 1, 2, 7), 15, 20},
    {"30: left", 30, At(28, 1, 2, 5), keys::Left, At(5, 1, 1, 5), 11, 3},
    {"1000: up on unit 1", 1000, At(1, 1, 1, 1), keys::Up, At(1000, 41, 4, 11), 23, 60},
    {"1000: down on unit n", 1000, At(1000, 41, 4, 11), keys::Down, At(1, 1, 1, 1), 3, 3},
    {"1000: right scrolls onto the last page", 1000, At(970, 40, 4, 4), keys::Right, At(993, 41, 4, 4), 9, 60},
    {"1000: right into the short last column", 1000, At(980, 40, 4, 14), keys::Right, At(1000, 41, 4, 11), 23,
     60},
    {"1: up stays", 1, At(1, 1, 1, 1), keys::Up, At(1, 1, 1, 1), 3, 3},
    {"1: down stays", 1, At(1, 1, 1, 1), keys::Down, At(1, 1, 1, 1), 3, 3},
    {"32766: right past the end stays in 16 bits", 32766, At(32750, 1422, 3, 21), keys::Right,
     At(32766, 1422, 4, 14), 29, 60},
};

// GoogleTest finds this overload by its name and signature and uses it to print the parameter of a
// failing case, so the message shows the description instead of raw bytes.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

class ListMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(ListMoves, MoveScrollAndHighlight) {
  const MoveCase& c = GetParam();
  ListRun list(c.n, c.start);
  list.Press({c.key});
  // False means that the list was still running when the script ended, so the screen shows the
  // state after the last key. A true result would mean that the key had left the list.
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.session.position, c.expected);
  const std::vector<std::pair<int, int>> yellow = list.YellowNames();
  // Exactly one yellow name proves two things: the new unit was highlighted, and the old one was
  // drawn again in the ordinary colour.
  ASSERT_EQ(yellow.size(), 1u) << list.screen.Dump();
  EXPECT_EQ(yellow[0], std::make_pair(c.row, c.column)) << list.screen.Dump();
  EXPECT_EQ(list.Text(c.row, c.column, 17), list.NameText(c.expected.CurrentUnit()));
  // Position 1 shows the first unit of the first visible list column.
  const int firstShown = 23 * (c.expected.FirstVisibleColumn() - 1) + 1;
  EXPECT_EQ(list.Text(3, 3, 17), list.NameText(firstShown));
}

INSTANTIATE_TEST_SUITE_P(Table, ListMoves, testing::ValuesIn(kMoveCases),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique. Other characters are dropped and
                           // spaces become underscores, so "30: left" turns into "30_left". Two
                           // descriptions that differ only in punctuation would therefore clash.
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             if (*c == ' ') name += '_';
                           }
                           return name;
                         });

TEST(ListStart, UnitOneHighlightedAndFourColumnsShown) {
  ListRun list(420);
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.Text(3, 3, 17), list.NameText(1));
  EXPECT_EQ(list.screen.ForegroundAt(3, 3), 14);
  EXPECT_EQ(list.screen.BackgroundAt(3, 3), 4);
  // Unit 24 heads position 2 and unit 47 position 3, since a list column holds 23 units. The
  // bottom row of position 4 is unit 4 * 23 = 92.
  EXPECT_EQ(list.Text(3, 20, 17), list.NameText(24));
  EXPECT_EQ(list.Text(3, 40, 17), list.NameText(47));
  EXPECT_EQ(list.Text(47, 60, 17), list.NameText(92));
  EXPECT_EQ(list.screen.ForegroundAt(47, 60), 15);
}

/// The cover under the last list column, seen on a screen first filled with '#'.
struct CoverCase {
  int n;
  ListPosition position;
  int top, left, right;  // right 0: no cover on this page
};

// The cover starts one row below the last unit, at 2 * R + 2 where R is the number of units in the
// last list column. For 415 units R is 1 and the top is 4; for 437 it is 23 and the top is 48, so
// only one row is blanked. With 50 units there are 3 columns, so the cover lies in position 3,
// from column 40. The 420 case starts on the first page, where its top of 14 only names a row to
// probe.
const CoverCase kCoverCases[] = {
    {.n = 415, .position = At(415, 16, 4, 1), .top = 4, .left = 60, .right = 79},
    {.n = 437, .position = At(437, 16, 4, 23), .top = 48, .left = 60, .right = 79},
    {.n = 1000, .position = At(1000, 41, 4, 11), .top = 24, .left = 60, .right = 79},
    {.n = 50, .position = At(1, 1, 1, 1), .top = 10, .left = 40, .right = 59},
    {.n = 30, .position = At(1, 1, 1, 1), .top = 16, .left = 20, .right = 39},
    {.n = 23, .position = At(1, 1, 1, 1), .top = 48, .left = 3, .right = 19},
    {.n = 420, .position = At(1, 1, 1, 1), .top = 14, .left = 60, .right = 0},
};

void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.n << " units"; }

class ListCovers : public testing::TestWithParam<CoverCase> {};

TEST_P(ListCovers, BlankExactlyBelowTheLastUnit) {
  const CoverCase& c = GetParam();
  ListRun list(c.n, c.position);
  // The fill replaces the background that `ListRun` drew, so a '#' left after the run marks a cell
  // that the list did not write. Its background of 0 also differs from the 4 expected of the
  // cover, which shows that the cover brought its own colour.
  DrawWindow(list.screen, {.fill = '#', .foreground = 7, .insideBackground = 0, .bottom = 50, .right = 80});
  ASSERT_FALSE(list.Run());
  if (c.right == 0) {
    // Column 79 lies past the 17 cells of a name in position 4, which end at column 76, and row 48
    // lies below the last name. Both keep their '#' unless a cover was drawn.
    EXPECT_EQ(list.screen.CodeAt(c.top, 79), '#');
    EXPECT_EQ(list.screen.CodeAt(48, 60), '#');
    return;
  }
  for (int row = c.top; row <= 48; ++row) {
    EXPECT_EQ(list.screen.CodesAt(row, c.left, c.right - c.left + 1), std::string(c.right - c.left + 1, ' '))
        << "row " << row << "\n" << list.screen.Dump();
    EXPECT_EQ(list.screen.BackgroundAt(row, c.right), 4);
  }
  // The next four checks probe just outside the cover: below, left, right and above. The left
  // probe is on an even row, where neither names nor marks are drawn, so only a cover that is too
  // wide could change it.
  EXPECT_EQ(list.screen.CodeAt(49, c.left), '#');
  EXPECT_EQ(list.screen.CodeAt(c.top, c.left - 1), '#');
  EXPECT_EQ(list.screen.CodeAt(48, c.right + 1), '#');
  // Position 1 is left out because it is exactly 17 cells wide, columns 3 to 19. Its last cell
  // belongs to the name above the cover and so holds no '#'. The other positions are 20 cells wide
  // and leave their last cell free.
  if (c.left > 3) {
    EXPECT_EQ(list.screen.CodeAt(c.top - 1, c.right), '#');
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ListCovers, testing::ValuesIn(kCoverCases),
                         [](const testing::TestParamInfo<CoverCase>& info) {
                           return "n" + std::to_string(info.param.n) + (info.param.right == 0 ? "_first_page" : "");
                         });

TEST(ListCovers, LastPageClearsWhatTheEarlierPageShowed) {
  // Unit 414 is the bottom name of list column 18, so position 4 starts out full. Down scrolls to
  // the last page, where position 4 holds only unit 415, and the 22 names below it must disappear.
  ListRun list(415, At(414, 15, 4, 23));
  list.Press({keys::Down});
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.Text(3, 60, 17), list.NameText(415));
  for (int row = 4; row <= 48; ++row) EXPECT_EQ(list.Text(row, 60, 20), std::string(20, ' ')) << row;
}

TEST(ListCovers, FewerThanFourColumnsLeaveTheRestRedAndUndrawn) {
  ListRun list(30);
  ASSERT_FALSE(list.Run());
  for (int row = 2; row <= 49; ++row) {
    // The 41 cells run from column 40 to 80: forty blanks for positions 3 and 4, then the frame,
    // which has to survive.
    EXPECT_EQ(list.Text(row, 40, 41), std::string(40, ' ') + "║") << row;
    EXPECT_EQ(list.screen.BackgroundAt(row, 50), 4);
  }
}

TEST(ListKeys, NonCommandKeysRedrawNothing) {
  // This run gets no keys and supplies the baseline: the writes of the first drawing alone.
  // Comparing write counts as well as the picture catches a redraw that puts the same characters
  // back.
  ListRun quiet(420, At(30, 1, 2, 7));
  ASSERT_FALSE(quiet.Run());
  ListRun ignoring(420, At(30, 1, 2, 7));
  ignoring.Type("xhkCGIOQ").Press({keys::F2, keys::Delete});
  ASSERT_FALSE(ignoring.Run());
  EXPECT_EQ(ignoring.screen.WriteCount(), quiet.screen.WriteCount());
  EXPECT_EQ(ignoring.screen.Dump(), quiet.screen.Dump());
  EXPECT_EQ(ignoring.session.position, At(30, 1, 2, 7));
}

TEST(ListKeys, PastedTextIsNoCommand) {
  ListRun quiet(420, At(30, 1, 2, 7));
  ASSERT_FALSE(quiet.Run());
  ListRun pasted(420, At(30, 1, 2, 7));
  // Typed one by one, several of these characters would copy, move or paste, and the last two
  // would open the editor or ask to leave. Sent as pasted text they must have no effect at all.
  pasted.keyboard.Paste("cPpRHKM\r\x1b");
  ASSERT_FALSE(pasted.Run());
  EXPECT_EQ(pasted.screen.WriteCount(), quiet.screen.WriteCount());
  EXPECT_EQ(pasted.screen.Dump(), quiet.screen.Dump());
  EXPECT_EQ(pasted.session.position, At(30, 1, 2, 7));
  EXPECT_FALSE(HasUnsavedChanges(pasted.session.history));
}

TEST(ListKeys, CapitalLettersActAsArrowsAndInsert) {
  ListRun typed(420);
  // The letters follow the arrow keys of the second run one for one: 1, 2, 3, 26, 49, back to 26,
  // then up to 25.
  typed.Type("PPMMKH");
  ListRun arrows(420);
  arrows.Press({keys::Down, keys::Down, keys::Right, keys::Right, keys::Left, keys::Up});
  ASSERT_FALSE(typed.Run());
  ASSERT_FALSE(arrows.Run());
  EXPECT_EQ(typed.session.position, At(25, 1, 2, 2));
  EXPECT_EQ(typed.session.position, arrows.session.position);

  ListRun paste(420);
  // Copies unit 1, moves down to unit 2 and pastes there with `R`, the letter that stands for
  // Insert.
  paste.Type("cPR");
  ASSERT_FALSE(paste.Run());
  EXPECT_EQ(UnitAt(paste.session.units, 2).Name, UnitAt(paste.session.units, 1).Name);
  EXPECT_TRUE(HasUnsavedChanges(paste.session.history));
}

TEST(ListClipboard, PastedNameShowsAtOnceInYellowAndThePopupIsCovered) {
  ListRun list(420);
  // Four moves down reach unit 5, which is copied, and four more reach unit 9, which takes the
  // paste. Unit 9 is in row slot 9, hence row 19 below.
  list.Type("PPPP").Type("c").Type("PPPP").Type("p");
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.session.position.CurrentUnit(), 9);
  EXPECT_EQ(UnitAt(list.session.units, 9).Name, UnitAt(list.session.units, 5).Name);
  EXPECT_EQ(list.Text(19, 3, 17), list.NameText(5));
  EXPECT_EQ(list.screen.ForegroundAt(19, 3), 14);
  EXPECT_TRUE(HasUnsavedChanges(list.session.history));
  // The popup and its shadow are gone: blank red between the names.
  for (int row = 22; row <= 28; row += 2) {
    EXPECT_EQ(list.Text(row, 32, 18), std::string(18, ' ')) << row;
    EXPECT_EQ(list.screen.BackgroundAt(row, 49), 4) << row;
  }
  EXPECT_EQ(list.Text(29, 37, 3), "   ");
  EXPECT_EQ(list.screen.BackgroundAt(29, 38), 4);
}

TEST(ListClipboard, DownDuringThePauseEndsItAndMovesTheHighlight) {
  ListRun list(420);
  list.Type("c").Press({keys::Down});
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.keyboard.Pauses(), 1);
  // The waiting key ends the pause after a copy before any time passes. It must not be swallowed
  // by doing so, so the highlight still has to move to unit 2.
  EXPECT_EQ(list.keyboard.PausedMilliseconds(), 0);
  EXPECT_EQ(list.session.position, At(2, 1, 1, 2));
  EXPECT_EQ(list.YellowNames(), (std::vector<std::pair<int, int>>{{5, 3}}));
}

TEST(ListClipboard, APasteBeforeAnyCopyChangesNothing) {
  // Both keys that paste are tried, each on a fresh list, so nothing carries over from the first.
  for (const Key paste : {Key::Ordinary('p'), keys::Insert}) {
    ListRun list(420, At(3, 1, 1, 3));
    const Unit before = UnitAt(list.session.units, 3);
    list.Press({paste});
    ASSERT_FALSE(list.Run());
    EXPECT_EQ(UnitAt(list.session.units, 3), before);
    EXPECT_FALSE(HasUnsavedChanges(list.session.history));
    // An empty paste must not leave a step behind either, or a later undo would appear to do
    // nothing.
    EXPECT_TRUE(list.session.history.steps.empty());
    EXPECT_EQ(list.Text(7, 3, 17), list.NameText(3));
    // The note's popup and shadow are covered with the list's red; the names are drawn again.
    for (int row = 22; row <= 29; ++row) {
      for (int column = 29; column <= 53; ++column) {
        // On odd rows, columns 40 to 53 belong to the names of position 3, so there only the
        // background is checked.
        if (column < 40 || column > 56 || row % 2 == 0) {
          EXPECT_EQ(list.Text(row, column, 1), " ") << row << "," << column;
        }
        EXPECT_EQ(list.screen.BackgroundAt(row, column), 4) << row << "," << column;
      }
    }
  }
}

// Unit 1 pasted onto the last unit, which Up from unit 1 reaches: its mark is drawn, in whatever
// position and row the last unit stands, and none below it.
TEST(ListClipboard, TheLastUnitPastedOntoIsMarked) {
  const struct {
    int n;
    int row, markColumn;  // where the last unit's mark goes
    std::uint8_t mark;
  } cases[] = {
      {.n = 420, .row = 13, .markColumn = 59, .mark = 0x10},
      {.n = 415, .row = 3, .markColumn = 59, .mark = 0x10},
      {.n = 437, .row = 47, .markColumn = 59, .mark = 0x10},
      {.n = 1000, .row = 23, .markColumn = 59, .mark = 0x10},
      {.n = 50, .row = 9, .markColumn = 39, .mark = 0x10},
      {.n = 30, .row = 15, .markColumn = 37, .mark = 0x11},
      {.n = 23, .row = 47, .markColumn = 2, .mark = 0x10},
      {.n = 2, .row = 5, .markColumn = 2, .mark = 0x10},
  };
  for (const auto& c : cases) {
    ListRun list(c.n);
    // Up from unit 1 wraps round to the last unit, so the same three keys work for any count in
    // the table.
    list.Type("c").Press({keys::Up}).Type("p");
    ASSERT_FALSE(list.Run()) << c.n;
    ASSERT_EQ(list.session.position.CurrentUnit(), c.n);
    EXPECT_EQ(list.screen.CodeAt(c.row, c.markColumn), c.mark) << c.n << "\n" << list.screen.Dump();
    EXPECT_EQ(list.screen.ForegroundAt(c.row, c.markColumn), 11) << c.n;
    // Row 47 is the last row for names, so a unit standing there has no row slot below it to
    // check.
    if (c.row < 47) {
      EXPECT_EQ(list.Text(c.row + 2, c.markColumn, 1), " ") << c.n << ": nothing stands below it";
    }
    EXPECT_EQ(list.Text(3, 2, 1), " ") << c.n << ": unit 1 is unchanged";
  }
}

TEST(ListReturns, AfterEditorAndCancelledLeaveTheSamePageAndUnit) {
  ListRun list(420, At(100, 2, 4, 8));
  // Enter opens the editor and the first Escape closes it. The second asks to leave the list and
  // the third cancels that prompt.
  list.Press({keys::Enter, keys::Escape, keys::Escape, keys::Escape});
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.session.position, At(100, 2, 4, 8));
  EXPECT_EQ(list.YellowNames(), (std::vector<std::pair<int, int>>{{17, 60}}));
  // The editor's window and the prompt were covered and the names drawn again.
  EXPECT_EQ(list.Text(24, 13, 57), std::string(57, ' '));
  // Row 25 is row slot 12. With list column 2 first, position 2 shows column 3 and position 3
  // shows column 4, which gives units 46 + 12 = 58 and 69 + 12 = 81.
  EXPECT_EQ(list.Text(25, 20, 17), list.NameText(58));
  EXPECT_EQ(list.Text(25, 40, 17), list.NameText(81));
}

constexpr Key Click(int row, int column) { return Key::Mouse(MouseAction::Click, row, column); }
constexpr Key DoubleClick(int row, int column) { return Key::Mouse(MouseAction::DoubleClick, row, column); }
// The place given to the wheel keys does not matter to the list, since `TurnWheel` looks only at
// the direction.
constexpr Key WheelUp = Key::Mouse(MouseAction::WheelUp, 10, 10);
constexpr Key WheelDown = Key::Mouse(MouseAction::WheelDown, 10, 10);

struct MouseCase {
  const char* what;
  int n;
  ListPosition start;
  std::vector<Key> keys;
  ListPosition expected;
};

// The wheel moves the highlight three units a notch by the arrows' rules, and
// stops at either end where the arrows wrap; a click highlights the unit
// under it, and a click where no unit stands changes nothing.
TEST(ListMouse, TheWheelMovesThreeUnitsAndAClickHighlightsTheUnitUnderIt) {
  // A click becomes a unit through the first visible column. On the last page of 415 units that is
  // column 16, so row 5, column 40 is position 3, row slot 2: 23 * (16 + 3 - 2) + 2 = 393. The
  // same row in position 4 would be 416, past the end, so the click is ignored. A notch is three
  // single steps that stop at the ends: from 419 the first step reaches 420 and the other two are
  // not taken.
  const MouseCase cases[] = {
      {"wheel down", 420, At(1, 1, 1, 1), {WheelDown}, At(4, 1, 1, 4)},
      {"wheel down into the next column", 420, At(22, 1, 1, 22), {WheelDown}, At(25, 1, 2, 2)},
      {"wheel down past position 4 scrolls", 420, At(92, 1, 4, 23), {WheelDown}, At(95, 2, 4, 3)},
      {"wheel down stops at the last unit", 420, At(419, 16, 4, 5), {WheelDown}, At(420, 16, 4, 6)},
      {"wheel down on the last unit stays", 420, At(420, 16, 4, 6), {WheelDown, WheelDown}, At(420, 16, 4, 6)},
      {"wheel up", 420, At(10, 1, 1, 10), {WheelUp}, At(7, 1, 1, 7)},
      {"wheel up scrolls back", 420, At(24, 2, 1, 1), {WheelUp}, At(21, 1, 1, 21)},
      {"wheel up stops at the first unit", 420, At(2, 1, 1, 2), {WheelUp}, At(1, 1, 1, 1)},
      {"wheel up on unit 1 stays", 420, At(1, 1, 1, 1), {WheelUp}, At(1, 1, 1, 1)},
      {"two notches", 420, At(1, 1, 1, 1), {WheelDown, WheelDown}, At(7, 1, 1, 7)},
      {"1 unit: the wheel stays", 1, At(1, 1, 1, 1), {WheelDown, WheelUp}, At(1, 1, 1, 1)},
      {"click on the first name", 420, At(50, 1, 3, 4), {Click(3, 3)}, At(1, 1, 1, 1)},
      {"click at a name's end", 420, At(1, 1, 1, 1), {Click(5, 19)}, At(2, 1, 1, 2)},
      {"click in position 2", 420, At(1, 1, 1, 1), {Click(3, 20)}, At(24, 1, 2, 1)},
      {"click on the last cell of position 4", 420, At(1, 1, 1, 1), {Click(47, 79)}, At(92, 1, 4, 23)},
      {"click on a scrolled page", 420, At(100, 2, 4, 8), {Click(3, 3)}, At(24, 2, 1, 1)},
      {"click between two rows", 420, At(1, 1, 1, 1), {Click(4, 5)}, At(1, 1, 1, 1)},
      {"click above the names", 420, At(1, 1, 1, 1), {Click(2, 5)}, At(1, 1, 1, 1)},
      {"click below the names", 420, At(1, 1, 1, 1), {Click(49, 5)}, At(1, 1, 1, 1)},
      {"click left of the names", 420, At(1, 1, 1, 1), {Click(3, 2)}, At(1, 1, 1, 1)},
      {"click on the frame", 420, At(1, 1, 1, 1), {Click(3, 80)}, At(1, 1, 1, 1)},
      {"click below the short last column", 415, At(415, 16, 4, 1), {Click(5, 60)}, At(415, 16, 4, 1)},
      {"click on the last page", 415, At(415, 16, 4, 1), {Click(5, 40)}, At(393, 16, 3, 2)},
      {"click where no column is", 30, At(1, 1, 1, 1), {Click(3, 40)}, At(1, 1, 1, 1)},
  };
  for (const MouseCase& c : cases) {
    ListRun list(c.n, c.start);
    for (const Key& key : c.keys) list.Press({key});
    ASSERT_FALSE(list.Run()) << c.what;
    EXPECT_EQ(list.session.position, c.expected) << c.what;
    const std::vector<std::pair<int, int>> yellow = list.YellowNames();
    // This holds for ignored clicks too: the highlight has to stay where it was, neither lost nor
    // doubled.
    ASSERT_EQ(yellow.size(), 1u) << c.what << "\n" << list.screen.Dump();
    EXPECT_EQ(list.Text(yellow[0].first, yellow[0].second, 17), list.NameText(c.expected.CurrentUnit())) << c.what;
  }
}

// A double click opens the unit under it in the editor (the first click has
// highlighted it); the wheel and clicks off the form change no value there.
TEST(ListMouse, ADoubleClickOpensTheUnit) {
  ListRun list(420);
  // Row 5, column 20 is position 2, row slot 2, so unit 23 + 2 = 25. The last three keys arrive
  // after the double click has opened the editor, so they go to it and not to the list. The script
  // then ends with the editor still open, which is why its window can be found on the screen.
  list.Press({Click(5, 20), DoubleClick(5, 20), WheelUp, WheelDown, Click(40, 5)});
  ASSERT_FALSE(list.Run());
  EXPECT_EQ(list.session.position, At(25, 1, 2, 2));
  EXPECT_NE(list.screen.Dump().find("Unit 25"), std::string::npos);
  EXPECT_EQ(list.screen.CodeAt(17, 13), 0xC9) << "the editor's window is open";
  EXPECT_EQ(list.session.FieldCursor, 1);
  EXPECT_FALSE(HasUnsavedChanges(list.session.history));

  // Clicks where no unit stands open nothing and draw nothing.
  ListRun nowhere(420);
  nowhere.Press({DoubleClick(4, 5), Click(2, 5), Click(3, 80), DoubleClick(3, 80)});
  std::vector<std::uint64_t> writesAtWait;
  // Records the write count when the list waits for a key. Four keys give five waits, the last
  // being the one at which the script is used up. Equal counts throughout show that a rejected
  // click goes straight back to waiting without a redraw.
  nowhere.keyboard.onWait = [&] { writesAtWait.push_back(nowhere.screen.WriteCount()); };
  ASSERT_FALSE(nowhere.Run());
  EXPECT_NE(nowhere.screen.CodeAt(17, 13), 0xC9);
  ASSERT_EQ(writesAtWait.size(), 5u);
  for (const std::uint64_t writes : writesAtWait) EXPECT_EQ(writes, writesAtWait.front());
}

TEST(ListReturns, QuitConfirmedReturns) {
  ListRun list(420);
  list.Type("c").Press({keys::Escape, keys::Enter});
  // Escape opens the prompt and Enter confirms it, so `ListBrowser` returns by itself. This is the
  // one run here expected to give true.
  EXPECT_TRUE(list.Run());
  // Copying alone leaves nothing to save, so only the quit prompt was shown.
  EXPECT_EQ(list.Text(24, 35, 12), "Really quit?");
}

}  // namespace
}  // namespace kest
