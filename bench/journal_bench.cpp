// The journal's cost per change on a real disk: each step appended and synced, and the
// first step after a save, which creates the journal (and the save that removes it); and
// what the key after a change waits for on a disk whose syncs are slow.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "equipment/disk_file_system.h"
#include "equipment/equipment_file.h"
#include "equipment/journal.h"
#include "equipment/unit_tables.h"
#include "testing/slow_sync_files.h"
#include "tools/demo_file.h"

namespace {

/// A 420-unit file, loaded, in $KEST_BENCH_FOLDER (else /tmp): the disk under test.
struct JournalBench {
  kest::DiskFileSystem disk;
  std::string path;
  kest::UnitTable table = kest::CreateUnitTable(421);
  kest::LoadedFile loaded;
  kest::UnitHistory history;
  kest::Journal journal;
  const kest::RescuePlaces places{.temporary = "/tmp"};

  JournalBench() {
    const char* folder = std::getenv("KEST_BENCH_FOLDER");
    path = std::string(folder != nullptr ? folder : "/tmp") + "/kest_journal_bench_" + std::to_string(::getpid()) +
           ".EQP";
    kest::WriteFileBytes(path, kest::MakeEquipmentFile({.unitCount = 420}));
    if (!kest::LoadUnits(disk, table, path, loaded).Ok()) std::abort();  // a file just written loads
  }
  ~JournalBench() {
    kest::RemoveJournal(journal, disk);
    ::unlink(path.c_str());
  }
  /// One value kept with Enter on unit `unit`, as a step.
  void Step(int unit) {
    kest::Unit& changed = kest::UnitAt(table, unit);
    const kest::RawRecord old = kest::BuildRecord(changed);
    changed.Stats.Cost = static_cast<std::int16_t>((changed.Stats.Cost + 1) % 256);
    kest::RecordChange(history, unit, old, kest::BuildRecord(changed));
  }
  void Sync() { kest::SyncJournal(journal, disk, history, table, path, loaded, places); }
};

/// A value step on the next unit, appended to the journal and synced (fdatasync), as after each key.
void BM_JournalStepSynced(benchmark::State& state) {
  JournalBench bench;
  bench.Step(1);
  bench.Sync();  // the journal made once, before the timing
  const std::int64_t start = bench.journal.end;
  int unit = 1;
  for (auto _ : state) {
    bench.Step(unit % 420 + 1);
    bench.Sync();
    ++unit;
  }
  state.counters["bytes_per_step"] = static_cast<double>(bench.journal.end - start) /
                                     static_cast<double>(state.iterations());
  state.counters["problem"] = bench.journal.written.Ok() ? 0 : 1;
}

/// The first step after a save: the journal created (its name, header and first record synced, the folder
/// synced), then removed by the next save.
void BM_JournalCreatedAndRemoved(benchmark::State& state) {
  JournalBench bench;
  int unit = 1;
  for (auto _ : state) {
    bench.Step(unit % 420 + 1);
    bench.Sync();
    kest::MarkSaved(bench.history);  // the file itself is not written: only the journal is timed
    bench.Sync();
    ++unit;
  }
  state.counters["problem"] = bench.journal.written.Ok() ? 0 : 1;
}

/// The key after a change on a disk whose every sync takes 20 ms: the step appended to the journal,
/// its sync inline (argument 0) or asked of the journal's worker thread (argument 1). Compare the
/// second with a cursor move (term_bench.py, peer_bench.py): the key reader never waits for the disk.
void BM_JournalStepOnSlowDisk(benchmark::State& state) {
  JournalBench bench;
  kest::SlowSyncFileSystem slow(bench.disk, std::chrono::milliseconds(20));
  bench.journal.syncAside = state.range(0) != 0;
  bench.Step(1);
  kest::SyncJournal(bench.journal, slow, bench.history, bench.table, bench.path, bench.loaded, bench.places);
  int unit = 1;
  for (auto _ : state) {
    bench.Step(unit % 420 + 1);
    kest::SyncJournal(bench.journal, slow, bench.history, bench.table, bench.path, bench.loaded, bench.places);
    ++unit;
  }
  kest::RemoveJournal(bench.journal, slow);  // waits for the last sync
  state.counters["problem"] = bench.journal.written.Ok() ? 0 : 1;
}

/// The key after the first change since a save on a disk whose every sync takes 20 ms: the journal made,
/// its header and step written, its syncs (the file's and its folder's) inline (argument 0) or asked of
/// the journal's worker thread (argument 1). The save that removes it again is not timed.
void BM_JournalCreatedOnSlowDisk(benchmark::State& state) {
  JournalBench bench;
  kest::SlowSyncFileSystem slow(bench.disk, std::chrono::milliseconds(20));
  bench.journal.syncAside = state.range(0) != 0;
  int unit = 1;
  for (auto _ : state) {
    bench.Step(unit % 420 + 1);
    kest::SyncJournal(bench.journal, slow, bench.history, bench.table, bench.path, bench.loaded, bench.places);
    state.PauseTiming();
    kest::MarkSaved(bench.history);
    kest::SyncJournal(bench.journal, slow, bench.history, bench.table, bench.path, bench.loaded, bench.places);
    state.ResumeTiming();
    ++unit;
  }
  state.counters["problem"] = bench.journal.written.Ok() ? 0 : 1;
}

BENCHMARK(BM_JournalStepOnSlowDisk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_JournalCreatedOnSlowDisk)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_JournalStepSynced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalCreatedAndRemoved)->Unit(benchmark::kMicrosecond);

}  // namespace
