#include "editor/form.h"

#include <algorithm>

#include "equipment/labels.h"
#include "equipment/pictures.h"
#include "screen/colour_roles.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// The plain value display of one field.
std::string ValueText(const FormField& field, const UnitStats& stats) {
  switch (field.display) {
    case FieldDisplay::SoftHardAttack:
    case FieldDisplay::AirAttack:
      return FormatPicture(field.picture, ReadSlot(stats, field.slot));
    case FieldDisplay::Picture:
    case FieldDisplay::ReleaseDate:
    case FieldDisplay::Label:
      break;
  }
  // eqptool shows values through the same field table.
  return ShownText(*field.unitField, stats);
}

/// The value display of one field, after its label.
void DrawValue(TextScreen& screen, const FormField& field, const UnitStats& stats) {
  const std::int32_t value = ReadSlot(stats, field.slot);
  const std::string blanks(static_cast<std::size_t>(field.blanksAfterColon), ' ');
  if (ShowsBracketed(field, value, stats.Type, AirAttackPlain(stats), ShownIn::Form)) {
    screen.Print(":");
    // Soft and Hard Attack lead with two blanks to cover what a longer value left.
    const std::string lead = field.display == FieldDisplay::SoftHardAttack ? "  " : "";
    screen.SetCursor(field.row, BracketColumn(value) - static_cast<int>(lead.size()));
    screen.Print(lead + Bracketed(value));
    return;
  }
  // The blanks come first, so a wide display that starts over them leaves nothing once it shrinks.
  screen.Print(":" + blanks);
  const std::string text = ValueText(field, stats);
  screen.SetCursor(field.row, DisplayColumn(field, field.valueColumn, static_cast<int>(text.size())));
  screen.Print(text);
}

void DrawField(TextScreen& screen, const FormField& field, const UnitStats& stats, int fieldCursor) {
  screen.SetForeground(fieldCursor == field.number ? colours::Selected : colours::Text);
  screen.SetCursor(field.row, field.labelColumn);
  screen.Print(field.label);
  screen.SetForeground(colours::Text);
  DrawValue(screen, field, stats);
}

}  // namespace

int DisplayColumn(const FormField& field, int valueColumn, int width) {
  if (field.column == 0) return valueColumn;
  return std::min(valueColumn, kRightValueEndColumn + 1 - width);
}

int FieldAtCell(int row, int column) {
  const WindowSpec& window = window_specs::EditorWindow;
  if (column <= window.left || column >= window.right) return 0;
  if (row == kNameRow) return 1;
  // The form's column whose labels start last at or before `column`; before every label, the first.
  int formColumn = 0;
  for (const FormField& field : kFormFields) {
    if (field.labelColumn <= column) formColumn = std::max(formColumn, field.column);
  }
  const auto found = std::ranges::find_if(
      kFormFields, [&](const FormField& field) { return field.row == row && field.column == formColumn; });
  return found == kFormFields.end() ? 0 : found->number;
}

int NameStartColumn(int length) {
  // Twice the column is 82 - length; an odd double is a half, which goes to the even neighbour.
  const int twice = 82 - length;
  const int down = twice / 2;
  return twice % 2 == 0 || down % 2 == 0 ? down : down + 1;
}

bool AirAttackPlain(const UnitStats& stats) {
  return stats.AirStat == air_stat::NonAirFiringAir &&
         (stats.Type == unit_type::AirDefense || stats.Type == unit_type::Fighter ||
          stats.Type == unit_type::TacticalBomber);
}

bool ShowsBracketed(const FormField& field, std::int32_t value, int type, bool airAttackPlain, ShownIn where) {
  switch (field.display) {
    case FieldDisplay::SoftHardAttack:
      // The form brackets a 0 too; the prompt shows it plainly.
      return type == unit_type::AirDefense && (where == ShownIn::Form || value != 0);
    case FieldDisplay::AirAttack:
      return value != 0 && !airAttackPlain;
    case FieldDisplay::Picture:
    case FieldDisplay::ReleaseDate:
    case FieldDisplay::Label:
      break;
  }
  return false;
}

std::string Bracketed(std::int32_t value) { return "[" + std::to_string(value) + "]"; }

int BracketColumn(std::int32_t value) { return 35 - DigitCount(value); }

void DrawForm(TextScreen& screen, const std::string& name, const UnitStats& stats, int fieldCursor) {
  screen.SetForeground(fieldCursor == 1 ? colours::Selected : colours::Text);
  screen.SetCursor(kNameRow, NameStartColumn(static_cast<int>(name.size())));
  screen.Print(name + " ");  // the blank covers one cell of a longer name before

  // Row by row, each row's fields from left to right: the fields come column by column.
  const auto [top, bottom] = std::ranges::minmax(kFormFields, {}, &FormField::row);
  for (int row = top.row; row <= bottom.row; ++row) {
    for (const FormField& field : kFormFields) {
      if (field.row == row) DrawField(screen, field, stats, fieldCursor);
    }
  }
}

}  // namespace kest
