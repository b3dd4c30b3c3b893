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

/// Every kept copy of `fileName` (the user's own rescue copies and journals), each compared with the
/// units `now` (read as `loadedNow` says), newest first. A copy that cannot be restored onto `now` says why in `problem`.
std::vector<KeptCopy> KeptCopiesOf(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                   const LoadedFile& loadedNow, const RescuePlaces& places);

/// The rescue copy at `path` as it would restore onto the units `now`.
KeptCopy RescueCopyAt(FileSystem& files, const std::string& path, const UnitTable& now);

/// Removes the copy and the files that go with it, once its name is checked to lead still to the copy read.
CopyRemoval RemoveKeptCopy(FileSystem& files, const KeptCopy& copy);

/// The copies in the state and temporary folders whose file is gone or is another file now.
std::vector<OrphanedCopy> OrphanedCopies(FileSystem& files, const RescuePlaces& places);

/// Every other running editor of `fileName`, known by the lock it holds on its journal.
std::vector<RunningEditor> RunningEditorsOf(FileSystem& files, const std::string& fileName, const RescuePlaces& places);

}  // namespace kest
