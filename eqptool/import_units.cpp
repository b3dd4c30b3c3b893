#include "eqptool/import_units.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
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
  if (!cell.bare || problem.empty()) return problem;
  const std::string quoted = '"' + cell.text + '"';
  if (problem.starts_with(quoted)) problem = cell.text + problem.substr(quoted.size());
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

/// Rows checked one at a time, each applied to a copy of the tables as it comes.
struct RowChecking {
  const UnitTable& table;
  ImportCheck check;
  std::vector<std::string> whereOfUnit;  ///< where each unit's row was, once one was
  std::vector<std::string> rowProblems;
};

RowChecking StartChecking(const UnitTable& table) {
  return {.table = table,
          .check = {.edited = table},
          .whereOfUnit = std::vector<std::string>(static_cast<std::size_t>(UnitCount(table)) + 1)};
}

void CheckRow(RowChecking& checking, const InputRow& row) {
  int unit = 0;
  for (const InputCell& cell : row.cells) {
    if (cell.column->kind == ColumnKind::Index) {
      unit = ReadUnitIndex(cell, row.where, checking.table, checking.whereOfUnit, checking.rowProblems);
    }
  }
  for (const InputCell& cell : row.cells) {
    if (cell.column->kind == ColumnKind::Index) continue;
    const std::string problem = AsWritten(cell, ApplyCellText(checking.check.edited, unit, *cell.column, cell.text));
    if (!problem.empty()) checking.rowProblems.push_back(Problem(row.where, cell.column->name, problem));
  }
}

/// The check of every row taken, after the reader's own problems; the units changed when there is none.
ImportCheck FinishChecking(RowChecking& checking, InputRows& found) {
  ImportCheck& check = checking.check;
  check.problems = std::move(found.problems);
  check.skipped = std::move(found.skipped);
  // Values of the other form would each be wrong; the header's hint says all there is.
  if (!found.unreadable && !found.otherForm) {
    std::ranges::move(checking.rowProblems, std::back_inserter(check.problems));
  }
  if (check.problems.empty()) {
    // Only a unit that had a row can differ.
    for (int unit = 1; unit <= UnitCount(checking.table); ++unit) {
      if (!checking.whereOfUnit[static_cast<std::size_t>(unit)].empty() &&
          BuildRecord(UnitAt(checking.table, unit)) != BuildRecord(UnitAt(check.edited, unit))) {
        check.changedUnits.push_back(unit);
      }
    }
  }
  // Names and cells come from the input: a control character in them is never printed raw.
  for (std::string& problem : check.problems) problem = EscapedText(problem);
  return std::move(check);
}

}  // namespace

std::vector<int> ChangedUnits(const UnitTable& table, const UnitTable& edited) {
  std::vector<int> units;
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    if (BuildRecord(UnitAt(table, unit)) != BuildRecord(UnitAt(edited, unit))) units.push_back(unit);
  }
  return units;
}

void ReadCsvRows(TextSource& text, std::string_view name, std::span<const UnitColumn> columns, bool ignoreUnknown,
                 InputRows& found, const RowTaker& take) {
  CsvStream stream{.buffer = {.source = text}};
  CsvRecord record;
  // Broken quoting anywhere is all that is said: the rest cannot be told apart.
  const auto unreadable = [&] {
    found = {.problems = {Where(name, stream.errorLine) + ": " + stream.error}, .unreadable = true};
  };
  if (!NextCsvRecord(stream, record)) {
    if (!stream.error.empty()) {
      unreadable();
    } else {
      found.problems.push_back(Where(name, 1) + ": the header row is missing");
    }
    return;
  }
  const std::string headerWhere = Where(name, record.line);
  std::vector<const UnitColumn*> byPosition;
  bool hasIndex = false;
  for (const std::string& columnName : record.fields) {
    const UnitColumn* column = FindUnitColumn(columns, columnName);
    if (!column && ignoreUnknown && IsForeignColumn(columnName)) {
      found.skipped.push_back(columnName);
    } else if (!column) {
      found.problems.push_back(Problem(headerWhere, columnName, UnknownColumnProblem(columns, columnName)));
      found.otherForm = found.otherForm || IsColumnOfOtherForm(columns, columnName);
    } else if (std::find(byPosition.begin(), byPosition.end(), column) != byPosition.end()) {
      found.problems.push_back(Problem(headerWhere, columnName, "appears more than once"));
      column = nullptr;
    }
    hasIndex = hasIndex || (column && column->kind == ColumnKind::Index);
    byPosition.push_back(column);
  }
  if (!hasIndex) found.problems.push_back(Problem(headerWhere, "index", "missing; it names the unit of each row"));
  // One row, its cells' room kept from one record to the next.
  InputRow row;
  for (const UnitColumn* column : byPosition) {
    if (column) row.cells.push_back({.column = column});
  }
  while (NextCsvRecord(stream, record)) {
    // Into the room the row's place already has.
    row.where.assign(name).append(1, ':').append(std::to_string(record.line));
    if (record.fields.size() != byPosition.size()) {
      found.problems.push_back(row.where + ": " + std::to_string(record.fields.size()) +
                               (record.fields.size() == 1 ? " field" : " fields") + ", the header has " +
                               std::to_string(byPosition.size()));
      continue;
    }
    auto cell = row.cells.begin();
    for (std::size_t i = 0; i < byPosition.size(); ++i) {
      if (byPosition[i]) (cell++)->text.swap(record.fields[i]);
    }
    take(row);
  }
  if (!stream.error.empty()) unreadable();
}

InputRows ReadAllRows(RowReader read, std::string_view text, std::string_view name,
                      std::span<const UnitColumn> columns, bool ignoreUnknown) {
  InputRows found;
  TextSource source{.name = std::string(name), .text = text};
  std::vector<InputRow> rows;
  read(source, name, columns, ignoreUnknown, found, [&](const InputRow& row) { rows.push_back(row); });
  if (!found.unreadable) found.rows = std::move(rows);
  return found;
}

InputRows ReadCsvRows(std::string_view text, std::string_view name, std::span<const UnitColumn> columns,
                      bool ignoreUnknown) {
  return ReadAllRows(ReadCsvRows, text, name, columns, ignoreUnknown);
}

ImportCheck CheckRows(const UnitTable& table, const InputRows& input) {
  RowChecking checking = StartChecking(table);
  for (const InputRow& row : input.rows) CheckRow(checking, row);
  InputRows found{.problems = input.problems,
                  .unreadable = input.unreadable,
                  .otherForm = input.otherForm,
                  .skipped = input.skipped};
  return FinishChecking(checking, found);
}

ImportCheck CheckImport(const UnitTable& table, TextSource& text, std::string_view name, RowReader read, bool shown,
                        bool ignoreUnknown) {
  RowChecking checking = StartChecking(table);
  InputRows found;
  read(text, name, ColumnsOf(shown), ignoreUnknown, found, [&](const InputRow& row) { CheckRow(checking, row); });
  return FinishChecking(checking, found);
}

ImportCheck CheckImport(const UnitTable& table, std::string_view text, std::string_view name, RowReader read,
                        bool shown, bool ignoreUnknown) {
  TextSource source{.name = std::string(name), .text = text};
  return CheckImport(table, source, name, read, shown, ignoreUnknown);
}

}  // namespace kest
