// The unit editor: the form of one unit's values, its navigation, the value
// prompts and name editing.
#pragma once

#include <cstdint>
#include <functional>

#include "console/console.h"
#include "editor/clipboard.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Opens the editor over the unit list on `currentUnit` and runs it until
/// Escape, which pads the name again and covers the window with the list's red.
/// Page Up and Page Down turn to the previous and next unit (round at both ends)
/// and tell `turnedTo` the unit now open. `fieldCursor` is kept between openings
/// and turns; `modifiedFlag` is set when a unit changes.
void UnitEditor(Console& console, UnitTable& table, int currentUnit, int& fieldCursor, bool& modifiedFlag,
                Clipboard& clipboard, const std::function<void(int)>& turnedTo = {});

}  // namespace kest
