// Arbitrary file contents through the start-up checks and the loader. A file
// that passes is saved back at once, unchanged and then with one unit changed, and must come out
// byte for byte the same but for that unit's record.
// The same bytes as a rollback copy beside a good file must never break it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/safe_save.h"
#include "equipment/unit_tables.h"
#include "tools/demo_file.h"
#include "testing/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/fuzz/UNITS.EQP";
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  kest::MemoryFileSystem withCopy;
  const std::string good = kest::MakeEquipmentFile({.unitCount = 3, .trailingBytes = "x"});
  withCopy.Put(path, good);
  withCopy.Put(kest::RollbackName(path), bytes);
  const kest::SaveRecovery recovery = kest::FinishInterruptedSave(withCopy, path);
  if (recovery.usable && withCopy.Bytes(path).size() != good.size()) std::abort();

  kest::MemoryFileSystem disk;
  disk.Put(path, bytes);
  const kest::FileCheck check = kest::CheckEquipmentFile(disk, path);
  if (check.outcome != kest::FileCheck::Outcome::Ok) {
    if (disk.Bytes(path) != bytes) std::abort();  // the check only reads
    return 0;
  }
  kest::UnitTable table = kest::CreateUnitTable(check.recordCount);
  kest::LoadedFile loaded;
  if (!kest::LoadUnits(disk, table, path, loaded).Ok()) std::abort();  // a file the check passes loads
  // A save of the units as loaded writes nothing; after a change of unit 1 it writes that record alone.
  const kest::SaveOutcome same = kest::WriteUnitsInPlace(disk, table, path, &loaded);
  if (!same.Ok() || disk.Bytes(path) != bytes) std::abort();
  kest::Unit& first = kest::UnitAt(table, 1);
  first.Stats.SoftAttack = static_cast<std::int16_t>(first.Stats.SoftAttack ^ 1);
  const kest::SaveOutcome saved = kest::WriteUnitsInPlace(disk, table, path, &loaded);
  if (!saved.Ok() || saved.status.size != static_cast<std::int64_t>(bytes.size())) std::abort();
  std::string changed = bytes;
  changed.replace(static_cast<std::size_t>(kest::RecordOffset(1)), kest::kRecordSize,
                  kest::RecordBytes(table).substr(0, kest::kRecordSize));
  if (disk.Bytes(path) != changed) std::abort();
  if (disk.Names() != std::vector<std::string>{path}) std::abort();  // nothing left beside
  return 0;
}
