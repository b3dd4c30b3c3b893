// Saves that are all or nothing, and the finishing of one that was cut short.
#pragma once

#include <string>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/rescue.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The rollback copy a save of `fileName` keeps beside it while it writes.
std::string RollbackName(const std::string& fileName);
/// Where the rollback copy may be, in the order a save tries them: beside the
/// file, then (when the folder takes no new files) in the state folder.
std::vector<std::string> RollbackNames(const std::string& fileName, const RescuePlaces& places);

/// Writes records 1 to UnitCount of `table` into `fileName` in place, all or
/// nothing: the bytes about to be overwritten are first written and synced to
/// the rollback copy, then the records are written and synced, then the copy is
/// removed. A failure puts the old bytes back before it throws FileError; a
/// process killed part-way is rolled back by FinishInterruptedSave. When
/// `expected` is given the file must still be that one (same inode). `places`
/// gives the state folder for the copy when the file's folder takes no new
/// files. The table is only read. Returns what the file is after the save.
FileStatus WriteUnitsInPlace(FileSystem& files, const UnitTable& table, const std::string& fileName,
                             const FileStatus* expected, const RescuePlaces& places = {});

/// What finishing an interrupted save did.
struct SaveRecovery {
  bool usable = true;  ///< false: the file is torn and could not be put back; do not use it
  std::string note;    ///< for the user; empty when there was nothing to finish
};

/// Finishes a save of `fileName` that was cut short, from its rollback copy:
/// the file is put back as it was before that save, or kept when the save had
/// finished writing. A rollback copy that was never completed is removed.
SaveRecovery FinishInterruptedSave(FileSystem& files, const std::string& fileName, const RescuePlaces& places = {});

/// Creates `fileName`, which must not exist, with `bytes` and `permissions`,
/// all or nothing: written under another name beside it and linked into place.
/// Throws FileError. Returns what the new file is.
FileStatus CreateFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes,
                           std::uint32_t permissions);

/// Replaces (or creates) `fileName` with `bytes`, all or nothing: written under
/// another name beside it and renamed over it; a replaced file's permissions are
/// kept. Throws FileError; on failure the old file is as it was.
void ReplaceFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes);

}  // namespace kest
