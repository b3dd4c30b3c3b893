// A list position holds only what the list can show: its slots follow from its unit.
#include "app/list_position.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/list_browser.h"

namespace kest {
namespace {

TEST(ListPosition, IsBuiltOnlyWithItsUnitOnTheScreen) {
  struct Case {
    const char* what;
    int unit, firstColumn;
    bool built;
    // Left at 0 for the refused cases, where no position exists to read slots from.
    int columnSlot = 0, rowSlot = 0;
  };
  const Case cases[] = {
      {"the first unit", 1, 1, true, 1, 1},
      {"the foot of the first column", 23, 1, true, 1, 23},
      {"the head of the second", 24, 1, true, 2, 1},
      {"the last unit on the first screen", 92, 1, true, 4, 23},
      {"a screen further", 93, 2, true, 4, 1},
      {"deep in a long list", 410, 15, true, 4, 19},
      {"right of the screen", 93, 1, false},
      {"left of the screen", 1, 2, false},
      {"no unit 0", 0, 1, false},
      {"no column 0", 5, 0, false},
  };
  for (const Case& c : cases) {
    // Unit 93 with column 1 first gives slot 92 / 23 - 1 + 2 = 5, one too many; unit 1 with column
    // 2 first gives 0. Unit 0 and column 0 work out to slots 1 and 2, which look valid, so the
    // constructor must test the two arguments themselves.
    if (!c.built) {
      EXPECT_THROW(ListPosition(c.unit, c.firstColumn), std::invalid_argument) << c.what;
      continue;
    }
    const ListPosition position(c.unit, c.firstColumn);
    EXPECT_EQ(position.CurrentUnit(), c.unit) << c.what;
    EXPECT_EQ(position.FirstVisibleColumn(), c.firstColumn) << c.what;
    EXPECT_EQ(position.ColumnSlot(), c.columnSlot) << c.what;
    EXPECT_EQ(position.RowSlot(), c.rowSlot) << c.what;
  }
}

TEST(ListPosition, ComesIntoAShorterListWhole) {
  struct Case {
    const char* what;
    // Each start is a valid position in some longer list; only the new unit count makes it unfit.
    ListPosition start;
    int units;
    ListPosition expected;
  };
  const Case cases[] = {
      {"past the last unit: the last", ListPosition(400, 15), 100, ListPosition(100, 2)},
      {"scrolled past the last page: back to it", ListPosition(100, 4), 100, ListPosition(100, 2)},
      {"scrolled past, on a unit further back", ListPosition(80, 3), 100, ListPosition(80, 2)},
      {"already in the list: unchanged", ListPosition(50, 1), 100, ListPosition(50, 1)},
  };
  for (const Case& c : cases) {
    ListPosition position = c.start;
    // 100 units fill 5 list columns, so the last page starts at column 2. Unit 400 is brought back
    // to 100, while unit 80 stays highlighted and just the first column moves, from 3 to 2.
    NormalisePosition(position, LayoutOf(c.units));
    EXPECT_EQ(position, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kest
