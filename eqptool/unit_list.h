// The units as a table for people to read, and the order a list is sorted in.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "eqptool/unit_csv.h"
#include "equipment/unit_tables.h"

namespace kest {

/// `units` of `table` as an aligned table: a header of each column's label (its words stacked,
/// one a line), then a row a unit; numbers right-aligned, texts left-aligned, one blank between.
[[nodiscard]] std::string WriteUnitList(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units);

/// One key a list is sorted by.
struct SortKey {
  const UnitColumn* column = nullptr;
  bool descending = false;
};

/// Sorts `units` by `keys`, the first deciding first; units alike in every key keep their order.
/// Numbers sort as numbers, names and labels as texts in any letter case, a date by year, then month.
void SortUnits(const UnitTable& table, std::span<const SortKey> keys, std::vector<int>& units);

}  // namespace kest
