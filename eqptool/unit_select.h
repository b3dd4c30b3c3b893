// Picking units from the command line: by index or name, by a list of
// ranges, or by part of the name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/unit_tables.h"

namespace kest {

/// The unit a UNIT argument names, or why it names none.
struct UnitLookup {
  int unit = 0;
  std::string problem;  ///< empty when `unit` is good
};

/// The unit `argument` names when it is a number (of 1 to 9 digits), in a file of `unitCount` units:
/// the unit, or why there is none; nullopt for an argument that is no number.
[[nodiscard]] std::optional<UnitLookup> FindUnitByNumber(std::string_view argument, int unitCount);

/// The unit `argument` names: an index 1 to UnitCount, or else a unit's name (as UTF-8) in any
/// letter case, trailing blanks and NULs ignored; with no such name the closest are suggested.
[[nodiscard]] UnitLookup FindUnit(const UnitTable& table, std::string_view argument);

/// What a command line asks of units: each of --units, --name and --where given must hold.
struct SelectionAsked {
  std::string_view units;               ///< --units, as "10-20,35"; empty: every unit
  bool nameGiven = false;
  std::string_view name;                ///< --name: a text the unit's name holds, in any letter case
  std::span<const std::string> where;   ///< --where: expressions of the selection language
  bool shown = false;                   ///< --where's values are in the editor's terms
};

/// True when `asked` narrows the units at all.
[[nodiscard]] bool SelectsSome(const SelectionAsked& asked);

/// The units selected, in file order, or why the selection is wrong.
struct UnitSelection {
  std::vector<int> units;
  std::string problem;  ///< one line naming the option and what is wrong; empty when `units` is good
};

/// The units of `table` that hold everything `asked` asks.
[[nodiscard]] UnitSelection SelectUnits(const UnitTable& table, const SelectionAsked& asked);

/// `text` with its letters in small case, for matching names in any letter case.
[[nodiscard]] std::u32string FoldCase(std::string_view text);

}  // namespace kest
