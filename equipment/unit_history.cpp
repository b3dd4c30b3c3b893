/*
 * Keeps an undo list for the unit table as before-and-after records, split by `done` into applied
 * and undone steps. Recording, undoing and redoing each pass their changes through NoteChange,
 * which tracks the units that differ from the file, and NoteForJournal, which queues the step for
 * the journal. RecordStep expects the table to be changed already, whereas UndoStep and RedoStep
 * write the records into it themselves. MarkSaved makes the present state the new point of
 * comparison.
 */
#include "equipment/unit_history.h"

#include <utility>

namespace kest {
namespace {

/// Keeps `savedRecords` right for unit `unit` going from `from` to `to`.
void NoteChange(UnitHistory& history, int unit, const RawRecord& from, const RawRecord& to) {
  auto saved = history.savedRecords.find(unit);
  // A unit not listed still holds what the file holds: that is `from`.
  if (saved == history.savedRecords.end()) saved = history.savedRecords.emplace(unit, from).first;
  // A unit back at the file's record leaves the list however it got there: Cost 0 set to 5 and
  // then by hand to 0 leaves no entry.
  if (saved->second == to) history.savedRecords.erase(saved);
}

// Runs once the undone steps are gone, so `done` equals the step count and cannot fall below zero
// here. The newest step stays even when it alone exceeds the limit.
void DropOldestSteps(UnitHistory& history) {
  std::size_t dropped = 0;
  while (history.changeCount > kHistoryChangeLimit && history.steps.size() - dropped > 1) {
    history.changeCount -= history.steps[dropped].size();
    ++dropped;
  }
  if (dropped == 0) return;
  history.steps.erase(history.steps.begin(), history.steps.begin() + static_cast<std::ptrdiff_t>(dropped));
  history.done -= dropped;
  // With `savedAt` 2, dropping two steps gives 0, still reached by undoing everything; dropping
  // three gives -1.
  history.savedAt = history.savedAt >= static_cast<std::ptrdiff_t>(dropped)
                        ? history.savedAt - static_cast<std::ptrdiff_t>(dropped)
                        : -1;
}

/// Keeps a step for the journal, as long as the journal keeps taking them.
void NoteForJournal(UnitHistory& history, HistoryStep step) {
  if (history.unjournaledLost) return;
  history.unjournaledChanges += step.size();
  history.unjournaled.push_back(std::move(step));
  // Exactly 1024 changes still fit; one more discards the whole queue, this step included.
  if (history.unjournaledChanges > kUnjournaledLimit) {
    history.unjournaled.clear();
    history.unjournaledChanges = 0;
    history.unjournaledLost = true;
  }
}

/// The step that takes back `step`.
HistoryStep Reversed(const HistoryStep& step) {
  HistoryStep reversed;
  reversed.reserve(step.size());
  for (const UnitChange& change : step) {
    reversed.push_back({.unit = change.unit, .before = change.after, .after = change.before});
  }
  return reversed;
}

}  // namespace

void RecordStep(UnitHistory& history, HistoryStep step) {
  if (step.empty()) return;
  // The sizes must come off the count before the resize destroys the steps.
  for (std::size_t undone = history.done; undone < history.steps.size(); ++undone) {
    history.changeCount -= history.steps[undone].size();
  }
  history.steps.resize(history.done);
  // The saved state was among the steps just dropped: no undo reaches it now.
  if (history.savedAt > static_cast<std::ptrdiff_t>(history.done)) history.savedAt = -1;
  for (const UnitChange& change : step) NoteChange(history, change.unit, change.before, change.after);
  history.changeCount += step.size();
  // Queues a copy, because `step` itself is moved into the history next.
  NoteForJournal(history, step);
  history.steps.push_back(std::move(step));
  ++history.done;
  DropOldestSteps(history);
}

void RecordChange(UnitHistory& history, int unit, const RawRecord& before, const RawRecord& after) {
  RecordStep(history, {UnitChange{.unit = unit, .before = before, .after = after}});
}

int UndoStep(UnitHistory& history, UnitTable& table) {
  if (history.done == 0) return 0;
  const HistoryStep& step = history.steps[--history.done];
  NoteForJournal(history, Reversed(step));
  for (const UnitChange& change : step) {
    // The sides are swapped, so undoing past a save lists the unit with its `after` record, which
    // the file holds.
    NoteChange(history, change.unit, change.after, change.before);
    UnitAt(table, change.unit) = SplitRecord(change.before);
  }
  return step.empty() ? 0 : step.front().unit;
}

int RedoStep(UnitHistory& history, UnitTable& table) {
  if (history.done == history.steps.size()) return 0;
  const HistoryStep& step = history.steps[history.done++];
  NoteForJournal(history, step);
  for (const UnitChange& change : step) {
    NoteChange(history, change.unit, change.before, change.after);
    UnitAt(table, change.unit) = SplitRecord(change.after);
  }
  return step.empty() ? 0 : step.front().unit;
}

void MarkSaved(UnitHistory& history) {
  history.savedAt = static_cast<std::ptrdiff_t>(history.done);
  history.savedRecords.clear();
  // The file holds every step made so far: the journal has nothing left to take.
  history.unjournaled.clear();
  history.unjournaledChanges = 0;
  history.unjournaledLost = false;
  ++history.saves;
}

std::vector<HistoryStep> TakeUnjournaled(UnitHistory& history) {
  history.unjournaledChanges = 0;
  return std::exchange(history.unjournaled, {});
}

const RawRecord* SavedRecordOf(const UnitHistory& history, int unit) {
  const auto saved = history.savedRecords.find(unit);
  // The pointer leads into the map and dangles once the unit's entry is erased, by a change back
  // or by MarkSaved.
  return saved == history.savedRecords.end() ? nullptr : &saved->second;
}

}  // namespace kest
