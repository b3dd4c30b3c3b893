// The unit clipboard: one unit's name and values, kept in slot 0 of the unit
// tables. Called from the unit list and from the unit editor.
#pragma once

#include "console/console.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Copies unit `unit`'s name (padded with NULs to 20) and values into the
/// clipboard, then shows "Unit copied" for about a second.
void CopyUnit(Console& console, UnitTable& table, int unit);
/// Gives unit `unit` the clipboard's name and values, sets `modifiedFlag`,
/// then shows "Unit pasted" for about a second. Bytes 31, 40 and 41 stay the unit's own.
void PasteUnit(Console& console, UnitTable& table, int unit, bool& modifiedFlag);

/// How long the popup stays when no key is pressed.
inline constexpr int kClipboardPauseMilliseconds = 1000;

}  // namespace kest
