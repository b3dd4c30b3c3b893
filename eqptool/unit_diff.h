// What differs between the units of two tables, for people to read.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eqptool/unit_csv.h"
#include "equipment/unit_tables.h"

namespace kest {

/// A few words on one changed value of one unit, for its line in a list of changes ("clamped from 3300").
struct ValueNote {
  int unit = 0;
  const UnitColumn* column = nullptr;
  std::string text;
};

/// Writes unit `unit`'s changed name and values from `before` to `after` in the terms of
/// `columns`; with `bothTerms`, where the stored value and the editor's differ, in the other
/// terms as well; a value with a note of `notes` is listed with it, changed or not. The unit is named by
/// `number` when its tables hold only some units of the file (0: by `unit`). Returns whether any is listed.
[[nodiscard]] bool WriteUnitDifferences(const UnitTable& before, const UnitTable& after, int unit, std::ostream& out,
                                        std::span<const UnitColumn> columns = kUnitColumns, bool bothTerms = false,
                                        std::span<const ValueNote> notes = {}, int number = 0);

/// Writes unit `unit`'s name and every value as the editor's form shows them, a label and value
/// a line; with `raw` the stored values under their column names.
void WriteShownUnit(const UnitTable& table, int unit, std::ostream& out, bool raw = false);
/// WriteShownUnit of `unit`, unit `number` of its file.
void WriteShownUnit(const Unit& unit, int number, std::ostream& out, bool raw = false);

/// Writes unit `unit`'s values as WriteShownUnit does, each line led by the unit's index and name
/// ("4 Palo AT Gun II: Hard Attack: 12"), so that any one line says whose value it is: the view for git.
void WriteUnitView(const UnitTable& table, int unit, std::ostream& out, bool raw = false);
/// WriteUnitView of `unit`, unit `number` of its file.
void WriteUnitView(const Unit& unit, int number, std::ostream& out, bool raw = false);

/// Writes a different unit count, the units only one side has, and each differing
/// unit of both (only those of `units`, in order, when given); returns whether anything differs.
[[nodiscard]] bool WriteTableDifferences(const UnitTable& a, std::string_view aName, const UnitTable& b, std::string_view bName,
                           std::ostream& out, std::span<const UnitColumn> columns = kUnitColumns,
                           const std::vector<int>* units = nullptr);

}  // namespace kest
