// The history of changes on the largest file: the time of a step and the heap it keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>

#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace {

std::size_t HeapInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

/// `steps` value changes kept with Enter, each on the next unit of a 32,766-unit file,
/// round the file; then every one undone. Reports the heap the history holds.
void BM_HistoryOfValueSteps(benchmark::State& state) {
  const auto steps = static_cast<std::size_t>(state.range(0));
  kest::UnitTable table = kest::CreateUnitTable(32767);
  double heapMiB = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    kest::UnitHistory history;
    for (std::size_t i = 0; i < steps; ++i) {
      const int unit = static_cast<int>(i % 32766) + 1;
      kest::Unit& changed = kest::UnitAt(table, unit);
      const kest::RawRecord old = kest::BuildRecord(changed);
      changed.Stats.Cost = static_cast<std::int16_t>((changed.Stats.Cost + 1) % 256);
      kest::RecordChange(history, unit, old, kest::BuildRecord(changed));
    }
    heapMiB = static_cast<double>(HeapInUse() - before) / (1024.0 * 1024.0);
    while (kest::UndoStep(history, table) != 0) {
    }
    benchmark::DoNotOptimize(history.steps.size());
  }
  state.counters["history_MiB"] = heapMiB;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * steps));
}

BENCHMARK(BM_HistoryOfValueSteps)->Arg(1000)->Arg(5000)->Arg(32768)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
