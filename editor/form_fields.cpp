#include "editor/form_fields.h"

#include <algorithm>

namespace kest {
namespace {

// Label and colon must end before the value column.
static_assert(std::ranges::all_of(kFormFields, [](const FormField& field) { return field.blanksAfterColon >= 0; }));

}  // namespace

const FormField& FormFieldOf(int number) {
  return kFormFields[static_cast<std::size_t>(number - kFormFields[0].number)];
}

}  // namespace kest
