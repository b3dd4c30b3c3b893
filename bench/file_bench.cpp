// Load and save time of whole files, up to the largest count the format allows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "equipment/disk_file_system.h"
#include "equipment/equipment_file.h"
#include "equipment/safe_save.h"
#include "equipment/unit_tables.h"
#include "tools/demo_file.h"

namespace {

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

void BM_SaveUnits(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const std::string path = BenchFile(units);
  kest::UnitTable table = kest::CreateUnitTable(units + 1);
  kest::DiskFileSystem disk;
  kest::LoadedFile loaded;
  if (!kest::LoadUnits(disk, table, path, loaded).Ok()) state.SkipWithError("the file could not be loaded");
  for (auto _ : state) {
    // Includes the flush to disk.
    kest::IgnoreResult(kest::WriteUnitsInPlace(disk, table, path, nullptr), "a plain save has no notes");
  }
  state.SetComplexityN(units);
  ::unlink(path.c_str());
}

BENCHMARK(BM_LoadUnits)->Arg(420)->Arg(4096)->Arg(16384)->Arg(32766)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveUnits)->Arg(420)->Arg(4096)->Arg(16384)->Arg(32766)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
