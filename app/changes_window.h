// The changes window: every unit that differs from the file as loaded or last
// saved, with each value that differs, old and new as the form shows them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "console/console.h"
#include "console/text_screen.h"

namespace kest {

/// What one line of the window names.
enum class ChangeLineKind {
  Unit,     ///< the unit's number and name as it now is
  Name,     ///< its name
  Value,    ///< `index` into kUnitFields
  RawByte,  ///< `index` into kRawByteFields: bytes no form shows, changed by another program
};

/// One line of the window.
struct ChangeLine {
  int unit = 0;
  ChangeLineKind kind = ChangeLineKind::Unit;
  int index = 0;
  friend bool operator==(const ChangeLine&, const ChangeLine&) = default;
};

/// The window's lines: each changed unit in unit order, followed by its changed fields in form order.
std::vector<ChangeLine> ChangeLines(const UnitHistory& history, const UnitTable& units);

/// The text of `line`: "Unit 12  NAME", or "Label: old -> new" with the code page's arrow.
std::string ChangeLineText(const ChangeLine& line, const UnitHistory& history, const UnitTable& units);

/// Where Enter in the window goes: a unit, and a field of its form (0: the unit in the list).
struct ChangePlace {
  int unit = 0;
  int fieldCursor = 0;
};

/// Draws the window with its lines from `first`, the `selected` one highlighted.
void DrawChanges(TextScreen& screen, const Session& session, const std::vector<ChangeLine>& lines, int first,
                 int selected);

/// Runs the window over the list: Up and Down move through the lines, Enter gives the place of
/// the selected one, Escape gives nothing. Covered with the list's red either way.
std::optional<ChangePlace> ShowChanges(Console& console, const Session& session);

}  // namespace kest
