#include "editor/form_fields.h"

#include <algorithm>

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

}  // namespace

const FormField& FormFieldOf(int number) {
  return *std::ranges::find(kFormFields, number, &FormField::number);
}

}  // namespace kest
