// How the arrow keys move the field cursor over the form: each column is a ring
// with the name field, and Left and Right switch to the other column's field.
#pragma once

#include <cstdint>

#include "screen/command_key.h"

namespace kest {

/// Applies the first move rule for the arrow `key` that matches; false when none does.
/// Left and Right may leave `fieldCursor` outside 1 to 25 until WrapFieldCursor.
bool MoveFieldCursor(Command key, int& fieldCursor, int& nameEntryColumn);

/// Brings `fieldCursor` back into 1 to 25, the first step of every form pass.
void WrapFieldCursor(int& fieldCursor);

}  // namespace kest
