// The JSON forms of the unit tables: one array of objects, or one object per
// line (JSON lines), with the CSV's column names as keys.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eqptool/import_units.h"
#include "eqptool/unit_csv.h"

namespace kest {

/// The JSON export of `units` in `columns`: one array with an object a line, or
/// (`lines`) one object a line without the array. Numbers are JSON numbers, texts strings.
[[nodiscard]] std::string ExportJson(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units,
                       bool lines);

/// Reads a JSON text (`lines`: one object a line) whose keys are columns of `columns`, a row at a
/// time, as a RowReader; `ignoreUnknown` as for ReadCsvRows.
void ReadJsonRows(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool lines,
                  bool ignoreUnknown, InputRows& found, const RowTaker& take);
/// ReadJsonRows of one array, as the format table reads it.
void ReadJsonArray(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool ignoreUnknown,
                   InputRows& found, const RowTaker& take);
/// ReadJsonRows of one object a line, as the format table reads it.
void ReadJsonLines(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool ignoreUnknown,
                   InputRows& found, const RowTaker& take);

/// The rows of a JSON text (`lines`: one object a line) whose keys are columns of `columns`, collected;
/// `ignoreUnknown` as for ReadCsvRows.
[[nodiscard]] InputRows ReadJsonRows(std::string_view text, std::string_view name, std::span<const UnitColumn> columns,
                       bool lines, bool ignoreUnknown = false);

}  // namespace kest
