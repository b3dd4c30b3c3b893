// The CSV form of the unit tables: which columns there are, and how a name and
// a number look in a cell.
#pragma once

#include <array>
#include <span>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/shown_values.h"
#include "equipment/unit_tables.h"

namespace kest {

/// A byte that code page 437 shows as nothing: a NUL inside a name is written as ␀.
inline constexpr char32_t kNulStandIn = U'\u2400';

/// What a column holds.
enum class ColumnKind { Index, Name, Value, RawByte, Shown };

/// One column of the CSV form.
struct UnitColumn {
  std::string_view name;
  ColumnKind kind = ColumnKind::Index;
  const RecordField* field = nullptr;        ///< for ColumnKind::Value
  const RawByteField* rawByte = nullptr;     ///< for ColumnKind::RawByte
  const UnitField* shown = nullptr;          ///< for ColumnKind::Shown
};

/// The column of a stored value.
[[nodiscard]] constexpr UnitColumn ValueColumn(const RecordField& field) {
  return {.name = field.name, .kind = ColumnKind::Value, .field = &field};
}
/// The column of a value as the editor shows it.
[[nodiscard]] constexpr UnitColumn ValueColumn(const UnitField& field) {
  return {.name = field.name, .kind = ColumnKind::Shown, .shown = &field};
}

/// index, name, a column for each of `fields` in record order, then the raw bytes.
template <class Field, std::size_t FieldCount>
constexpr std::array<UnitColumn, 2 + FieldCount + std::size(kRawByteFields)> MakeColumns(
    std::span<const Field, FieldCount> fields) {
  std::array<UnitColumn, 2 + FieldCount + std::size(kRawByteFields)> columns{};
  std::size_t at = 0;
  columns[at++] = {.name = "index", .kind = ColumnKind::Index};
  columns[at++] = {.name = "name", .kind = ColumnKind::Name};
  for (const Field& field : fields) columns[at++] = ValueColumn(field);
  for (const RawByteField& raw : kRawByteFields) {
    columns[at++] = {.name = raw.name, .kind = ColumnKind::RawByte, .rawByte = &raw};
  }
  return columns;
}

/// Every column of an exported file, in its order.
inline constexpr auto kUnitColumns = MakeColumns(std::span(kRecordFields));

/// Every column of a file exported with --shown, in its order: the date's two bytes are one column.
inline constexpr auto kShownColumns = MakeColumns(std::span(kUnitFields));

/// The columns of the stored values (`shown` false) or of the editor's view.
[[nodiscard]] std::span<const UnitColumn> ColumnsOf(bool shown);

/// The column called `name` among `columns`, or nullptr.
[[nodiscard]] const UnitColumn* FindUnitColumn(std::span<const UnitColumn> columns, std::string_view name);
/// The column called `name`, or nullptr.
[[nodiscard]] inline const UnitColumn* FindUnitColumn(std::string_view name) { return FindUnitColumn(kUnitColumns, name); }

/// Why `name` is not a column of `columns`: a hint when it is one in other letter
/// case or a column of the other form.
[[nodiscard]] std::string UnknownColumnProblem(std::span<const UnitColumn> columns, std::string_view name);
/// True when `name` is no field in any spelling nor near one: a column the file has nothing for.
[[nodiscard]] bool IsForeignColumn(std::string_view name);
/// True when `name` is not a column of `columns` but one of the other form.
[[nodiscard]] bool IsColumnOfOtherForm(std::span<const UnitColumn> columns, std::string_view name);

/// A 20-byte name field as UTF-8: trailing NULs dropped, inner NULs as ␀.
[[nodiscard]] std::string NameToCsv(std::string_view nameField);

/// A name cell turned back into a 20-byte name field, or why it cannot be one.
struct NameFromCsvResult {
  std::string nameField;
  std::string problem;  ///< empty when `nameField` is good
};
/// Converts a UTF-8 name cell to code page 437 and fills it with NULs to 20.
[[nodiscard]] NameFromCsvResult NameFromCsv(std::string_view cell);

/// The number of a Value or RawByte column for `unit`.
[[nodiscard]] std::int32_t ColumnNumber(const UnitTable& table, int unit, const UnitColumn& column);
/// The number of a Value or RawByte column of `unit`.
[[nodiscard]] std::int32_t ColumnNumber(const Unit& unit, const UnitColumn& column);
/// Stores `value` in a Value or RawByte column of `unit`.
void SetColumnNumber(UnitTable& table, int unit, const UnitColumn& column, std::int32_t value);
/// Largest number a Value or RawByte column can hold.
[[nodiscard]] std::int32_t ColumnMaximum(const UnitColumn& column);

/// The whole number in `cell` (huge ones come back as the int64 limits), or nullopt with `problem` set.
[[nodiscard]] std::optional<std::int64_t> ReadWholeNumber(std::string_view cell, std::string& problem);

/// The cell of `column` for `unit`, as export writes it (shown numbers without grouping).
[[nodiscard]] std::string CellText(const UnitTable& table, int unit, const UnitColumn& column);
/// The cell of `column` for `unit`, unit `number` of its file, as export writes it.
[[nodiscard]] std::string CellText(const Unit& unit, int number, const UnitColumn& column);

/// Checks `cell` and, when it is good and `unit` is not 0, stores it in `table`;
/// returns what is wrong with it, or an empty text. Not for the index column.
[[nodiscard]] std::string ApplyCellText(UnitTable& table, int unit, const UnitColumn& column, std::string_view cell);

/// Units 1 to UnitCount, in order.
[[nodiscard]] std::vector<int> AllUnits(const UnitTable& table);

/// The CSV export of `units` in `columns`, header row first.
[[nodiscard]] std::string ExportCsv(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units);
/// The whole CSV export of units 1 to UnitCount, header row first.
[[nodiscard]] inline std::string ExportCsv(const UnitTable& table) { return ExportCsv(table, kUnitColumns, AllUnits(table)); }

}  // namespace kest
