// Test data that the tests of several folders share: a scratch folder, units
// with plain names, and tables loaded from bytes written to disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "equipment/disk_file_system.h"
#include "equipment/equipment_file.h"
#include "equipment/unit_tables.h"
#include "tools/demo_file.h"

namespace kest {

/// A fresh empty folder for one test, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    // A random name that nobody else made: create_directory is false for one that exists.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::filesystem::temp_directory_path() / ("kestedit-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("no temporary folder could be made");
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  /// The full name of `name` inside the folder.
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

/// `n` units named "Unit 1" to "Unit n", filled with NULs to 20, all values 0.
inline UnitTable NamedUnitTable(int n) {
  UnitTable table = CreateUnitTable(n + 1);
  for (int i = 1; i <= n; ++i) {
    UnitName& name = UnitAt(table, i).Name;
    name = "Unit " + std::to_string(i);
    PadNameWithNuls(name);
  }
  return table;
}

/// The units of `path`, after the start-up check has passed it.
inline UnitTable CheckedAndLoaded(const std::string& path) {
  DiskFileSystem disk;
  const FileCheck check = CheckEquipmentFile(disk, path);
  if (check.outcome != FileCheck::Outcome::Ok) throw std::runtime_error("not loadable: " + check.message);
  UnitTable table = CreateUnitTable(check.recordCount);
  LoadedFile loaded;
  if (const FileResult load = LoadUnits(disk, table, path, loaded); !load.Ok()) throw std::runtime_error(load.failure);
  return table;
}

/// Writes `bytes` (an equipment file) at `fileName` and loads the units back from it.
inline UnitTable WrittenAndLoaded(const std::string& fileName, const std::string& bytes) {
  WriteFileBytes(fileName, bytes);
  return CheckedAndLoaded(fileName);
}

}  // namespace kest
