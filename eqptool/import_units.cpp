#include "eqptool/import_units.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "eqptool/csv.h"
#include "eqptool/message_text.h"

namespace kest {
namespace {

std::string Where(std::string_view name, int line) { return std::string(name) + ':' + std::to_string(line); }

std::string Problem(const std::string& where, std::string_view column, const std::string& what) {
  return where + ": column " + std::string(column) + ": " + what;
}

/// `problem` with `cell`'s text as the input writes it: a JSON number without the quotes of a text.
std::string AsWritten(const InputCell& cell, std::string problem) {
  const std::string quoted = '"' + cell.text + '"';
  if (cell.bare && problem.starts_with(quoted)) problem = cell.text + problem.substr(quoted.size());
  return problem;
}

/// The unit a row is for, or 0 when its index cell is wrong or already used.
int ReadUnitIndex(const InputCell& indexCell, const std::string& where, const UnitTable& table,
                  std::vector<std::string>& whereOfUnit, std::vector<std::string>& problems) {
  const std::string& cell = indexCell.text;
  std::string problem;
  const std::optional<std::int64_t> unit = ReadWholeNumber(cell, problem);
  const std::size_t at = static_cast<std::size_t>(unit.value_or(0));
  if (unit && (*unit < 1 || *unit > UnitCount(table))) {
    problem = "unit " + cell + " does not exist: the file has units 1 to " + std::to_string(UnitCount(table));
  } else if (unit && !whereOfUnit[at].empty()) {
    const std::string& before = whereOfUnit[at];
    // Rows of one file say only their line.
    const std::size_t colon = before.rfind(':');
    const bool sameFile = colon != std::string::npos && where.starts_with(before.substr(0, colon + 1));
    problem = "unit " + cell + " is already " + (sameFile ? "on line " + before.substr(colon + 1) : "in " + before);
  } else if (unit) {
    whereOfUnit[at] = where;
    return static_cast<int>(*unit);
  }
  problems.push_back(Problem(where, "index", AsWritten(indexCell, problem)));
  return 0;
}

/// CheckRows without the escaping of its messages.
ImportCheck ApplyRows(const UnitTable& table, const InputRows& input) {
  ImportCheck check{.problems = input.problems, .edited = table, .skipped = input.skipped};
  std::vector<std::string> whereOfUnit(static_cast<std::size_t>(UnitCount(table)) + 1);
  // Values of the other form would each be wrong; the header's hint says all there is.
  if (input.otherForm) return check;
  for (const InputRow& row : input.rows) {
    int unit = 0;
    for (const InputCell& cell : row.cells) {
      if (cell.column->kind == ColumnKind::Index) {
        unit = ReadUnitIndex(cell, row.where, table, whereOfUnit, check.problems);
      }
    }
    for (const InputCell& cell : row.cells) {
      if (cell.column->kind == ColumnKind::Index) continue;
      const std::string problem = AsWritten(cell, ApplyCellText(check.edited, unit, *cell.column, cell.text));
      if (!problem.empty()) check.problems.push_back(Problem(row.where, cell.column->name, problem));
    }
  }
  if (!check.problems.empty()) return check;
  check.changedUnits = ChangedUnits(table, check.edited);
  return check;
}

}  // namespace

std::vector<int> ChangedUnits(const UnitTable& table, const UnitTable& edited) {
  std::vector<int> units;
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    if (BuildRecord(UnitAt(table, unit)) != BuildRecord(UnitAt(edited, unit))) units.push_back(unit);
  }
  return units;
}

InputRows ReadCsvRows(std::string_view text, std::string_view name, std::span<const UnitColumn> columns,
                      bool ignoreUnknown) {
  InputRows input;
  const CsvParse parse = ParseCsv(text, DetectSeparator(text));
  if (!parse.error.empty()) {
    input.problems.push_back(Where(name, parse.errorLine) + ": " + parse.error);
    return input;
  }
  if (parse.records.empty()) {
    input.problems.push_back(Where(name, 1) + ": the header row is missing");
    return input;
  }
  const CsvRecord& header = parse.records.front();
  const std::string headerWhere = Where(name, header.line);
  std::vector<const UnitColumn*> byPosition;
  bool hasIndex = false;
  for (const std::string& columnName : header.fields) {
    const UnitColumn* column = FindUnitColumn(columns, columnName);
    if (!column && ignoreUnknown && IsForeignColumn(columnName)) {
      input.skipped.push_back(columnName);
    } else if (!column) {
      input.problems.push_back(Problem(headerWhere, columnName, UnknownColumnProblem(columns, columnName)));
      input.otherForm = input.otherForm || IsColumnOfOtherForm(columns, columnName);
    } else if (std::find(byPosition.begin(), byPosition.end(), column) != byPosition.end()) {
      input.problems.push_back(Problem(headerWhere, columnName, "appears more than once"));
      column = nullptr;
    }
    hasIndex = hasIndex || (column && column->kind == ColumnKind::Index);
    byPosition.push_back(column);
  }
  if (!hasIndex) input.problems.push_back(Problem(headerWhere, "index", "missing; it names the unit of each row"));
  for (std::size_t r = 1; r < parse.records.size(); ++r) {
    const CsvRecord& record = parse.records[r];
    const std::string where = Where(name, record.line);
    if (record.fields.size() != byPosition.size()) {
      input.problems.push_back(where + ": " + std::to_string(record.fields.size()) +
                               (record.fields.size() == 1 ? " field" : " fields") + ", the header has " +
                               std::to_string(byPosition.size()));
      continue;
    }
    InputRow row{.where = where};
    for (std::size_t i = 0; i < byPosition.size(); ++i) {
      if (byPosition[i]) row.cells.push_back({.column = byPosition[i], .text = record.fields[i]});
    }
    input.rows.push_back(std::move(row));
  }
  return input;
}

ImportCheck CheckRows(const UnitTable& table, const InputRows& input) {
  ImportCheck check = ApplyRows(table, input);
  // Names and cells come from the input: a control character in them is never printed raw.
  for (std::string& problem : check.problems) problem = EscapedText(problem);
  return check;
}

ImportCheck CheckImport(const UnitTable& table, std::string_view text, std::string_view name, RowReader read,
                        bool shown, bool ignoreUnknown) {
  return CheckRows(table, read(text, name, ColumnsOf(shown), ignoreUnknown));
}

}  // namespace kest
