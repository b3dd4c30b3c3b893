// Picking units from the command line: by index or name, by a list of
// ranges, or by part of the name.
#pragma once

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

/// The unit `argument` names: an index 1 to UnitCount, or else a unit's name (as UTF-8) in any
/// letter case, trailing blanks and NULs ignored; with no such name the closest are suggested.
[[nodiscard]] UnitLookup FindUnit(const UnitTable& table, std::string_view argument);

/// The units an export takes, in file order, or why the selection is wrong.
struct UnitSelection {
  std::vector<int> units;
  std::string problem;
};

/// Units in `list` ("10-20,35"; empty: all) whose name, when `nameGiven`, contains
/// `name` in any letter case.
[[nodiscard]] UnitSelection SelectUnits(const UnitTable& table, std::string_view list, bool nameGiven, std::string_view name);

/// `text` with its letters in small case, for matching names in any letter case.
[[nodiscard]] std::u32string FoldCase(std::string_view text);

}  // namespace kest
