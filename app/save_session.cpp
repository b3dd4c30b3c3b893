#include "app/save_session.h"

#include "app/disk_prompt.h"
#include "app/save_failure.h"
#include "equipment/disk_check.h"
#include "equipment/safe_save.h"
#include "equipment/unit_merge.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// Every window of a save goes where the save prompt was: the prompt is covered first.
void CoverPrompt(Console& console) { DrawWindow(console.screen, window_specs::PromptCover); }

/// Writes the units in place and remembers what the file is now.
void WriteAndRemember(Session& session) {
  FileSystem& files = *session.files;
  WriteUnitsInPlace(files, session.units, session.EquipmentFileName, &session.loaded.status, session.rescuePlaces);
  session.loaded = ReadLoadedFile(files, session.EquipmentFileName, RecordCount(session.units));
  MarkSaved(session.history);
}

/// Creates the deleted file again from what the editor holds: count word, record 0 and records.
void CreateAgain(Console& console, Session& session) {
  const std::int64_t lost = session.loaded.TrailingBytes();
  const std::string bytes = session.loaded.head + RecordBytes(session.units);
  CreateFileWhole(*session.files, session.EquipmentFileName, bytes, session.loaded.status.permissions & 0777);
  session.loaded = ReadLoadedFile(*session.files, session.EquipmentFileName, RecordCount(session.units));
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

}  // namespace

bool SaveSession(Console& console, Session& session) {
  const std::string& fileName = session.EquipmentFileName;
  try {
    DiskCheck check = CheckDisk(*session.files, fileName, session.loaded);
    switch (check.change) {
      case DiskChange::None:
        WriteAndRemember(session);
        return true;
      case DiskChange::Deleted:
        CreateAgain(console, session);
        return true;
      case DiskChange::Replaced:
      case DiskChange::Unusable:
        CoverPrompt(console);
        ShowSaveFailure(console, fileName, check.reason);
        return false;
      case DiskChange::UnitsChanged:
        break;
    }
    CoverPrompt(console);
    switch (AskChangedOnDisk(console, fileName, check.differingUnits)) {
      case DiskAnswer::Cancel:
        return false;
      case DiskAnswer::Overwrite:
        WriteAndRemember(session);
        return true;
      case DiskAnswer::Merge:
        break;
    }
    const UnitTable base = LoadedUnits(session.loaded, RecordCount(session.units));
    MergeResult merge = MergeUnits(base, session.units, check.onDisk);
    if (!merge.merged) {
      ShowSaveFailure(console, fileName, merge.problem);
      return false;
    }
    // The units become what is written, so the screen shows the file as it now is;
    // what the other program brought in is one step, to be undone as any other.
    RecordStep(session.history, MergedStep(session.units, merge.table));
    session.units = std::move(merge.table);
    WriteAndRemember(session);
    const std::size_t conflicts = merge.conflicts.size();
    ShowMessage(console, {.heading = "Merged with the other program's changes and saved",
                          .fileName = fileName,
                          .detail = conflicts == 0 ? "No value was changed by both."
                                    : std::to_string(conflicts) +
                                          (conflicts == 1 ? " value was" : " values were") +
                                          " changed by both; the editor's were kept.",
                          .closing = "Press any key."});
    return true;
  } catch (const FileError& failure) {
    CoverPrompt(console);
    ShowSaveFailure(console, fileName, failure.what());
    return false;
  }
}

}  // namespace kest
