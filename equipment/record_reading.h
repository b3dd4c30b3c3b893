// Reading only some units of an equipment file: the count word, record 0 and the records asked
// for, with every check a whole load makes, for commands that look at a few units of a large file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "equipment/file_system.h"
#include "equipment/rescue.h"
#include "equipment/results.h"
#include "equipment/safe_save.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Some units of an equipment file as they were read, with what identifies the file.
struct SomeUnits {
  FileStatus status;         ///< device, inode, size, modification time, mode
  int recordCount = 0;       ///< the count word: the units and the marker record
  std::vector<int> numbers;  ///< the units read, each once, in file order
  std::vector<Unit> units;   ///< the unit of each of `numbers`
  std::string note;          ///< for the user: what finishing a save cut short found; empty for nothing
};

/// How many units `read` says its file holds.
[[nodiscard]] inline int UnitCount(const SomeUnits& read) { return read.recordCount - 1; }

/// The unit numbered `number` among those read, or nullptr when it was not read.
[[nodiscard]] const Unit* FindReadUnit(const SomeUnits& read, int number);

/// Reads the units `numbers` of `fileName` (those past the file's units are left out) into `read`: checked
/// as a load checks the file (a regular equipment file whose count word and length fit), read with its save
/// lock held, and a save cut short finished first (`mode` Repair, for a command that writes) or read as it
/// will be put back and never written (ReadOnly). The failure names the file.
[[nodiscard]] FileResult ReadSomeUnits(FileSystem& files, const std::string& fileName, std::span<const int> numbers,
                                       const RescuePlaces& places, RecoveryMode mode, SomeUnits& read);

}  // namespace kest
