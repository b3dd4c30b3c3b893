// What differs between the units of two tables, for people to read.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "eqptool/unit_csv.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Writes unit `unit`'s changed name and values from `before` to `after` in the terms of
/// `columns`; returns whether any differ.
bool WriteUnitDifferences(const UnitTable& before, const UnitTable& after, int unit, std::ostream& out,
                          std::span<const UnitColumn> columns = kUnitColumns);

/// Writes unit `unit`'s name and every value as the editor's form shows them, a label and value a line.
void WriteShownUnit(const UnitTable& table, int unit, std::ostream& out);

/// Writes a different unit count, the units only one side has, and each differing
/// unit of both; returns whether anything differs.
bool WriteTableDifferences(const UnitTable& a, std::string_view aName, const UnitTable& b, std::string_view bName,
                           std::ostream& out, std::span<const UnitColumn> columns = kUnitColumns);

}  // namespace kest
