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

/// Writes `units` in place if the file is still as `seen`, and remembers what the file is now.
void WriteAndRemember(Session& session, const UnitTable& units, const LoadedFile& seen) {
  FileSystem& files = *session.files;
  const SaveOutcome outcome = WriteUnitsInPlace(files, units, session.EquipmentFileName, &seen, session.rescuePlaces);
  for (const std::string& note : outcome.notes) session.closingMessages.push_back("kestedit: " + note);
  if (const FileResult read = ReadLoadedFile(files, session.EquipmentFileName, RecordCount(units), session.loaded);
      !read.Ok()) {
    throw FileError(read.failure);
  }
  MarkSaved(session.history);
}

/// Creates the deleted file again from what the editor holds: count word, record 0 and records.
void CreateAgain(Console& console, Session& session) {
  const std::int64_t lost = session.loaded.TrailingBytes();
  const std::string bytes = session.loaded.head + RecordBytes(session.units);
  IgnoreResult(CreateFileWhole(*session.files, session.EquipmentFileName, bytes, session.loaded.status.permissions & 0777),
               "the file is read again below");
  if (const FileResult read =
          ReadLoadedFile(*session.files, session.EquipmentFileName, RecordCount(session.units), session.loaded);
      !read.Ok()) {
    throw FileError(read.failure);
  }
  MarkSaved(session.history);
  CoverPrompt(console);
  ShowMessage(console, {.heading = "The file had been deleted; it was created again",
                        .fileName = session.EquipmentFileName,
                        .detail = lost > 0 ? "The " + std::to_string(lost) +
                                                 " bytes that followed the last record are gone."
                                           : "It holds every unit as the editor shows it.",
                        .closing = "Press any key."});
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

/// Checks the file, asks when another program changed it, and saves; FileChanged
/// when it changed again before the answer could be applied.
bool SaveAsChecked(Console& console, Session& session) {
  const std::string& fileName = session.EquipmentFileName;
  DiskCheck check = CheckDisk(*session.files, fileName, session.loaded, session.rescuePlaces);
  switch (check.change) {
    case DiskChange::None:
      WriteAndRemember(session, session.units, check.seen);
      return true;
    case DiskChange::Deleted:
      CreateAgain(console, session);
      return true;
    case DiskChange::Replaced:
    case DiskChange::Unusable:
      session.saveRefused = true;
      CoverPrompt(console);
      ShowSaveFailure(console, session, check.reason);
      return false;
    case DiskChange::UnitsChanged:
      break;
  }
  CoverPrompt(console);
  switch (AskChangedOnDisk(console, fileName, check.differingUnits)) {
    case DiskAnswer::Cancel:
      return false;
    case DiskAnswer::Overwrite:
      WriteAndRemember(session, session.units, check.seen);
      return true;
    case DiskAnswer::Merge:
      break;
  }
  const UnitTable base = LoadedUnits(session.loaded, RecordCount(session.units));
  MergeResult merge = MergeUnits(base, session.units, check.onDisk);
  if (!merge.merged) {
    ShowSaveFailure(console, session, merge.problem);
    return false;
  }
  // The units become what is written, so the screen shows the file as it now is.
  WriteAndRemember(session, merge.table, check.seen);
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
  return true;
}

}  // namespace

bool SaveSession(Console& console, Session& session) {
  WaitForJournalSyncs(session);  // the journal's syncs in flight end before the file is written
  try {
    for (int attempt = 1;; ++attempt) {
      try {
        if (!SaveAsChecked(console, session)) return false;
        // The file now holds what was restored from an earlier run's copies, which can go.
        RemoveSavedRestores(console, session);
        return true;
      } catch (const FileChanged&) {
        // Changed again since it was checked (or while the question waited): check and ask afresh.
        if (attempt == kSaveAttempts) throw;
      }
    }
  } catch (const FileError& failure) {
    CoverPrompt(console);
    ShowSaveFailure(console, session, failure.what());
    return false;
  }
}

std::string LeaveAfterRefusedSave(Session& session) {
  if (!session.saveRefused || !HasUnsavedChanges(session.history)) return "";
  return "kestedit: " + EscapedText(session.EquipmentFileName) + " could not be saved" + KeepUnsavedChanges(session);
}

}  // namespace kest
