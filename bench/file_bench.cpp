// Load time of whole files, up to the largest count the format allows, and the time and bytes of a
// save after one change and after every change.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "equipment/disk_file_system.h"
#include "equipment/equipment_file.h"
#include "equipment/safe_save.h"
#include "equipment/unit_tables.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace {

// Writes a generated file of `units` units and returns its path. Both benchmarks call it before
// their timed loop and unlink the file after it; the process id and count in the name keep
// parallel runs and sizes apart.
std::string BenchFile(int units) {
  const std::string path = "/tmp/kest_bench_" + std::to_string(::getpid()) + "_" + std::to_string(units) + ".EQP";
  kest::WriteFileBytes(path, kest::MakeEquipmentFile({.unitCount = units}));
  return path;
}

void BM_LoadUnits(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const std::string path = BenchFile(units);
  kest::DiskFileSystem disk;
  for (auto _ : state) {
    const kest::FileCheck check = kest::CheckEquipmentFile(disk, path);
    kest::UnitTable table = kest::CreateUnitTable(check.recordCount);
    kest::LoadedFile loaded;
    if (!kest::LoadUnits(disk, table, path, loaded).Ok()) state.SkipWithError("the file could not be loaded");
    benchmark::DoNotOptimize(table.Units.data());
  }
  state.SetComplexityN(units);
  ::unlink(path.c_str());
}

/// Saves after one unit, or every unit, changed, as the editor and eqptool save: against the
/// file as read, on the disk, each save its syncs included. Counts what each save writes to
/// files (the rollback copy and the records) and its syncs, through a wrapper that fails nothing.
void SaveAfterChanges(benchmark::State& state, bool everyUnit) {
  const int units = static_cast<int>(state.range(0));
  const std::string path = BenchFile(units);
  kest::DiskFileSystem disk;
  kest::FaultyFileSystem counting(disk);
  kest::UnitTable table = kest::CreateUnitTable(units + 1);
  kest::LoadedFile loaded;
  if (!kest::LoadUnits(disk, table, path, loaded).Ok()) state.SkipWithError("the file could not be loaded");
  std::int64_t written = 0;
  std::int64_t syncs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int unit = 1; unit <= (everyUnit ? units : 1); ++unit) {
      kest::Unit& changed = kest::UnitAt(table, unit);
      changed.Stats.SoftAttack = static_cast<std::int16_t>(changed.Stats.SoftAttack ^ 1);
    }
    state.ResumeTiming();
    const kest::SaveOutcome outcome = kest::WriteUnitsInPlace(counting, table, path, &loaded);
    state.PauseTiming();
    if (!outcome.Ok()) {
      state.SkipWithError(outcome.result.failure.c_str());
      break;
    }
    loaded.records = kest::RecordBytes(table);  // what the file holds now, as the editor remembers it
    loaded.status = outcome.status;
    for (const auto& [name, bytes] : counting.bytesWritten) written += bytes;
    syncs += std::count(counting.log.begin(), counting.log.end(), "Sync") +
             std::count(counting.log.begin(), counting.log.end(), "SyncFolderOf");
    counting.bytesWritten.clear();
    counting.log.clear();
    counting.paths.clear();
    state.ResumeTiming();
  }
  const auto saves = static_cast<double>(state.iterations());
  state.counters["written_bytes"] = benchmark::Counter(static_cast<double>(written) / saves);
  state.counters["syncs"] = benchmark::Counter(static_cast<double>(syncs) / saves);
  ::unlink(path.c_str());
}

void BM_SaveOneChange(benchmark::State& state) { SaveAfterChanges(state, false); }
void BM_SaveEveryChange(benchmark::State& state) { SaveAfterChanges(state, true); }

BENCHMARK(BM_LoadUnits)->Arg(420)->Arg(4096)->Arg(16384)->Arg(32766)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveOneChange)->Arg(420)->Arg(32766)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveEveryChange)->Arg(420)->Arg(32766)->Unit(benchmark::kMicrosecond);

}  // namespace
