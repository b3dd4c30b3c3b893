// Synthetic equipment files for the demo and for tests: made-up units with
// plausible values, nothing taken from any real game data.
#pragma once

#include <cstdint>
#include <string>

#include "equipment/unit_tables.h"

namespace kest {

/// What kind of file to make.
struct DemoOptions {
  int unitCount = 420;          ///< units after the marker record (count word = unitCount + 1)
  std::uint32_t seed = 1;       ///< same seed, same bytes
  std::string trailingBytes;    ///< appended after the last record
};

/// The bytes of a valid equipment file.
std::string MakeEquipmentFile(const DemoOptions& options);

/// The units of `MakeEquipmentFile(options)` split into tables, without a file on disk.
UnitTable MakeDemoTable(const DemoOptions& options);

/// The made-up name of demo unit `index` (1-based), at most 20 characters, no NULs.
std::string DemoUnitName(int index, std::uint32_t seed);

/// Writes `bytes` to `path`, replacing what was there; throws std::runtime_error on failure.
void WriteFileBytes(const std::string& path, const std::string& bytes);
/// Reads the whole file at `path`; throws std::runtime_error on failure.
std::string ReadFileBytes(const std::string& path);

}  // namespace kest
