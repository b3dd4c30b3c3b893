// The journal on the real disk with its syncs on a worker thread, behind a disk whose syncs are slow.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "equipment/disk_file_system.h"
#include "equipment/journal.h"
#include "testing/slow_sync_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Counts = SlowSyncFileSystem::Counts;

/// A 12-unit file in a folder of its own, its history and a journal that syncs aside.
struct SyncAsideFixture {
  fs::path folder = fs::temp_directory_path() / ("kest_journal_sync_" + std::to_string(std::random_device()()));
  DiskFileSystem disk;
  SlowSyncFileSystem slow{disk, 300ms};
  std::string name;
  UnitTable table = CreateUnitTable(13);
  LoadedFile loaded;
  UnitHistory history;
  Journal journal{.syncAside = true};
  RescuePlaces places;
  Counts before;  ///< the counts before the change under test

  SyncAsideFixture() {
    fs::create_directories(folder);
    name = (folder / "UNITS.EQP").string();
    places.temporary = folder.string();
    WriteFileBytes(name, MakeEquipmentFile({.unitCount = 12, .seed = 5}));
    EXPECT_EQ(LoadUnits(disk, table, name, loaded).failure, "");
  }
  ~SyncAsideFixture() {
    RemoveJournal(journal, slow);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  /// A cost set on `unit`, recorded and journalled, as before the next key wait.
  void Change(int unit, int cost) {
    const RawRecord before = BuildRecord(UnitAt(table, unit));
    UnitAt(table, unit).Stats.Cost = static_cast<std::int16_t>(cost);
    RecordChange(history, unit, before, BuildRecord(UnitAt(table, unit)));
    SyncJournal(journal, slow, history, table, name, loaded, places);
  }
  Counts WaitUntil(const std::function<bool(const Counts&)>& ready) { return slow.WaitUntil(ready, 10s); }
};

// The key after a change waits for its write, not for the disk; what leaving, saving and rescuing
// do next happens only once the sync in flight is done, and never on a handle under it.
TEST(JournalSyncAside, EachWriteIsDoneAtOnceAndItsSyncEndsBeforeLeavingSavingOrRescuing) {
  struct Case {
    const char* what;
    void (*finish)(SyncAsideFixture&);
  };
  constexpr Case kCases[] = {
      {"leaving: the journal removed", [](SyncAsideFixture& f) { RemoveJournal(f.journal, f.slow); }},
      {"saving or rescuing: the syncs waited for", [](SyncAsideFixture& f) { FinishJournalSyncs(f.journal); }},
  };
  for (const Case& c : kCases) {
    SyncAsideFixture f;
    f.Change(2, 40);  // a new journal: made whole and synced where it is made
    ASSERT_EQ(f.journal.problem, "") << c.what;
    const Counts made = f.slow.Now();
    f.Change(3, 41);  // appended: its sync is the worker's
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(f.journal.path)), f.journal.end) << c.what;
    const Counts asked = f.WaitUntil([&](const Counts& n) { return n.begun > made.begun; });
    EXPECT_TRUE(asked.onOtherThread) << c.what;
    c.finish(f);
    const Counts after = f.slow.Now();
    EXPECT_EQ(after.ended, after.begun) << c.what;
    EXPECT_FALSE(after.touchedUnderSync) << c.what;
    EXPECT_EQ(f.journal.problem, "") << c.what;
  }
}

// A sync that fails on the worker is the journal's failure, found at the next key or by a wait for
// the syncs; the next change goes to a new journal, whole and synced, and the failing one goes.
TEST(JournalSyncAside, AFailedSyncIsTheJournalsFailureAndTheNextChangeMakesANewOne) {
  struct Case {
    const char* what;
    void (*find)(SyncAsideFixture&);
  };
  constexpr Case kCases[] = {
      {"at the next key", [](SyncAsideFixture& f) {
         (void)f.WaitUntil([&f](const Counts& n) { return n.ended > f.before.ended; });
         SyncJournal(f.journal, f.slow, f.history, f.table, f.name, f.loaded, f.places);
       }},
      {"waiting for the syncs", [](SyncAsideFixture& f) { FinishJournalSyncs(f.journal); }},
  };
  for (const Case& c : kCases) {
    SyncAsideFixture f;
    f.Change(2, 40);
    const std::string failing = f.journal.path;
    f.slow.FailSyncs(EIO);
    f.before = f.slow.Now();
    f.Change(3, 41);
    c.find(f);
    EXPECT_EQ(f.journal.problem, SystemReason(EIO)) << c.what;
    f.slow.FailSyncs(0);
    f.Change(4, 42);
    EXPECT_EQ(f.journal.problem, "") << c.what;
    EXPECT_NE(f.journal.path, failing) << c.what;
    EXPECT_FALSE(fs::exists(failing)) << c.what;
    FinishJournalSyncs(f.journal);
    EXPECT_EQ(f.journal.problem, "") << c.what;
  }
}

}  // namespace
}  // namespace kest
