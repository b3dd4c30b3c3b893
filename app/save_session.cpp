#include "app/save_session.h"

#include "app/changes_window.h"
#include "app/disk_prompt.h"
#include "app/restore_window.h"
#include "app/run.h"
#include "app/save_failure.h"
#include "equipment/disk_check.h"
#include "equipment/safe_save.h"
#include "equipment/unit_merge.h"
#include "screen/draw_window.h"
#include "text/escaped_text.h"

namespace kest {
namespace {

/// Every window of a save goes where the save prompt was: the prompt is covered first.
void CoverPrompt(Console& console) { DrawWindow(console.screen, window_specs::PromptCover); }

/// How often a save that finds the file changed again under its lock checks it afresh.
constexpr int kSaveAttempts = 20;

/// How an attempt to save ended.
struct Attempt {
  enum Kind {
    Saved,
    NotSaved,      ///< refused or cancelled: what happened is shown already
    Failed,        ///< the save failed: `failure` says why
    ChangedAgain,  ///< the file changed again since it was checked: check and ask afresh
  } kind = Saved;
  std::string failure;  ///< for Failed and ChangedAgain: "FILE: what failed"
};

/// What an attempt whose save gave `result` ended with.
Attempt Ended(const FileResult& result, bool changedSinceRead = false) {
  if (result.Ok()) return {};
  return {.kind = changedSinceRead ? Attempt::ChangedAgain : Attempt::Failed, .failure = result.failure};
}

/// What an attempt whose in-place save gave `outcome` ended with.
Attempt Ended(const SaveOutcome& outcome) { return Ended(outcome.result, outcome.changedSinceRead); }

/// The file as it is once `records` are saved over `seen`: its head as read, and what it is now.
LoadedFile SavedFile(const LoadedFile& seen, std::string records, const FileStatus& status) {
  return {.status = status, .head = seen.head, .records = std::move(records)};
}

/// Writes `units` in place if the file is still as `seen`, and remembers what the file is now.
SaveOutcome WriteAndRemember(Session& session, const UnitTable& units, const LoadedFile& seen) {
  FileSystem& files = *session.files;
  SaveOutcome outcome = WriteUnitsInPlace(files, units, session.EquipmentFileName, &seen, session.rescuePlaces);
  for (const std::string& note : outcome.notes) session.closingMessages.push_back("kestedit: " + note);
  if (!outcome.Ok()) return outcome;
  // The file holds `seen` with the records written over it; a record another program changed meanwhile
  // and the save did not write is found by the next check, as that record differs from these.
  session.loaded = SavedFile(seen, RecordBytes(units), outcome.status);
  MarkSaved(session.history);
  return outcome;
}

/// Creates the deleted file again from what the editor holds: count word, record 0 and records.
Attempt CreateAgain(Console& console, Session& session) {
  const std::int64_t lost = session.loaded.TrailingBytes();
  std::string records = RecordBytes(session.units);
  const CreatedFile created = CreateFileWhole(*session.files, session.EquipmentFileName, session.loaded.head + records,
                                              session.loaded.status.permissions & 0777);
  if (!created.result.Ok()) return Ended(created.result);
  session.loaded = SavedFile(session.loaded, std::move(records), created.status);
  MarkSaved(session.history);
  CoverPrompt(console);
  ShowMessage(console, {.heading = "The file had been deleted; it was created again",
                        .fileName = session.EquipmentFileName,
                        .detail = lost > 0 ? "The " + std::to_string(lost) +
                                                 " bytes that followed the last record are gone."
                                           : "It holds every unit as the editor shows it.",
                        .closing = "Press any key."});
  return {};
}

/// The units that the merge changed, from what the editor held to what is written.
HistoryStep MergedStep(const UnitTable& ours, const UnitTable& merged) {
  HistoryStep step;
  for (int unit = 1; unit <= UnitCount(merged); ++unit) {
    const RawRecord before = BuildRecord(UnitAt(ours, unit));
    const RawRecord after = BuildRecord(UnitAt(merged, unit));
    if (before != after) step.push_back({.unit = unit, .before = before, .after = after});
  }
  return step;
}

/// Checks the file, asks when another program changed it, and saves.
Attempt SaveAsChecked(Console& console, Session& session) {
  const std::string& fileName = session.EquipmentFileName;
  DiskCheck check = CheckDisk(*session.files, fileName, session.loaded, session.rescuePlaces);
  switch (check.change) {
    case DiskChange::None:
      return Ended(WriteAndRemember(session, session.units, check.seen));
    case DiskChange::Deleted:
      return CreateAgain(console, session);
    case DiskChange::Replaced:
    case DiskChange::Unusable:
      session.saveRefused = true;
      CoverPrompt(console);
      ShowSaveFailure(console, session, check.reason);
      return {.kind = Attempt::NotSaved};
    case DiskChange::UnitsChanged:
      break;
  }
  CoverPrompt(console);
  switch (AskChangedOnDisk(console, fileName, check.differingUnits)) {
    case DiskAnswer::Cancel:
      return {.kind = Attempt::NotSaved};
    case DiskAnswer::Overwrite:
      return Ended(WriteAndRemember(session, session.units, check.seen));
    case DiskAnswer::Merge:
      break;
  }
  const UnitTable base = LoadedUnits(session.loaded, RecordCount(session.units));
  MergeResult merge = MergeUnits(base, session.units, check.onDisk);
  if (!merge.merged) {
    ShowSaveFailure(console, session, merge.problem);
    return {.kind = Attempt::NotSaved};
  }
  // The units become what is written, so the screen shows the file as it now is.
  if (Attempt ended = Ended(WriteAndRemember(session, merge.table, check.seen)); ended.kind != Attempt::Saved) {
    return ended;
  }
  // What the other program brought in is one step, to be undone as any other; the file holds it.
  const HistoryStep taken = MergedStep(session.units, merge.table);
  RecordStep(session.history, taken);
  session.units = std::move(merge.table);
  MarkSaved(session.history);
  if (merge.conflicts.empty()) {
    ShowMessage(console, {.heading = "Merged with the other program's changes and saved",
                          .fileName = fileName,
                          .detail = "No value was changed by both.",
                          .closing = "Press any key."});
  } else {
    ShowMergeKept(console, merge.conflicts, merge.takenFromTheirs, taken, session.units, check.onDisk);
  }
  return {};
}

}  // namespace

bool SaveSession(Console& console, Session& session) {
  WaitForJournalSyncs(session);  // the journal's syncs in flight end before the file is written
  for (int attempt = 1;; ++attempt) {
    const Attempt ended = SaveAsChecked(console, session);
    switch (ended.kind) {
      case Attempt::Saved:
        // The file now holds what was restored from an earlier run's copies, which can go.
        RemoveSavedRestores(console, session);
        return true;
      case Attempt::NotSaved:
        return false;
      case Attempt::ChangedAgain:
        // Changed again since it was checked (or while the question waited): check and ask afresh.
        if (attempt < kSaveAttempts) continue;
        break;
      case Attempt::Failed:
        break;
    }
    CoverPrompt(console);
    ShowSaveFailure(console, session, ended.failure);
    return false;
  }
}

std::string LeaveAfterRefusedSave(Session& session) {
  if (!session.saveRefused || !HasUnsavedChanges(session.history)) return "";
  return "kestedit: " + EscapedText(session.EquipmentFileName) + " could not be saved" + KeepUnsavedChanges(session);
}

}  // namespace kest
