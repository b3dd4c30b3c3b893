// The work earlier runs left behind for this file, gathered at start for the
// window that offers each copy: read, compared with the file as it is now, and
// put in the order the window asks about them.
#pragma once

#include <string>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/kept_copy.h"
#include "equipment/rescue.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Every kept copy of `fileName` (the user's own rescue copies and journals, found through any of its
/// names), each replayed by its provenance onto the units `now` (read as `loadedNow` says), newest first;
/// an older copy whose changes a newer one holds names it in `heldBy`. A copy that cannot be restored
/// onto `now`, or fails the checks on what was opened, says why in `problem`.
[[nodiscard]] std::vector<KeptCopy> KeptCopiesOf(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                   const LoadedFile& loadedNow, const RescuePlaces& places,
                                   std::vector<FolderListing>* listed = nullptr);

/// What a start finds of earlier and other runs' work on `fileName`.
struct KeptWork {
  std::vector<KeptCopy> copies;               ///< as KeptCopiesOf gives them
  std::vector<RunningEditor> runningEditors;  ///< as RunningEditorsOf gives them
};

/// KeptCopiesOf and RunningEditorsOf in one search, which looks at and lists each folder once.
[[nodiscard]] KeptWork KeptWorkOf(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                  const LoadedFile& loadedNow, const RescuePlaces& places);

/// The rescue copy at `path` compared whole with the units `now`: `changes` is every unit where it differs,
/// empty when it holds just these units. Its other fields are filled as KeptCopiesOf fills them.
[[nodiscard]] KeptCopy RescueCopyAt(FileSystem& files, const std::string& path, const UnitTable& now);

/// Removes the copy and the files that go with it, once its name is checked to lead still to the copy
/// read (`listed`: identity, size, time); ChangedSince, with nothing removed, when it does not.
[[nodiscard]] CopyRemoval RemoveKeptCopy(FileSystem& files, const KeptCopy& copy);

/// The copies in the state and temporary folders whose file, as their provenance records it, is gone or
/// is another file now (another identity and other units than the copy began on). Older rescue copies,
/// without provenance, name no file and are not listed.
[[nodiscard]] std::vector<OrphanedCopy> OrphanedCopies(FileSystem& files, const RescuePlaces& places);

/// Every other running editor of `fileName`, known by the lock it holds on its journal (found through any
/// of the file's names), read without taking the lock.
[[nodiscard]] std::vector<RunningEditor> RunningEditorsOf(FileSystem& files, const std::string& fileName, const RescuePlaces& places);

}  // namespace kest
