// How the arrow keys move the field cursor over the form, as the fields' places make
// it: each column of the form is a ring with the name field, and Left and Right go to
// the field on the same row of the other column.
#pragma once

#include <cstdint>
#include <span>

#include "editor/editor_state.h"
#include "editor/form_fields.h"
#include "screen/command_key.h"

namespace kest {

/// Moves `fieldCursor` (1, the name, or a number of `fields`) over the form that `fields`
/// make for the arrow `key`; false when `key` is no arrow. `nameRing` is the ring the name
/// is in while the cursor is on it.
[[nodiscard]] bool MoveFieldCursor(std::span<const FormField> fields, Command key, int& fieldCursor, NameRing& nameRing);

/// Moves `fieldCursor` (1 to kLastField) over the editor's form for the arrow `key`; false when `key` is no arrow.
[[nodiscard]] inline bool MoveFieldCursor(Command key, int& fieldCursor, NameRing& nameRing) {
  return MoveFieldCursor(kFormFields, key, fieldCursor, nameRing);
}

/// Brings `fieldCursor` back into 1 to kLastField, the first step of every form pass.
void WrapFieldCursor(int& fieldCursor);

}  // namespace kest
