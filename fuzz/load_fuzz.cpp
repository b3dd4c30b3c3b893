// Arbitrary file contents through the start-up checks and the loader. A file
// that passes is saved back at once and must come out byte for byte the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "equipment/equipment_file.h"
#include "equipment/unit_tables.h"
#include "tools/demo_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/kest_load_fuzz_" + std::to_string(::getpid()) + ".EQP";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kest::WriteFileBytes(path, bytes);
  const kest::FileCheck check = kest::CheckEquipmentFile(path);
  if (check.outcome != kest::FileCheck::Outcome::Ok) {
    if (kest::ReadFileBytes(path) != bytes) std::abort();  // the check only reads
    return 0;
  }
  kest::UnitTable table = kest::CreateUnitTable(check.recordCount);
  kest::LoadUnits(table, path);
  int modified = 1;
  kest::SaveUnits(table, path, modified);
  if (modified != 0 || kest::ReadFileBytes(path) != bytes) std::abort();
  return 0;
}
