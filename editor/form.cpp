#include "editor/form.h"

#include <algorithm>

#include "equipment/pictures.h"

namespace kest {
namespace {

constexpr int kLabelColour = 15;
constexpr int kSelectedColour = 12;

// Label, colon and blanks must bring the cursor exactly to the value column.
constexpr bool BlanksReachValueColumns() {
  return std::ranges::all_of(kFormFields, [](const FormField& field) {
    return field.labelColumn + static_cast<int>(field.label.size()) + 1 + field.blanksAfterColon ==
           field.valueColumn;
  });
}
static_assert(BlanksReachValueColumns());

// eqptool shows values through the shared table; the form's own columns must say the same.
constexpr bool AgreesWithShownFields() {
  return std::ranges::all_of(kFormFields, [](const FormField& field) {
    const ShownField* shown = nullptr;
    for (const ShownField& candidate : kShownFields) {
      if (SameSlot(candidate.slot, field.slot)) shown = &candidate;
    }
    if (shown == nullptr || shown->label != field.label) return false;
    switch (field.display) {
      case FormDisplay::Picture:
        return shown->kind == ShownKind::Number && shown->picture == field.picture && shown->scale == field.scale;
      case FormDisplay::Label:
        return shown->kind == ShownKind::Label && shown->labels == field.labels;
      case FormDisplay::ReleaseDate:
        return shown->kind == ShownKind::ReleaseDate;
      case FormDisplay::SoftHardAttack:
      case FormDisplay::AirAttack:
        return shown->kind == ShownKind::Number;
    }
    return false;
  });
}
static_assert(AgreesWithShownFields());

/// The plain value display of one field.
std::string ValueText(const FormField& field, const UnitStats& stats) {
  switch (field.display) {
    case FormDisplay::SoftHardAttack:
    case FormDisplay::AirAttack:
      return FormatPicture("### ", ReadSlot(stats, field.slot));
    case FormDisplay::Picture:
    case FormDisplay::ReleaseDate:
    case FormDisplay::Label:
      break;
  }
  return ShownText(*ShownFieldOf(field.slot), stats);
}

/// The value display of one field, after its label.
void DrawValue(TextScreen& screen, const FormField& field, const UnitStats& stats) {
  const std::int32_t value = ReadSlot(stats, field.slot);
  const std::string blanks(static_cast<std::size_t>(field.blanksAfterColon), ' ');
  const bool bracketed = (field.display == FormDisplay::SoftHardAttack && stats.Type == 6) ||
                         (field.display == FormDisplay::AirAttack && value != 0 && !AirAttackPlain(stats));
  if (bracketed) {
    screen.Print(":");
    // Soft and Hard Attack lead with two blanks to cover what a longer value left.
    const std::string lead = field.display == FormDisplay::SoftHardAttack ? "  " : "";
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
  screen.SetForeground(fieldCursor == field.number ? kSelectedColour : kLabelColour);
  screen.SetCursor(field.row, field.labelColumn);
  screen.Print(field.label);
  screen.SetForeground(kLabelColour);
  DrawValue(screen, field, stats);
}

}  // namespace

const FormField& FormFieldOf(int number) {
  return *std::ranges::find(kFormFields, number, &FormField::number);
}

int DisplayColumn(const FormField& field, int valueColumn, int width) {
  if (field.number < kFirstRightField) return valueColumn;
  return std::min(valueColumn, kRightValueEndColumn + 1 - width);
}

int NameStartColumn(int length) {
  // Twice the column is 82 - length; an odd double is a half, which goes to the even neighbour.
  const int twice = 82 - length;
  const int down = twice / 2;
  return twice % 2 == 0 || down % 2 == 0 ? down : down + 1;
}

bool AirAttackPlain(const UnitStats& stats) {
  return stats.AirStat == 0 && (stats.Type == 6 || stats.Type == 8 || stats.Type == 9);
}

std::string Bracketed(std::int32_t value) { return "[" + std::to_string(value) + "]"; }

int BracketColumn(std::int32_t value) { return 35 - DigitCount(value); }

void DrawForm(TextScreen& screen, const std::string& name, const UnitStats& stats, std::int16_t& fieldCursor) {
  // Left and Right may have stepped 12 past either end; one turn of 24 brings it back.
  if (fieldCursor < 1) fieldCursor = static_cast<std::int16_t>(fieldCursor + 24);
  if (fieldCursor > 25) fieldCursor = static_cast<std::int16_t>(fieldCursor - 24);

  screen.SetForeground(fieldCursor == 1 ? kSelectedColour : kLabelColour);
  screen.SetCursor(kNameRow, NameStartColumn(static_cast<int>(name.size())));
  screen.Print(name + " ");  // the blank covers one cell of a longer name before

  // Row by row, the left field before the right one.
  constexpr std::size_t kRows = std::size(kFormFields) / 2;
  for (std::size_t k = 0; k < kRows; ++k) {
    DrawField(screen, kFormFields[k], stats, fieldCursor);
    DrawField(screen, kFormFields[k + kRows], stats, fieldCursor);
  }
}

}  // namespace kest
