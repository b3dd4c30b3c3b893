#include "eqptool/unit_csv.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "eqptool/csv.h"
#include "equipment/field_names.h"
#include "text/ascii_case.h"
#include "text/cp437.h"

namespace kest {
namespace {

/// Decodes strict UTF-8 (no overlong forms, no surrogates); nullopt when malformed.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  // NextUtf8Character moves i past the character it decodes, so the loop has no step of its own.
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<char32_t> c = NextUtf8Character(text, i);
    if (!c) return std::nullopt;
    out += *c;
  }
  return out;
}

std::string Quoted(char32_t c) {
  std::string text = "\"";
  AppendUtf8(text, c);
  char code[16];
  // Four digits at least: a tab gives U+0009. The longest code, 10FFFF, makes 12 characters and a
  // NUL, which fit in the 16 bytes.
  std::snprintf(code, sizeof code, "\" (U+%04X)", static_cast<unsigned>(c));
  return text + code;
}

}  // namespace

std::optional<std::int64_t> ReadWholeNumber(std::string_view cell, std::string& problem) {
  if (cell.empty()) {
    problem = "no value";
    return std::nullopt;
  }
  const bool negative = cell.front() == '-';
  const std::size_t digitsFrom = negative ? 1 : 0;
  const std::string_view digits = WithoutZeroFraction(cell);
  // Byte by byte: a search for any of ten digits asks the library once a character.
  const auto notDigit = [](char c) { return c < '0' || c > '9'; };
  if (digitsFrom == digits.size() ||
      std::any_of(digits.begin() + static_cast<std::ptrdiff_t>(digitsFrom), digits.end(), notDigit)) {
    problem = '"' + std::string(cell) + "\" is not a whole number";
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    value = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return value;
}

std::span<const UnitColumn> ColumnsOf(bool shown) {
  if (shown) return kShownColumns;
  return kUnitColumns;
}

const UnitColumn* FindUnitColumn(std::span<const UnitColumn> columns, std::string_view name) {
  for (const UnitColumn& column : columns) {
    if (column.name == name) return &column;
  }
  // Any other spelling of a field: its label, another letter case, blanks or underscores.
  const FieldLookup lookup = FindField(name);
  if (!lookup.field) return nullptr;
  for (const UnitColumn& column : columns) {
    if (column.name == lookup.field->name) return &column;
  }
  return nullptr;
}

bool IsForeignColumn(std::string_view name) {
  // A slip of a field's name is no other program's column: its values would be lost unseen.
  const FieldLookup lookup = FindField(name);
  return !lookup.field && lookup.problem.find("; did you mean") == std::string::npos;
}

bool IsColumnOfOtherForm(std::span<const UnitColumn> columns, std::string_view name) {
  // The address of the array tells the form: a span that starts at kShownColumns is the shown one,
  // so the stored columns are searched. A span that starts anywhere else counts as the stored
  // form.
  return !FindUnitColumn(columns, name) && FindUnitColumn(ColumnsOf(columns.data() != kShownColumns.data()), name);
}

std::string UnknownColumnProblem(std::span<const UnitColumn> columns, std::string_view name) {
  const FieldLookup lookup = FindField(name);
  if (!lookup.field) {
    // The field's own "did you mean", after the words every reader of columns uses.
    const std::size_t suggested = lookup.problem.find("; did you mean");
    return "unknown column name" + (suggested == std::string::npos ? std::string() : lookup.problem.substr(suggested));
  }
  const bool shown = columns.data() == kShownColumns.data();
  if (FindUnitColumn(ColumnsOf(!shown), name)) {
    return shown ? "a column of the stored values, read without --shown"
                 : "a column of the editor's view, read with --shown";
  }
  return "no column of this form";
}

std::string NameToCsv(std::string_view nameField) {
  std::string name(nameField);
  // Only the padding goes, since NameFromCsv pads again; a field of NULs alone becomes an empty
  // cell.
  StripTrailingNuls(name);
  std::string text;
  for (char byte : name) {
    // NUL has no glyph of its own (it shows as a blank), so it needs a stand-in
    // that code page 437 cannot hold, or it would not come back as NUL.
    AppendUtf8(text, byte == '\0' ? kNulStandIn : Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  }
  return text;
}

NameFromCsvResult NameFromCsv(std::string_view cell) {
  NameFromCsvResult result;
  const std::optional<std::u32string> characters = DecodeUtf8(cell);
  if (!characters) {
    result.problem = "not valid UTF-8";
    return result;
  }
  // The limit counts characters, not UTF-8 bytes, because each character becomes one byte of code
  // page 437: twenty times "é" is 40 bytes in the cell and still fits.
  if (characters->size() > kNameLength) {
    result.problem = std::to_string(characters->size()) + " characters, at most " + std::to_string(kNameLength) +
                     " fit";
    return result;
  }
  for (char32_t c : *characters) {
    const std::optional<std::uint8_t> code = c == kNulStandIn ? std::optional<std::uint8_t>(0) : UnicodeToCp437(c);
    if (!code) {
      result.problem = Quoted(c) + " is not in code page 437";
      // Drops the characters converted so far, so that a refused cell never hands back half a
      // name.
      result.nameField.clear();
      return result;
    }
    result.nameField += static_cast<char>(*code);
  }
  PadNameWithNuls(result.nameField);
  return result;
}

std::int32_t ColumnNumber(const Unit& unit, const UnitColumn& column) {
  if (column.kind == ColumnKind::Shown) return ShownNumber(*column.shown, unit.Stats);
  if (column.kind == ColumnKind::RawByte) return unit.*column.rawByte->byte;
  return ReadSlot(unit.Stats, column.field->slot);
}

std::int32_t ColumnNumber(const UnitTable& table, int unit, const UnitColumn& column) {
  return ColumnNumber(UnitAt(table, unit), column);
}

// Does not check the range: 256 in a raw byte would be cut to 0. ApplyCellText compares with
// ColumnMaximum first. A Shown column must not come here, as it has no field to follow.
void SetColumnNumber(UnitTable& table, int unit, const UnitColumn& column, std::int32_t value) {
  if (column.kind == ColumnKind::RawByte) {
    UnitAt(table, unit).*column.rawByte->byte = static_cast<std::uint8_t>(value);
  } else {
    WriteSlot(UnitAt(table, unit).Stats, column.field->slot, value);
  }
}

std::int32_t ColumnMaximum(const UnitColumn& column) {
  return column.kind == ColumnKind::RawByte ? 255 : SlotMaximum(column.field->slot);
}

std::string CellText(const Unit& unit, int number, const UnitColumn& column) {
  switch (column.kind) {
    case ColumnKind::Index:
      return std::to_string(number);
    case ColumnKind::Name:
      return NameToCsv(unit.Name);
    case ColumnKind::Shown:
      // Numbers go without grouping: a spreadsheet reads "1,596" as a decimal in some locales.
      if (column.shown->kind != ShownKind::Number) return std::string(TrimBlanks(ShownText(*column.shown, unit.Stats)));
      break;
    case ColumnKind::Value:
    case ColumnKind::RawByte:
      break;
  }
  return std::to_string(ColumnNumber(unit, column));
}

std::string CellText(const UnitTable& table, int unit, const UnitColumn& column) {
  return CellText(UnitAt(table, unit), unit, column);
}

std::string ApplyCellText(UnitTable& table, int unit, const UnitColumn& column, std::string_view cell) {
  if (column.kind == ColumnKind::Name) {
    // As with a number, an empty cell is refused: far likelier a slip than a name meant to go.
    // A unit without a name exports as an empty cell, which reads back as it was.
    if (cell.empty() && unit > 0 && UnitAt(table, unit).Name.find_first_not_of('\0') != std::string::npos) {
      return "no value";
    }
    NameFromCsvResult name = NameFromCsv(cell);
    if (name.problem.empty() && unit > 0) UnitAt(table, unit).Name = std::move(name.nameField);
    return name.problem;
  }
  if (column.kind == ColumnKind::Shown) {
    // A row without a good index is still checked, against a unit of all zeros.
    UnitStats stats = unit > 0 ? UnitAt(table, unit).Stats : UnitStats{};
    // A label is taken in any letter case, as the field's own spelling.
    const std::string spelling =
        column.shown->kind == ShownKind::Label ? LabelSpelling(*column.shown->labels, cell) : std::string();
    std::string problem = ReadShownValue(*column.shown, spelling.empty() ? cell : spelling, stats);
    if (problem.empty() && unit > 0) UnitAt(table, unit).Stats = stats;
    return problem;
  }
  std::string problem;
  const std::optional<std::int64_t> value = ReadWholeNumber(cell, problem);
  const std::int32_t maximum = ColumnMaximum(column);
  if (value && (*value < 0 || *value > maximum)) {
    problem = std::string(cell) + " is out of range 0 to " + std::to_string(maximum);
  } else if (value) {
    if (unit > 0) SetColumnNumber(table, unit, column, static_cast<std::int32_t>(*value));
    return problem;
  }
  const UnitField* shown = column.kind == ColumnKind::Value ? FieldOfSlot(column.field->slot) : nullptr;
  UnitStats probe;
  if (shown && cell.find_first_not_of(' ') != std::string_view::npos && ReadShownValue(*shown, cell, probe).empty()) {
    // "Tank", "2,400" or Cost 264 is how the editor shows a value: the stored number was meant as that.
    problem += "; it is a value as the editor shows it, read with --shown";
  }
  return problem;
}

std::vector<int> AllUnits(const UnitTable& table) {
  std::vector<int> units;
  for (int unit = 1; unit <= UnitCount(table); ++unit) units.push_back(unit);
  return units;
}

// Rows follow the order of units, and a unit listed twice gives two rows; with no units only the
// header is left.
std::string ExportCsv(const UnitTable& table, std::span<const UnitColumn> columns, const std::vector<int>& units) {
  std::vector<std::string> cells;
  for (const UnitColumn& column : columns) cells.emplace_back(column.name);
  std::string text = FormatCsvRecord(cells);
  for (int unit : units) {
    cells.clear();
    for (const UnitColumn& column : columns) cells.push_back(CellText(table, unit, column));
    text += FormatCsvRecord(cells);
  }
  return text;
}

}  // namespace kest
