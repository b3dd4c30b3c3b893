// Checking a CSV against the unit tables before anything is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "equipment/unit_tables.h"

namespace kest {

/// What an import would do: the problems found, or the tables with every row applied.
struct ImportCheck {
  std::vector<std::string> problems;  ///< each "IN.csv:LINE: column NAME: what is wrong"
  UnitTable edited;                   ///< the tables with the rows applied (only meaningful without problems)
  std::vector<int> changedUnits;      ///< units whose record bytes differ from the file's
};

/// Reads `csvText` (named `csvName` in messages) and applies its rows to a copy of `table`.
ImportCheck CheckImport(const UnitTable& table, std::string_view csvText, std::string_view csvName);

}  // namespace kest
