// Before a save: is the file on disk still the one that was loaded, and as it was?
#pragma once

#include <string>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/rescue.h"
#include "equipment/unit_tables.h"

namespace kest {

/// What became of the file since it was loaded or last saved.
enum class DiskChange {
  None,          ///< as loaded (or changed only outside the records): save as usual
  UnitsChanged,  ///< another program changed units; same count, still an equipment file
  Deleted,       ///< gone: it may be created again from what the editor holds
  Replaced,      ///< another file has the name now
  Unusable,      ///< no longer an equipment file, another count, or not readable
};

/// The answer of CheckDisk.
struct DiskCheck {
  DiskChange change = DiskChange::None;
  std::string reason;      ///< for Replaced and Unusable: why there is no save
  int differingUnits = 0;  ///< for UnitsChanged: units whose records differ from what was loaded
  UnitTable onDisk;        ///< for UnitsChanged: the units as the disk holds them (a cut-short save put back)
  LoadedFile seen;         ///< for None and UnitsChanged: the file as read and put back, which a save must still find
};

/// Compares the file at `fileName` with what `loaded` remembers of it, read
/// under the save lock shared, so that no save of ours is seen half done. A save
/// cut short (this program's own whose records could not be put back, or
/// another's) is read as its rollback copy, found in the file's folder or in
/// `places`, will put it back: the save finishes it first.
[[nodiscard]] DiskCheck CheckDisk(FileSystem& files, const std::string& fileName, const LoadedFile& loaded,
                    const RescuePlaces& places);

}  // namespace kest
