#include "eqptool/unit_list.h"

#include <gtest/gtest.h>

#include "tools/demo_file.h"

namespace kest {
namespace {

/// Four units with known names and values: names of one, 20 and non-ASCII characters.
UnitTable FourUnits() {
  UnitTable table = MakeDemoTable({.unitCount = 4, .seed = 2});
  const struct {
    std::string name;
    int type, cost, movement, month, year;
  } units[] = {
      {"Tank B", 1, 20, 6, 5, 41},
      {"\x90lan Tactical Bomb", 9, 2, 14, 11, 39},  // É: one cell, two bytes
      {"T", 1, 255, 6, 1, 42},
      {"tank a", 12, 20, 30, 12, 40},
  };
  for (int unit = 1; unit <= 4; ++unit) {
    const auto& u = units[unit - 1];
    std::string name = u.name;
    PadNameWithNuls(name);
    UnitAt(table, unit).Name = name;
    UnitStats& stats = UnitAt(table, unit).Stats;
    stats.Type = u.type;
    stats.Cost = u.cost;
    stats.Movement = u.movement;
    stats.ReleaseMonth = u.month;
    stats.ReleaseYear = u.year;
  }
  return table;
}

/// The columns of `names` in `columns`.
std::vector<UnitColumn> Columns(std::span<const UnitColumn> columns, std::initializer_list<std::string_view> names) {
  std::vector<UnitColumn> chosen;
  for (std::string_view name : names) chosen.push_back(*FindUnitColumn(columns, name));
  return chosen;
}

TEST(WriteUnitList, LabelsStandOnAlignedColumnsNumbersRightTextsLeft) {
  const UnitTable table = FourUnits();
  EXPECT_EQ(WriteUnitList(table, Columns(kShownColumns, {"index", "name", "Type", "Cost", "Movement", "ReleaseDate"}),
                          {1, 2, 3, 4}),
            "                                                   Release\n"
            "# Name               Type            Cost Movement    Date\n"
            "1 Tank B             Tank             240        6    5.41\n"
            "2 \u00c9lan Tactical Bomb Tactical Bomber   24       14   11.39\n"
            "3 T                  Tank            3060        6    1.42\n"
            "4 tank a             Destroyer        240       30   12.40\n");
  // Stored values, a label of one word over two, and a name last, unpadded.
  EXPECT_EQ(WriteUnitList(table, Columns(kUnitColumns, {"index", "Type", "ReleaseMonth", "name"}), {3, 1}),
            "# Type ReleaseMonth Name\n"
            "3    1            1 T\n"
            "1    1            5 Tank B\n");
  EXPECT_EQ(WriteUnitList(table, Columns(kUnitColumns, {"index", "name"}), {}), "# Name\n");
  // Labels side by side that end in one word share it, written once over them; a label alone keeps its own.
  EXPECT_EQ(WriteUnitList(table, Columns(kUnitColumns, {"index", "SoftAttack", "GroundDefense", "AirDefense",
                                                        "CloseDefense"}), {1}),
            "         ----- Defense ------\n"
            "    Soft\n"
            "# Attack Ground Air Close/ASW\n"
            "1     10     10  20         6\n");
}

TEST(SortUnits, ByEachKeyInTurnTiesInTheGivenOrder) {
  const UnitTable table = FourUnits();
  const struct {
    bool shown;
    std::vector<std::pair<std::string_view, bool>> keys;  // column, descending
    std::vector<int> order;
  } cases[] = {
      {false, {{"Cost", false}}, {2, 1, 4, 3}},  // 20 and 20 keep file order
      {false, {{"Cost", true}}, {3, 1, 4, 2}},
      {false, {{"Cost", false}, {"Movement", true}}, {2, 4, 1, 3}},
      {false, {{"name", false}}, {3, 4, 1, 2}},  // in any letter case ("tank a" before "Tank B"), É after Z
      {true, {{"Type", false}}, {4, 2, 1, 3}},    // shown labels as texts
      {false, {{"Type", false}}, {1, 3, 2, 4}},   // stored codes as numbers
      {true, {{"ReleaseDate", false}}, {2, 4, 1, 3}},  // by year, then month
      {false, {{"index", true}}, {4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    std::vector<SortKey> keys;
    for (const auto& [name, descending] : c.keys) {
      keys.push_back({.column = FindUnitColumn(ColumnsOf(c.shown), name), .descending = descending});
    }
    std::vector<int> units{1, 2, 3, 4};
    SortUnits(table, keys, units);
    EXPECT_EQ(units, c.order) << c.keys.front().first;
  }
}

}  // namespace
}  // namespace kest
