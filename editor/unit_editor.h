// The unit editor: the form of one unit's values, its navigation, the value
// prompts and name editing.
#pragma once

#include <cstdint>
#include <functional>

#include "console/console.h"
#include "editor/clipboard.h"
#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Opens the editor over the unit list on `currentUnit` and runs it until
/// Escape, which covers the window with the list's red.
/// `fieldCursor` is kept between openings; every kept change is a step of `history`,
/// and an undo or redo opens the unit it concerns; Page Up and Page Down turn to the
/// previous and next unit (round at both ends). Each unit turned to is told to
/// `turnedTo` at once (the key line names the unit the caller follows). `readOnly`: every key that would
/// change a unit says so instead.
/// Gives the unit open at the end.
[[nodiscard]] int UnitEditor(Console& console, UnitTable& table, int currentUnit, int& fieldCursor, UnitHistory& history,
               Clipboard& clipboard, const std::function<void(int)>& turnedTo = {}, bool readOnly = false);

}  // namespace kest
