#include "eqptool/unit_csv.h"

#include <cstdio>
#include <optional>

#include "text/cp437.h"
#include "eqptool/csv.h"

namespace kest {
namespace {

/// Decodes strict UTF-8 (no overlong forms, no surrogates); nullopt when malformed.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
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
  std::snprintf(code, sizeof code, "\" (U+%04X)", static_cast<unsigned>(c));
  return text + code;
}

}  // namespace

const UnitColumn* FindUnitColumn(std::string_view name) {
  for (const UnitColumn& column : kUnitColumns) {
    if (column.name == name) return &column;
  }
  return nullptr;
}

std::string NameToCsv(std::string_view nameField) {
  std::string name(nameField);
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
  if (characters->size() > kNameLength) {
    result.problem = std::to_string(characters->size()) + " characters, at most " + std::to_string(kNameLength) +
                     " fit";
    return result;
  }
  for (char32_t c : *characters) {
    const std::optional<std::uint8_t> code = c == kNulStandIn ? std::optional<std::uint8_t>(0) : UnicodeToCp437(c);
    if (!code) {
      result.problem = Quoted(c) + " is not in code page 437";
      result.nameField.clear();
      return result;
    }
    result.nameField += static_cast<char>(*code);
  }
  PadNameWithNuls(result.nameField);
  return result;
}

std::int32_t ColumnNumber(const UnitTable& table, int unit, const UnitColumn& column) {
  if (column.kind == ColumnKind::RawByte) return (table.*column.rawByte->bytes)[static_cast<std::size_t>(unit)];
  return ReadSlot(table.UnitStatsTable[static_cast<std::size_t>(unit)], column.field->slot);
}

void SetColumnNumber(UnitTable& table, int unit, const UnitColumn& column, std::int32_t value) {
  if (column.kind == ColumnKind::RawByte) {
    (table.*column.rawByte->bytes)[static_cast<std::size_t>(unit)] = static_cast<std::int16_t>(value);
  } else {
    WriteSlot(table.UnitStatsTable[static_cast<std::size_t>(unit)], column.field->slot, value);
  }
}

std::int32_t ColumnMaximum(const UnitColumn& column) {
  return column.kind == ColumnKind::RawByte ? 255 : SlotMaximum(column.field->slot);
}

std::string CellText(const UnitTable& table, int unit, const UnitColumn& column) {
  switch (column.kind) {
    case ColumnKind::Index:
      return std::to_string(unit);
    case ColumnKind::Name:
      return NameToCsv(table.UnitNames[static_cast<std::size_t>(unit)]);
    case ColumnKind::Value:
    case ColumnKind::RawByte:
      break;
  }
  return std::to_string(ColumnNumber(table, unit, column));
}

std::string ExportCsv(const UnitTable& table) {
  std::vector<std::string> cells;
  for (const UnitColumn& column : kUnitColumns) cells.emplace_back(column.name);
  std::string text = FormatCsvRecord(cells);
  for (int unit = 1; unit <= table.UnitCount; ++unit) {
    cells.clear();
    for (const UnitColumn& column : kUnitColumns) cells.push_back(CellText(table, unit, column));
    text += FormatCsvRecord(cells);
  }
  return text;
}

}  // namespace kest
