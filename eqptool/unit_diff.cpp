#include "eqptool/unit_diff.h"

#include <algorithm>
#include <string>

#include "eqptool/unit_csv.h"

namespace kest {
namespace {

std::string ShownName(const UnitTable& table, int unit) {
  return '"' + NameToCsv(UnitAt(table, unit).Name) + '"';
}

/// A cell as the difference list shows it: names in quotes, numbers bare.
std::string ShownCell(const UnitTable& table, int unit, const UnitColumn& column) {
  return column.kind == ColumnKind::Name ? ShownName(table, unit) : CellText(table, unit, column);
}

/// The stored code behind a shown label, for two codes that show the same ("Ground").
std::string WithCode(const UnitTable& table, int unit, const UnitColumn& column, const std::string& text) {
  return text + " (code " + std::to_string(ReadSlot(UnitAt(table, unit).Stats,
                                                    column.shown->stored.slot)) + ")";
}

/// The field the editor shows for a stored column, when it shows it otherwise (Cost, codes, the date).
const UnitField* ShownOtherwise(const UnitColumn& column) {
  if (column.kind == ColumnKind::Shown) return column.shown;
  if (column.kind != ColumnKind::Value) return nullptr;
  const UnitField* shown = FieldOfSlot(column.field->slot);
  return shown && !(shown->kind == ShownKind::Number && shown->scale == 1) ? shown : nullptr;
}

/// " (as the editor shows it: A -> B)" for a stored column, " (stored: A -> B)" for a shown one,
/// or nothing where both terms are the same.
std::string OtherTerms(const UnitTable& before, const UnitTable& after, int unit, const UnitColumn& column) {
  const UnitField* shown = ShownOtherwise(column);
  if (!shown) return {};
  const auto text = [&](const UnitTable& table) {
    const UnitStats& stats = UnitAt(table, unit).Stats;
    if (column.kind == ColumnKind::Value) return std::string(TrimBlanks(ShownText(*shown, stats)));
    if (shown->kind == ShownKind::Number && shown->scale == 1) return std::string();
    if (shown->kind == ShownKind::ReleaseDate) {
      return "month " + std::to_string(stats.ReleaseMonth) + " year " + std::to_string(stats.ReleaseYear);
    }
    return std::to_string(ReadSlot(stats, shown->stored.slot));
  };
  const std::string was = text(before);
  if (was.empty()) return {};
  return (column.kind == ColumnKind::Value ? " (as the editor shows it: " : " (stored: ") + was + " -> " +
         text(after) + ')';
}

}  // namespace

bool WriteUnitDifferences(const UnitTable& before, const UnitTable& after, int unit, std::ostream& out,
                          std::span<const UnitColumn> columns, bool bothTerms, std::span<const ValueNote> notes) {
  bool differs = false;
  for (const UnitColumn& column : columns) {
    if (column.kind == ColumnKind::Index) continue;
    std::string was = ShownCell(before, unit, column);
    std::string now = ShownCell(after, unit, column);
    if (was == now && column.kind == ColumnKind::Shown && column.shown->kind == ShownKind::Label &&
        ReadSlot(UnitAt(before, unit).Stats, column.shown->stored.slot) !=
            ReadSlot(UnitAt(after, unit).Stats, column.shown->stored.slot)) {
      was = WithCode(before, unit, column, was);
      now = WithCode(after, unit, column, now);
    }
    // A noted value is listed though it stayed: a result held to the range it already stood at.
    const auto note = std::ranges::find_if(notes, [&](const ValueNote& n) { return n.unit == unit && n.column == &column; });
    if (was == now && note == notes.end()) continue;
    if (!differs) out << "unit " << unit << ' ' << ShownName(before, unit) << '\n';
    differs = true;
    out << "  " << column.name << ": " << was << " -> " << now << (note == notes.end() ? "" : ", " + note->text)
        << (bothTerms ? OtherTerms(before, after, unit, column) : std::string()) << '\n';
  }
  return differs;
}

void WriteShownUnit(const UnitTable& table, int unit, std::ostream& out, bool raw) {
  out << "unit " << unit << ' ' << ShownName(table, unit) << '\n';
  if (raw) {
    std::size_t width = 0;
    for (const UnitColumn& column : kUnitColumns) width = std::max(width, column.name.size());
    for (const UnitColumn& column : kUnitColumns) {
      if (column.kind != ColumnKind::Value && column.kind != ColumnKind::RawByte) continue;
      out << "  " << column.name << ':' << std::string(width + 1 - column.name.size(), ' ')
          << CellText(table, unit, column) << '\n';
    }
    return;
  }
  std::size_t width = 0;
  for (const UnitField& field : kUnitFields) width = std::max(width, field.label.size());
  for (const UnitField& field : kUnitFields) {
    const std::string label = std::string(field.label) + ':';
    out << "  " << label << std::string(width + 2 - label.size(), ' ')
        << TrimBlanks(ShownText(field, UnitAt(table, unit).Stats)) << '\n';
  }
}

bool WriteTableDifferences(const UnitTable& a, std::string_view aName, const UnitTable& b, std::string_view bName,
                           std::ostream& out, std::span<const UnitColumn> columns) {
  bool differs = false;
  if (UnitCount(a) != UnitCount(b)) {
    out << "unit count: " << UnitCount(a) << " in " << aName << ", " << UnitCount(b) << " in " << bName << '\n';
    differs = true;
  }
  const int common = std::min(UnitCount(a), UnitCount(b));
  for (int unit = 1; unit <= common; ++unit) {
    if (WriteUnitDifferences(a, b, unit, out, columns)) differs = true;
  }
  const UnitTable& longer = UnitCount(a) > UnitCount(b) ? a : b;
  const std::string_view longerName = UnitCount(a) > UnitCount(b) ? aName : bName;
  for (int unit = common + 1; unit <= UnitCount(longer); ++unit) {
    out << "unit " << unit << ' ' << ShownName(longer, unit) << ": only in " << longerName << '\n';
  }
  return differs;
}

}  // namespace kest
