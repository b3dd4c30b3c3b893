// The history of changes to the units: every change is one step that can be
// undone and redone, and the history knows which units differ from the file as
// loaded or last saved. Knows nothing of the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "equipment/unit_tables.h"

namespace kest {

/// One unit's record before and after a change. Records rather than units: 50 bytes
/// each side hold the name, the values and the kept bytes, with nothing on the heap.
struct UnitChange {
  int unit = 0;  ///< 1 to UnitCount
  RawRecord before{};
  RawRecord after{};
};

/// One step: what one value, name, paste or merge changed, in unit order.
using HistoryStep = std::vector<UnitChange>;

/// Unit changes the history keeps at most; past them the oldest steps go (bench: about 4.5 MiB of steps).
inline constexpr std::size_t kHistoryChangeLimit = 32768;

/// Unit changes kept for the journal between two of its syncs at most; past them the journal
/// starts afresh from what differs from the file, so a run without a journal holds little.
inline constexpr std::size_t kUnjournaledLimit = 1024;

/// Every step since loading, the undone ones after the done ones. Whether anything is
/// unsaved, and how much, follows from these members (HasUnsavedChanges, ChangedUnitCount):
/// nothing is kept twice, so nothing can disagree.
struct UnitHistory {
  std::deque<HistoryStep> steps;            ///< a deque: the oldest go from its front
  std::size_t done = 0;                     ///< steps[0, done) are applied
  std::ptrdiff_t savedAt = 0;               ///< `done` when the file was last loaded or saved; -1: no longer reachable
  std::size_t changeCount = 0;              ///< unit changes held in `steps`
  std::map<int, RawRecord> savedRecords;    ///< each unit that differs from the file, with the file's record
  // What the journal has not yet taken: each step as it was made (an undo as its changes
  // reversed), cleared when the journal takes them or the file is saved.
  std::vector<HistoryStep> unjournaled;
  std::size_t unjournaledChanges = 0;  ///< unit changes held in `unjournaled`
  bool unjournaledLost = false;  ///< past kUnjournaledLimit they went: the journal starts afresh from `savedRecords`
  std::uint64_t saves = 0;       ///< how often MarkSaved was called: the journal starts afresh after each
};

/// Records a step that has been made on the table already; the undone steps go. An empty step is none.
void RecordStep(UnitHistory& history, HistoryStep step);
/// Records that unit `unit` changed from `before` to `after` as one step.
void RecordChange(UnitHistory& history, int unit, const RawRecord& before, const RawRecord& after);

/// Undoes the last done step on `table`; gives its first unit, or 0 when there is none.
[[nodiscard]] int UndoStep(UnitHistory& history, UnitTable& table);
/// Redoes the first undone step on `table`; gives its first unit, or 0 when there is none.
[[nodiscard]] int RedoStep(UnitHistory& history, UnitTable& table);

/// The table is now what the file holds: nothing differs and nothing is unsaved.
void MarkSaved(UnitHistory& history);

/// Takes the steps the journal has not yet written, leaving none.
[[nodiscard]] std::vector<HistoryStep> TakeUnjournaled(UnitHistory& history);

/// True while the steps done are not those of the file as loaded or last saved. Compares two
/// integers and nothing more, so a crash handler may call it (it is async-signal-safe).
[[nodiscard]] inline bool HasUnsavedChanges(const UnitHistory& history) {
  return history.savedAt != static_cast<std::ptrdiff_t>(history.done);
}
/// How many units differ from the file as loaded or last saved.
[[nodiscard]] inline int ChangedUnitCount(const UnitHistory& history) { return static_cast<int>(history.savedRecords.size()); }
/// The file's record of unit `unit` when the unit differs from it, else null.
[[nodiscard]] const RawRecord* SavedRecordOf(const UnitHistory& history, int unit);

}  // namespace kest
