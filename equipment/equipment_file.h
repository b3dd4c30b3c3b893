// Reading, checking and writing the equipment file on disk.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "equipment/unit_tables.h"

namespace kest {

/// The marker that record 0's name field holds in every equipment file.
inline constexpr std::string_view kMarkerName = "RESERVED";

/// What the start-up check found out about a file.
struct FileCheck {
  enum class Outcome {
    Ok,       ///< an equipment file; `recordCount` is its count word
    Usage,    ///< missing, too short for the marker, or not marked: show the usage lines
    Refused,  ///< cannot be used; `message` names the file and the reason (as it does for Usage)
  };
  Outcome outcome = Outcome::Usage;
  std::int16_t recordCount = 0;
  std::string message;
};

/// Checks, reading only, that `fileName` is a regular equipment file whose
/// count word and length fit. Never blocks on a FIFO and never creates a file.
FileCheck CheckEquipmentFile(const std::string& fileName);

/// A failure to open, read or write the equipment file; what() names the file and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads records 1 to UnitCount of `fileName` into the tables. Throws FileError.
void LoadUnits(UnitTable& table, const std::string& fileName);
/// Writes records 1 to UnitCount back in place, flushes, and clears `modifiedFlag`.
/// Throws FileError; records already written stay written and the flag stays set.
void SaveUnits(UnitTable& table, const std::string& fileName, int& modifiedFlag);

/// Writes a copy of `fileName` with the units as the tables hold them to
/// `copyName`, leaving `fileName` itself alone. Throws FileError.
void SaveUnitsCopy(const UnitTable& table, const std::string& fileName, const std::string& copyName);

/// Text of `errno` value `error`, as the system gives it.
std::string SystemReason(int error);

}  // namespace kest
