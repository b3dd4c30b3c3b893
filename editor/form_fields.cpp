#include "editor/form_fields.h"

#include <algorithm>

#include "equipment/shown_values.h"

namespace kest {
namespace {

// Label, colon and blanks must bring the cursor exactly to the value column.
constexpr bool BlanksReachValueColumns() {
  return std::ranges::all_of(kFormFields, [](const FormField& field) {
    return field.labelColumn + static_cast<int>(field.label.size()) + 1 + field.blanksAfterColon ==
           field.valueColumn;
  });
}
static_assert(BlanksReachValueColumns());

// The release date is the one field with a second value, and the prompt steps both.
constexpr bool SecondSlotsAreReleaseDates() {
  return std::ranges::all_of(kFormFields, [](const FormField& field) {
    const bool second = field.secondSlot.narrow != nullptr || field.secondSlot.wide != nullptr;
    return second == (field.display == FieldDisplay::ReleaseDate) &&
           second == (field.prompt.step == StepRule::ReleaseDate);
  });
}
static_assert(SecondSlotsAreReleaseDates());

// The form shows values through equipment's shown-value table, which eqptool shares;
// the form's own columns must say the same as that table.
constexpr bool AgreesWithShownFields() {
  return std::ranges::all_of(kFormFields, [](const FormField& field) {
    // An index, not a pointer: g++ cannot compare a pointer with null in a constant under the sanitizers.
    std::size_t found = std::size(kShownFields);
    for (std::size_t i = 0; i < std::size(kShownFields); ++i) {
      if (SameSlot(kShownFields[i].slot, field.slot)) found = i;
    }
    if (found == std::size(kShownFields)) return false;
    const ShownField* shown = &kShownFields[found];
    if (shown->label != field.label) return false;
    switch (field.display) {
      case FieldDisplay::Picture:
        return shown->kind == ShownKind::Number && shown->picture == field.picture && shown->scale == field.scale;
      case FieldDisplay::Label:
        return shown->kind == ShownKind::Label && shown->labels == field.labels;
      case FieldDisplay::ReleaseDate:
        return shown->kind == ShownKind::ReleaseDate && field.picture == "##" &&
               SameSlot(field.secondSlot, Slot(&UnitStats::ReleaseYear));
      case FieldDisplay::SoftHardAttack:
      case FieldDisplay::AirAttack:
        return shown->kind == ShownKind::Number && shown->scale == field.scale;
    }
    return false;
  });
}
static_assert(AgreesWithShownFields());

}  // namespace

const FormField& FormFieldOf(int number) {
  return *std::ranges::find(kFormFields, number, &FormField::number);
}

}  // namespace kest
