/*
 * Checks where the arrow keys take the field cursor, first through the whole editor and at the end
 * by calling MoveFieldCursor on a small form of its own. In the editor's form the name is field 1,
 * the left column holds 2 to 13 and the right one 14 to 25; each column makes a ring with the
 * name. Which ring the name belongs to depends on how it was reached, so many cases first walk to
 * it from the right column.
 */
#include "editor/navigation.h"

#include <gtest/gtest.h>

#include "editor/editor_test_support.h"
#include "editor/form.h"

namespace kest {
namespace {

// With `nameFromRight` set, `from` serves only the failure message: the run starts on 14 and gets
// to the name by an extra Up.
struct MoveCase {
  int from;
  bool nameFromRight;  // the name field was reached by Up from field 14
  Key key;
  int to;
};

// Every line of the moves: Up, Down, Left and Right from each kind of field.
const MoveCase kMoveCases[] = {
    {1, false, keys::Up, 13},   {1, false, keys::Down, 2},   {1, false, keys::Left, 1},  {1, false, keys::Right, 1},
    {1, true, keys::Up, 25},    {1, true, keys::Down, 14},   {1, true, keys::Left, 1},   {1, true, keys::Right, 1},
    {2, false, keys::Up, 1},    {2, false, keys::Down, 3},   {2, false, keys::Left, 14}, {2, false, keys::Right, 14},
    {3, false, keys::Up, 2},    {7, false, keys::Down, 8},   {7, false, keys::Left, 19}, {12, false, keys::Right, 24},
    {13, false, keys::Up, 12},  {13, false, keys::Down, 1},  {13, false, keys::Left, 25}, {13, false, keys::Right, 25},
    {14, false, keys::Up, 1},   {14, false, keys::Down, 15}, {14, false, keys::Left, 2}, {14, false, keys::Right, 2},
    {15, false, keys::Up, 14},  {20, false, keys::Down, 21}, {20, false, keys::Left, 8}, {24, false, keys::Right, 12},
    {25, false, keys::Up, 24},  {25, false, keys::Down, 1},  {25, false, keys::Left, 13}, {25, false, keys::Right, 13},
    // Typed capitals reduce to the same command characters as the arrows.
    {5, false, Key::Ordinary('H'), 4}, {5, false, Key::Ordinary('P'), 6},
    {5, false, Key::Ordinary('K'), 17}, {5, false, Key::Ordinary('M'), 17},
};

/// Where the selected label (or the name) is drawn in colour 12.
int LightRedField(const EditorRun& run) {
  // Looks at a single cell, so the name drawn has to cover column 38; one of four letters starts
  // in 39.
  if (run.screen.ForegroundAt(19, 38) == 12) return 1;
  for (const FormField& field : kFormFields) {
    if (run.screen.ForegroundAt(field.row, field.labelColumn) == 12) return field.number;
  }
  // No field has the number 0, so a form with nothing selected fails the comparison with an
  // expected field.
  return 0;
}

TEST(Navigation, EveryMove) {
  for (const MoveCase& c : kMoveCases) {
    EditorRun run;
    run.fieldCursor = c.nameFromRight ? 14 : c.from;
    // Starting on field 1 would leave the name in the left ring; only a real move from the right
    // column marks it as that column's.
    if (c.nameFromRight) run.Press({keys::Up});
    run.Press({c.key});
    run.Run();
    EXPECT_EQ(run.fieldCursor, c.to) << "from " << c.from << (c.nameFromRight ? " (from the right)" : "");
    // The cursor variable and the drawn selection are checked apart, as either could be wrong
    // alone.
    EXPECT_EQ(LightRedField(run), c.to) << "from " << c.from;
  }
}

TEST(Navigation, EachColumnIsARingWithTheName) {
  EditorRun run;
  for (int i = 0; i < 13; ++i) run.Press({keys::Down});  // name, 2 ... 13, name
  run.Press({keys::Up});                                 // back into the left ring
  run.Run();
  EXPECT_EQ(run.fieldCursor, 13);

  EditorRun right;
  right.fieldCursor = 14;
  // Eleven moves reach 25, the twelfth the name and the last 14. Without the mark of the right
  // column it would be 2.
  for (int i = 0; i < 13; ++i) right.Press({keys::Down});  // 14 ... 25, name, 14
  right.Run();
  EXPECT_EQ(right.fieldCursor, 14);
}

TEST(Navigation, LeavingTheNameByUpOrDownForgetsItsColumn) {
  struct Case {
    int from;
    std::initializer_list<Key> keys;
    int to;
  };
  // In from the right column, out again by Up or Down, over to the left column and back to the name.
  const Case cases[] = {
      {14, {keys::Up, keys::Down, keys::Left, keys::Up, keys::Up}, 13},
      {25, {keys::Down, keys::Up, keys::Left, keys::Down, keys::Down}, 2},
  };
  // The first case goes 14, name, 14, 2, name, 13. Moves in the left ring do not touch the mark,
  // so one left over from the first visit would send the last Up to 25 instead.
  for (const Case& c : cases) {
    EditorRun run;
    run.fieldCursor = c.from;
    run.Press(c.keys);
    run.Run();
    EXPECT_EQ(run.fieldCursor, c.to) << "from " << c.from;
  }
}

TEST(Navigation, TheNameKeepsItsColumnThroughLeftRightCopyAndPaste) {
  EditorRun run;
  run.fieldCursor = 14;
  // None of the keys between the two Ups may clear the mark; without it the last Up would end on
  // 13.
  run.Press({keys::Up, keys::Left, keys::Right}).Type("cp").Press({keys::Insert, keys::Up});
  run.Run();
  EXPECT_EQ(run.fieldCursor, 25);
}

TEST(Navigation, ReopeningForgetsTheNamesColumn) {
  EditorRun run;
  run.fieldCursor = 14;
  run.Press({keys::Up, keys::Escape});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.fieldCursor, 1);
  // The cursor is still on the name, but the new opening puts the name in the left ring, so Up
  // gives 13 and not 25.
  run.Press({keys::Up});
  run.Run();
  EXPECT_EQ(run.fieldCursor, 13);
}

TEST(Navigation, FieldCursorOutlivesTheEditor) {
  EditorRun run;
  run.fieldCursor = 17;
  run.Press({keys::Down, keys::Escape});
  ASSERT_TRUE(run.Run());
  run.unit = 3;
  run.Run();
  EXPECT_EQ(run.fieldCursor, 18);
  EXPECT_EQ(run.Colour(25, 38, 4), 12) << "Type is selected";
  // The name is drawn in 15, not in the 12 of a selected field, so only one field looks selected.
  EXPECT_EQ(run.Colour(19, 38, 6), 15);
}

// The moves follow the places of the fields: a form of three rows on the left and two,
// further down, on the right.
constexpr FormPlace kUnevenPlaces[] = {
    {.field = "SoftAttack", .row = 21, .labelColumn = 15, .valueColumn = 33},
    {.field = "HardAttack", .row = 22, .labelColumn = 15, .valueColumn = 33},
    {.field = "AirAttack", .row = 23, .labelColumn = 15, .valueColumn = 33},
    {.field = "Type", .row = 22, .labelColumn = 38, .valueColumn = 52},
    {.field = "Cost", .row = 23, .labelColumn = 38, .valueColumn = 62},
};
// The fields are numbered from 2 in the order of the places: 2, 3 and 4 on the left in rows 21 to
// 23, 5 and 6 on the right in rows 22 and 23.
constexpr auto kUnevenForm = MakeFormFields(kUnevenPlaces);

TEST(Navigation, MovesFollowThePlaces) {
  struct Case {
    int from;
    int nameEntryColumn;
    Command key;
    int to;
    int nameEntryColumnAfter;
  };
  // From 2 in row 21, Right finds no field in that row and takes the nearest, 5 in row 22. From 5,
  // Right wraps to the first column, (1 + 1 + 2) % 2 = 0, and lands on 3. From the name marked
  // with column 1 the ring is 1, 5, 6, so Up gives 6 and resets the mark to 0.
  const Case cases[] = {
      {1, 0, Command::Up, 4, 0},    {1, 0, Command::Down, 2, 0},  {1, 1, Command::Up, 6, 0},
      {1, 1, Command::Down, 5, 0},  {4, 0, Command::Down, 1, 0},  {6, 0, Command::Down, 1, 1},
      {5, 0, Command::Up, 1, 1},    {2, 0, Command::Up, 1, 0},    {3, 0, Command::Right, 5, 0},
      {2, 0, Command::Right, 5, 0}, {6, 0, Command::Left, 4, 0},  {5, 0, Command::Right, 3, 0},
      {1, 1, Command::Left, 1, 1},  {3, 0, Command::Other, 3, 0},
  };
  for (const Case& c : cases) {
    int field = c.from;
    int nameEntryColumn = c.nameEntryColumn;
    // Command::Other is no arrow: the call must give false and leave both variables as they were.
    EXPECT_EQ(MoveFieldCursor(kUnevenForm, c.key, field, nameEntryColumn), c.key != Command::Other) << c.from;
    EXPECT_EQ(field, c.to) << "from " << c.from << " by " << static_cast<int>(c.key);
    EXPECT_EQ(nameEntryColumn, c.nameEntryColumnAfter) << "from " << c.from << " by " << static_cast<int>(c.key);
  }
}

}  // namespace
}  // namespace kest
