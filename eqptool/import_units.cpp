#include "eqptool/import_units.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "eqptool/csv.h"
#include "eqptool/message_text.h"
#include "eqptool/unit_csv.h"

namespace kest {
namespace {

/// Collects problems in the "IN.csv:LINE: column NAME: what" form.
struct ProblemList {
  std::string_view csvName;
  std::vector<std::string>& problems;

  void Add(int line, std::string_view column, const std::string& what) {
    Row(line, "column " + std::string(column) + ": " + what);
  }
  void Row(int line, const std::string& what) {
    // Names and cells come from the CSV: a control character in them is never printed raw.
    problems.push_back(EscapedForMessage(std::string(csvName) + ':' + std::to_string(line) + ": " + what));
  }
};

/// The whole number in `cell` (huge ones come back as the int64 limits), or the problem with it.
std::optional<std::int64_t> ReadWholeNumber(std::string_view cell, std::string& problem) {
  if (cell.empty()) {
    problem = "no value";
    return std::nullopt;
  }
  const bool negative = cell.front() == '-';
  const std::size_t digitsFrom = negative ? 1 : 0;
  if (digitsFrom == cell.size() || cell.find_first_not_of("0123456789", digitsFrom) != std::string_view::npos) {
    problem = '"' + std::string(cell) + "\" is not a whole number";
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error == std::errc::result_out_of_range) {
    value = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return value;
}

/// The header's columns by position; nullptr for one that is unknown or repeated.
std::vector<const UnitColumn*> ReadHeader(const CsvRecord& header, ProblemList& list) {
  std::vector<const UnitColumn*> columns;
  bool hasIndex = false;
  for (const std::string& name : header.fields) {
    const UnitColumn* column = FindUnitColumn(name);
    if (!column) {
      list.Add(header.line, name, "unknown column name");
    } else if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
      list.Add(header.line, name, "appears more than once");
      column = nullptr;
    }
    hasIndex = hasIndex || (column && column->kind == ColumnKind::Index);
    columns.push_back(column);
  }
  if (!hasIndex) list.Add(header.line, "index", "missing; it names the unit of each row");
  return columns;
}

/// The unit a row is for, or 0 when its index cell is wrong or already used.
int ReadUnitIndex(const std::string& cell, int line, const UnitTable& table, std::vector<int>& lineOfUnit,
                  ProblemList& list) {
  std::string problem;
  const std::optional<std::int64_t> unit = ReadWholeNumber(cell, problem);
  if (unit && (*unit < 1 || *unit > table.UnitCount)) {
    problem = "unit " + cell + " does not exist: the file has units 1 to " + std::to_string(table.UnitCount);
  } else if (unit && lineOfUnit[static_cast<std::size_t>(*unit)] != 0) {
    problem = "unit " + cell + " is already on line " + std::to_string(lineOfUnit[static_cast<std::size_t>(*unit)]);
  } else if (unit) {
    lineOfUnit[static_cast<std::size_t>(*unit)] = line;
    return static_cast<int>(*unit);
  }
  list.Add(line, "index", problem);
  return 0;
}

/// Checks one name or number cell and, when it is good and `unit` is known, stores it.
void ApplyCell(const std::string& cell, const UnitColumn& column, int unit, int line, UnitTable& edited,
               ProblemList& list) {
  if (column.kind == ColumnKind::Name) {
    NameFromCsvResult name = NameFromCsv(cell);
    if (!name.problem.empty()) {
      list.Add(line, column.name, name.problem);
    } else if (unit > 0) {
      edited.UnitNames[static_cast<std::size_t>(unit)] = std::move(name.nameField);
    }
    return;
  }
  std::string problem;
  const std::optional<std::int64_t> value = ReadWholeNumber(cell, problem);
  const std::int32_t maximum = ColumnMaximum(column);
  if (value && (*value < 0 || *value > maximum)) {
    problem = cell + " is out of range 0 to " + std::to_string(maximum);
  } else if (value) {
    if (unit > 0) SetColumnNumber(edited, unit, column, static_cast<std::int32_t>(*value));
    return;
  }
  list.Add(line, column.name, problem);
}

}  // namespace

ImportCheck CheckImport(const UnitTable& table, std::string_view csvText, std::string_view csvName) {
  ImportCheck check{.edited = table};
  ProblemList list{.csvName = csvName, .problems = check.problems};
  const CsvParse parse = ParseCsv(csvText);
  if (!parse.error.empty()) {
    list.Row(parse.errorLine, parse.error);
    return check;
  }
  if (parse.records.empty()) {
    list.Row(1, "the header row is missing");
    return check;
  }
  const CsvRecord& header = parse.records.front();
  const std::vector<const UnitColumn*> columns = ReadHeader(header, list);
  std::vector<int> lineOfUnit(static_cast<std::size_t>(table.UnitCount) + 1, 0);
  for (std::size_t r = 1; r < parse.records.size(); ++r) {
    const CsvRecord& row = parse.records[r];
    if (row.fields.size() != columns.size()) {
      list.Row(row.line, std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " field" : " fields") +
                             ", the header has " + std::to_string(columns.size()));
      continue;
    }
    int unit = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] && columns[i]->kind == ColumnKind::Index) {
        unit = ReadUnitIndex(row.fields[i], row.line, table, lineOfUnit, list);
      }
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] && columns[i]->kind != ColumnKind::Index) {
        ApplyCell(row.fields[i], *columns[i], unit, row.line, check.edited, list);
      }
    }
  }
  if (!check.problems.empty()) return check;
  for (int unit = 1; unit <= table.UnitCount; ++unit) {
    if (BuildRecord(table, unit) != BuildRecord(check.edited, unit)) check.changedUnits.push_back(unit);
  }
  return check;
}

}  // namespace kest
