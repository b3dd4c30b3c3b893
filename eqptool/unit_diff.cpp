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
                                                    column.shown->slot)) + ")";
}

}  // namespace

bool WriteUnitDifferences(const UnitTable& before, const UnitTable& after, int unit, std::ostream& out,
                          std::span<const UnitColumn> columns) {
  bool differs = false;
  for (const UnitColumn& column : columns) {
    if (column.kind == ColumnKind::Index) continue;
    std::string was = ShownCell(before, unit, column);
    std::string now = ShownCell(after, unit, column);
    if (was == now && column.kind == ColumnKind::Shown && column.shown->kind == ShownKind::Label &&
        ReadSlot(UnitAt(before, unit).Stats, column.shown->slot) !=
            ReadSlot(UnitAt(after, unit).Stats, column.shown->slot)) {
      was = WithCode(before, unit, column, was);
      now = WithCode(after, unit, column, now);
    }
    if (was == now) continue;
    if (!differs) out << "unit " << unit << ' ' << ShownName(before, unit) << '\n';
    differs = true;
    out << "  " << column.name << ": " << was << " -> " << now << '\n';
  }
  return differs;
}

void WriteShownUnit(const UnitTable& table, int unit, std::ostream& out) {
  out << "unit " << unit << ' ' << ShownName(table, unit) << '\n';
  std::size_t width = 0;
  for (const ShownField& field : kShownFields) width = std::max(width, field.label.size());
  for (const ShownField& field : kShownFields) {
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
