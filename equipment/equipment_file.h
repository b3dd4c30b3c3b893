// Reading and checking the equipment file on disk.
#pragma once

#include <cstdint>
#include <string>

namespace kest {

/// The marker that record 0's name field holds in every equipment file.
inline constexpr std::string_view kMarkerName = "RESERVED";

/// What the start-up check found out about a file.
struct FileCheck {
  enum class Outcome {
    Ok,       ///< an equipment file; `recordCount` is its count word
    Usage,    ///< missing, too short for the marker, or not marked: show the usage lines
    Refused,  ///< cannot be used; `message` names the file and the reason
  };
  Outcome outcome = Outcome::Usage;
  std::int16_t recordCount = 0;
  std::string message;
};

/// Checks, reading only, that `fileName` is a regular equipment file whose
/// count word and length fit. Never blocks on a FIFO and never creates a file.
FileCheck CheckEquipmentFile(const std::string& fileName);

/// Text of `errno` value `error`, as the system gives it.
std::string SystemReason(int error);

}  // namespace kest
