// Reading, checking and writing the equipment file on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "equipment/file_system.h"
#include "equipment/results.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The marker that record 0's name field holds in every equipment file.
inline constexpr std::string_view kMarkerName = "RESERVED";

/// What the start-up check found out about a file.
struct FileCheck {
  enum class Outcome {
    Ok,                  ///< an equipment file; `recordCount` is its count word
    NotAnEquipmentFile,  ///< missing, too short for the marker, or not marked; `message` names the file and why
    Refused,             ///< an equipment file, or something else, that cannot be used; `message` says why
  };
  Outcome outcome = Outcome::NotAnEquipmentFile;
  int recordCount = 0;
  std::string message;
};

/// Checks, reading only, that `fileName` is a regular equipment file whose
/// count word and length fit. Never blocks on a FIFO and never creates a file.
[[nodiscard]] FileCheck CheckEquipmentFile(FileSystem& files, const std::string& fileName);

/// What was read from the file at load or last written to it: what identifies
/// it and its bytes up to the last record, so that a save can tell whether
/// another program changed it meanwhile and a rescue needs nothing from disk.
struct LoadedFile {
  FileStatus status;    ///< device, inode, size, modification time, mode
  std::string head;     ///< the count word and record 0
  std::string records;  ///< records 1 to UnitCount, 50 bytes each
  /// How many bytes the file holds after its last record.
  std::int64_t TrailingBytes() const {
    return status.size - static_cast<std::int64_t>(head.size() + records.size());
  }
};

/// Reads the count word, record 0 and records 1 to `recordCount - 1` of `fileName` with what
/// identifies the file into `loaded`, which a failure leaves as it was.
[[nodiscard]] FileResult ReadLoadedFile(FileSystem& files, const std::string& fileName, int recordCount,
                                        LoadedFile& loaded);

/// The units as `loaded` holds them, split into a table of `recordCount` records.
[[nodiscard]] UnitTable LoadedUnits(const LoadedFile& loaded, int recordCount);

/// Reads records 1 to UnitCount of `fileName` into the table's units, remembering in `loaded`
/// what was read; a failure leaves both as they were.
[[nodiscard]] FileResult LoadUnits(FileSystem& files, UnitTable& table, const std::string& fileName, LoadedFile& loaded);

}  // namespace kest
