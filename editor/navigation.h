// How the arrow keys move the field cursor over the form: each column is a ring
// with the name field, and Left and Right switch to the other column's field.
#pragma once

#include <cstdint>

namespace kest {

/// Applies the first move rule for `key` that matches; false when no rule has this key.
/// Left and Right may leave `fieldCursor` outside 1 to 25 until WrapFieldCursor.
bool MoveFieldCursor(std::uint8_t key, int& fieldCursor, int& nameEntryColumn);

/// Brings `fieldCursor` back into 1 to 25, the first step of every form pass.
void WrapFieldCursor(int& fieldCursor);

}  // namespace kest
