#include "eqptool/unit_diff.h"

#include <algorithm>
#include <string>
#include <vector>

#include "eqptool/unit_csv.h"

namespace kest {
namespace {

std::string ShownName(const Unit& unit) { return '"' + NameToCsv(unit.Name) + '"'; }

std::string ShownName(const UnitTable& table, int unit) { return ShownName(UnitAt(table, unit)); }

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

/// One value of a unit with what names it.
struct LabelledValue {
  std::string_view label;
  std::string value;
};

/// `unit`'s values (unit `number` of its file) as the editor's form shows them under its labels, or
/// with `raw` the stored values and kept bytes under their column names.
std::vector<LabelledValue> UnitValues(const Unit& unit, int number, bool raw) {
  std::vector<LabelledValue> values;
  if (raw) {
    for (const UnitColumn& column : kUnitColumns) {
      if (column.kind == ColumnKind::Value || column.kind == ColumnKind::RawByte) {
        values.push_back({.label = column.name, .value = CellText(unit, number, column)});
      }
    }
    return values;
  }
  for (const UnitField& field : kUnitFields) {
    values.push_back({.label = field.label, .value = std::string(TrimBlanks(ShownText(field, unit.Stats)))});
  }
  return values;
}

}  // namespace

bool WriteUnitDifferences(const UnitTable& before, const UnitTable& after, int unit, std::ostream& out,
                          std::span<const UnitColumn> columns, bool bothTerms, std::span<const ValueNote> notes,
                          int number) {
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
    if (!differs) out << "unit " << (number != 0 ? number : unit) << ' ' << ShownName(before, unit) << '\n';
    differs = true;
    out << "  " << column.name << ": " << was << " -> " << now << (note == notes.end() ? "" : ", " + note->text)
        << (bothTerms ? OtherTerms(before, after, unit, column) : std::string()) << '\n';
  }
  return differs;
}

void WriteShownUnit(const Unit& unit, int number, std::ostream& out, bool raw) {
  out << "unit " << number << ' ' << ShownName(unit) << '\n';
  const std::vector<LabelledValue> values = UnitValues(unit, number, raw);
  std::size_t width = 0;
  for (const LabelledValue& value : values) width = std::max(width, value.label.size());
  for (const LabelledValue& value : values) {
    out << "  " << value.label << ':' << std::string(width + 1 - value.label.size(), ' ') << value.value << '\n';
  }
}

void WriteShownUnit(const UnitTable& table, int unit, std::ostream& out, bool raw) {
  WriteShownUnit(UnitAt(table, unit), unit, out, raw);
}

void WriteUnitView(const Unit& unit, int number, std::ostream& out, bool raw) {
  // The unit on every line: git labels a hunk with a line above it, which may be another unit's.
  const std::string unitText = std::to_string(number) + ' ' + NameToCsv(unit.Name) + ": ";
  for (const LabelledValue& value : UnitValues(unit, number, raw)) {
    out << unitText << value.label << ": " << value.value << '\n';
  }
}

void WriteUnitView(const UnitTable& table, int unit, std::ostream& out, bool raw) {
  WriteUnitView(UnitAt(table, unit), unit, out, raw);
}

bool WriteTableDifferences(const UnitTable& a, std::string_view aName, const UnitTable& b, std::string_view bName,
                           std::ostream& out, std::span<const UnitColumn> columns, const std::vector<int>* units) {
  bool differs = false;
  if (UnitCount(a) != UnitCount(b)) {
    out << "unit count: " << UnitCount(a) << " in " << aName << ", " << UnitCount(b) << " in " << bName << '\n';
    differs = true;
  }
  const int common = std::min(UnitCount(a), UnitCount(b));
  const UnitTable& longer = UnitCount(a) > UnitCount(b) ? a : b;
  const std::string_view longerName = UnitCount(a) > UnitCount(b) ? aName : bName;
  const std::vector<int> all = AllUnits(longer);
  for (int unit : units ? *units : all) {
    if (unit <= common) {
      if (WriteUnitDifferences(a, b, unit, out, columns)) differs = true;
    } else {
      out << "unit " << unit << ' ' << ShownName(longer, unit) << ": only in " << longerName << '\n';
    }
  }
  return differs;
}

}  // namespace kest
