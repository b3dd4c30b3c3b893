// eqptool's parts: an import's rows read, checked and applied in memory in each format it reads,
// and the reading of one unit that show of a unit by number makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "eqptool/import_units.h"
#include "eqptool/text_formats.h"
#include "equipment/disk_file_system.h"
#include "equipment/record_reading.h"
#include "tools/demo_file.h"

namespace {

constexpr const char* kFormats[] = {"csv", "json", "jsonl"};

/// Reads back the export of 32,766 units in the argument's format (0 csv, 1 json, 2 jsonl): every row
/// checked and applied, nothing changed.
void BM_CheckImport(benchmark::State& state) {
  const kest::UnitTable table = kest::MakeDemoTable({.unitCount = 32766});
  const kest::TextFormat& format = *kest::FindTextFormat(kFormats[state.range(0)], true);
  const std::string text = format.write(table, kest::ColumnsOf(false), kest::AllUnits(table));
  for (auto _ : state) {
    const kest::ImportCheck check = kest::CheckImport(table, text, "in", format.read);
    benchmark::DoNotOptimize(check.changedUnits.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetLabel(std::string(format.name));
}

/// Reads unit 5 of a file of the argument's units as show of one unit does, from the disk.
void BM_ReadOneUnit(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const std::string path = "/tmp/kest_bench_" + std::to_string(::getpid()) + "_one_" + std::to_string(units) + ".EQP";
  kest::WriteFileBytes(path, kest::MakeEquipmentFile({.unitCount = units}));
  kest::DiskFileSystem disk;
  const int asked[] = {5};
  for (auto _ : state) {
    kest::SomeUnits read;
    if (!kest::ReadSomeUnits(disk, path, asked, {}, kest::RecoveryMode::ReadOnly, read).Ok()) {
      state.SkipWithError("the file could not be read");
    }
    benchmark::DoNotOptimize(read.units.data());
  }
  ::unlink(path.c_str());
}

}  // namespace

BENCHMARK(BM_CheckImport)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneUnit)->Arg(420)->Arg(32766);
