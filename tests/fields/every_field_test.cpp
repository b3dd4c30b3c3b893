// Every stored value of a unit reaches every place that shows, writes, reads or merges
// values, exactly once: a new row of the field table needs no other list kept by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "console/text_screen.h"
#include "editor/form.h"
#include "editor/form_fields.h"
#include "eqptool/import_units.h"
#include "eqptool/unit_csv.h"
#include "eqptool/unit_json.h"
#include "equipment/shown_values.h"
#include "equipment/unit_fields.h"
#include "equipment/unit_merge.h"

namespace kest {
namespace {

enum class Where { Form, ShownValues, Csv, Json, JsonLines, Merge };

/// A place that handles a unit's values, for the columns `columns` where it has columns.
struct Place {
  std::string_view name;
  Where where;
  std::span<const UnitColumn> columns = {};
};

const Place kPlaces[] = {
    {.name = "the editor's form", .where = Where::Form},
    {.name = "the shown values", .where = Where::ShownValues},
    {.name = "CSV", .where = Where::Csv, .columns = kUnitColumns},
    {.name = "CSV --shown", .where = Where::Csv, .columns = kShownColumns},
    {.name = "JSON", .where = Where::Json, .columns = kUnitColumns},
    {.name = "JSON --shown", .where = Where::Json, .columns = kShownColumns},
    {.name = "JSON lines", .where = Where::JsonLines, .columns = kUnitColumns},
    {.name = "the merge", .where = Where::Merge},
};

/// One unit whose stored values are each at the lowest of its range.
UnitTable Lowest() {
  UnitTable table = CreateUnitTable(2);
  for (const RecordField& field : kRecordFields) WriteSlot(UnitAt(table, 1).Stats, field.slot, field.range.lowest);
  return table;
}

UnitTable With(UnitTable table, const RecordField& field, std::int32_t value) {
  WriteSlot(UnitAt(table, 1).Stats, field.slot, value);
  return table;
}

/// The cells of the form's field `field`: its row, from its label to the next column's.
bool FormCellsDiffer(const TextScreen& a, const TextScreen& b, const FormField& field) {
  int end = TextScreen::kColumns;
  for (const FormField& other : kFormFields) {
    if (other.labelColumn > field.labelColumn) end = std::min(end, other.labelColumn - 1);
  }
  for (int column = field.labelColumn; column <= end; ++column) {
    if (!(a.At(field.row, column) == b.At(field.row, column))) return true;
  }
  return false;
}

/// The one unit's row as `place` writes it and reads it back.
std::vector<InputCell> RoundTrip(const Place& place, const UnitTable& table) {
  const std::vector<int> units = {1};
  const InputRows rows =
      place.where == Where::Csv
          ? ReadCsvRows(ExportCsv(table, place.columns, units), "t.csv", place.columns)
          : ReadJsonRows(ExportJson(table, place.columns, units, place.where == Where::JsonLines), "t.json",
                         place.columns, place.where == Where::JsonLines);
  EXPECT_TRUE(rows.problems.empty()) << place.name;
  return rows.rows.size() == 1 ? rows.rows[0].cells : std::vector<InputCell>{};
}

/// How many fields, columns or conflicts of `place` show that `before` and `after` differ in `field`.
int Changes(const Place& place, const RecordField& field, const UnitTable& before, const UnitTable& after) {
  const UnitStats& a = UnitAt(before, 1).Stats;
  const UnitStats& b = UnitAt(after, 1).Stats;
  int changes = 0;
  switch (place.where) {
    case Where::Form: {
      TextScreen was;
      TextScreen now;
      DrawForm(was, "", a, 1);
      DrawForm(now, "", b, 1);
      for (const FormField& form : kFormFields) changes += FormCellsDiffer(was, now, form) ? 1 : 0;
      break;
    }
    case Where::ShownValues:
      for (const UnitField& shown : kUnitFields) changes += ShownText(shown, a) != ShownText(shown, b) ? 1 : 0;
      break;
    case Where::Csv:
    case Where::Json:
    case Where::JsonLines: {
      const std::vector<InputCell> was = RoundTrip(place, before);
      const std::vector<InputCell> now = RoundTrip(place, after);
      for (std::size_t i = 0; i < std::min(was.size(), now.size()); ++i) {
        changes += was[i].column != now[i].column || was[i].text != now[i].text ? 1 : 0;
      }
      break;
    }
    case Where::Merge: {
      // The other side takes a third value, so the field conflicts.
      std::int32_t theirs = 0;
      while (theirs == ReadSlot(a, field.slot) || theirs == ReadSlot(b, field.slot)) ++theirs;
      const MergeResult merged = MergeUnits(before, after, With(before, field, theirs));
      for (const MergeConflict& conflict : merged.conflicts) changes += conflict.field == field.name ? 1 : 100;
      break;
    }
  }
  return changes;
}

TEST(EveryField, ShowsOnceInEveryPlace) {
  for (const RecordField& field : kRecordFields) {
    const UnitTable before = Lowest();
    const UnitTable after = With(before, field, field.range.highest);
    for (const Place& place : kPlaces) {
      EXPECT_EQ(Changes(place, field, before, after), 1) << field.name << " in " << place.name;
    }
  }
}

}  // namespace
}  // namespace kest
