// The unit clipboard: one unit's name and values, held apart from the units.
// Called from the unit list and from the unit editor.
#pragma once

#include <string>

#include "console/console.h"
#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace kest {

/// What the clipboard holds: a name and the 25 values, never the record bytes no screen shows.
struct Clipboard {
  std::string Name;  ///< empty until the first copy, then NUL-filled to 20
  UnitStats Stats;
  bool copied = false;  ///< false until the first copy: a paste before it changes nothing
};

/// Copies unit `unit`'s name (NUL-filled to 20, as every unit holds it) and values into
/// `clipboard`, then shows "Unit copied" for about a second.
void CopyUnit(Console& console, const UnitTable& table, int unit, Clipboard& clipboard);
/// Gives unit `unit` the clipboard's name and values as one step of `history`, then shows
/// "Unit pasted" for about a second; true. Bytes 31, 40 and 41 stay the unit's own. Before
/// the first copy it changes nothing and shows "Nothing copied yet" in a wider popup; false.
[[nodiscard]] bool PasteUnit(Console& console, const Clipboard& clipboard, UnitTable& table, int unit, UnitHistory& history);

/// Shows "Opened read-only" in the popup of "Nothing copied yet", for a key that would change a unit
/// of a file opened read-only; the caller covers it as after that note.
void RefuseReadOnlyChange(Console& console);

/// How long the popup stays when no key is pressed.
inline constexpr int kClipboardPauseMilliseconds = 1000;

}  // namespace kest
