// The changes window: every unit that differs from the file as loaded or last
// saved, with each value that differs, old and new as the form shows them. The
// restore window opens it too, on what a kept copy would change.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "console/console.h"
#include "console/text_screen.h"
#include "equipment/unit_merge.h"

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
  int change = 0;  ///< the unit's place in the changes the lines were made from
  friend bool operator==(const ChangeLine&, const ChangeLine&) = default;
};

/// Each unit that differs from the file as loaded or last saved: the file's record before, the unit now after.
[[nodiscard]] HistoryStep UnsavedChanges(const UnitHistory& history, const UnitTable& units);

/// The window's lines: each changed unit in the order of `changes`, followed by its changed fields in form order.
[[nodiscard]] std::vector<ChangeLine> ChangeLines(const HistoryStep& changes);

/// The text of `line`: "Unit 12  NAME", or "Label: old -> new" with the code page's arrow, marked
/// " (both)" when `bothChanged` lists its field.
[[nodiscard]] std::string ChangeLineText(const ChangeLine& line, const HistoryStep& changes,
                           std::span<const MergeConflict> bothChanged = {});

/// The form's label of a field as the merge names it ("name", a UnitStats field, RawByte31): "Cost", "Byte 31".
[[nodiscard]] std::string FieldLabel(std::string_view field);

/// Where Enter in the window goes: a unit, and a field of its form (0: the unit in the list).
struct ChangePlace {
  int unit = 0;
  int fieldCursor = 0;
};

/// Runs the window over the list on the session's unsaved changes: Up and Down move through the lines,
/// Enter gives the place of the selected one, Escape gives nothing. Covered with the list's red either way.
[[nodiscard]] std::optional<ChangePlace> ShowChanges(Console& console, const Session& session);

/// Runs the window on what restoring a kept copy would change, `bothChanged` marked, before anything is
/// restored: Up and Down move, Escape goes back. Covered with the list's red.
void ShowCopyChanges(Console& console, const HistoryStep& changes, std::span<const MergeConflict> bothChanged);

/// One line of the window after a merge: "Unit 3 "NAME", Cost: theirs 5, ours 99 kept", values as the form shows them.
std::string MergeKeptText(const MergeConflict& conflict, const Unit& kept, const Unit& theirs);

/// Runs the window after a merge over the list: each field of `bothChanged` with the other program's
/// value (`theirs`) and the editor's, which was kept (`kept`), Up and Down scrolling, and the count of
/// `takenFromTheirs` fields; Enter opens the changes window on `taken`, what the merge brought in, and
/// Escape closes either. Covered with the list's red.
void ShowMergeKept(Console& console, std::span<const MergeConflict> bothChanged, int takenFromTheirs,
                   const HistoryStep& taken, const UnitTable& kept, const UnitTable& theirs);

}  // namespace kest
